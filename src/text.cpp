#include "text.h"

#include "fatal.h"
#include "state.h"

namespace meteorkeys {

namespace {
constexpr SDL_Color labelColor{255, 255, 255, 255};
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
                TexturePtr& texture, std::int32_t& width, std::int32_t& height) {
    const SurfacePtr surface = renderBlended(font, text, color);
    if (!surface) {
        return;
    }
    width = surface->w;
    height = surface->h;
    texture.reset();
    texture = adoptTexture(SDL_CreateTextureFromSurface(renderer, surface.get()));
}

Text NewText(const std::string& fontPath, int fontSize) {
    Text text;
    text.font = openFont(fontPath.c_str(), fontSize);
    return text;
}

void Text::Update(const std::string& content, SDL_Renderer* renderer) {
    renderText(font.get(), content, labelColor, renderer, texture, width, height);
}

void Text::Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y) const {
    if (!texture) {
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
