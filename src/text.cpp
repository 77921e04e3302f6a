#include "text.h"

#include <algorithm>

#include "fatal.h"
#include "state.h"

namespace meteorkeys {

namespace {
constexpr SDL_Color labelColor{255, 255, 255, 255};

// The smallest rectangle holding every pixel with any alpha; empty for none.
SDL_Rect inkBounds(SDL_Surface* surface) {
    if (surface->format->BytesPerPixel != 4 || surface->format->Amask == 0 ||
        SDL_MUSTLOCK(surface)) {
        return SDL_Rect{0, 0, surface->w, surface->h};
    }
    int left = surface->w;
    int right = -1;
    int top = surface->h;
    int bottom = -1;
    const std::uint32_t alpha = surface->format->Amask;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & alpha) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    if (right < 0) {
        return SDL_Rect{};
    }
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}
}  // namespace

bool drawsUnscaled(SDL_Renderer* renderer) {
    float x = 0.0f;
    float y = 0.0f;
    SDL_RenderGetScale(renderer, &x, &y);
    return x == 1.0f && y == 1.0f;
}

FontPtr openFont(const char* path, int size) {
    FontPtr font(TTF_OpenFont(path, size));
    if (!font) {
        failOnMissingAsset("cannot open the font", path, TTF_GetError());
    }
    return font;
}

SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color) {
    if (font == nullptr) {
        return nullptr;
    }
    return SurfacePtr(TTF_RenderUTF8_Blended(font, text.c_str(), color));
}

void renderText(TTF_Font* font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                TexturePtr& texture, std::int32_t& width, std::int32_t& height, SDL_Rect* ink) {
    const SurfacePtr surface = renderBlended(font, text, color);
    if (!surface) {
        return;
    }
    width = surface->w;
    height = surface->h;
    if (ink != nullptr) {
        *ink = inkBounds(surface.get());
    }
    texture.reset();
    texture = adoptTexture(SDL_CreateTextureFromSurface(renderer, surface.get()));
}

Text NewText(const std::string& fontPath, int fontSize) {
    Text text;
    text.font = openFont(fontPath.c_str(), fontSize);
    return text;
}

void Text::Update(const std::string& content, SDL_Renderer* renderer) {
    renderText(font.get(), content, labelColor, renderer, texture, width, height, &ink);
}

void Text::Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y) const {
    if (!texture) {
        return;
    }
    if (ink.w > 0 && ink.h > 0 && drawsUnscaled(renderer)) {
        const SDL_Rect inked{x + ink.x, y + ink.y, ink.w, ink.h};
        SDL_RenderCopy(renderer, texture.get(), &ink, &inked);
        return;
    }
    const SDL_Rect destination{x, y, width, height};
    SDL_RenderCopy(renderer, texture.get(), nullptr, &destination);
}

void updateFontTexture(const std::string& text, TTF_Font* font, TexturePtr& texture,
                       std::int32_t& width, std::int32_t& height, SDL_Color color) {
    // The typed-word box would rather show nothing than a word that is no longer typed, so the
    // slots are emptied before rendering and stay empty whatever fails.
    texture.reset();
    width = 0;
    height = 0;
    renderText(font, text, color, applicationRenderer, texture, width, height);
    if (!texture) {
        width = 0;
        height = 0;
    }
}

}  // namespace meteorkeys
