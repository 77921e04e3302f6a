#include "text.h"

#include "app.h"

namespace meteorkeys {

namespace {
constexpr SDL_Color labelColor{255, 255, 255, 255};
}

Text NewText(const std::string& fontPath, int fontSize) {
    Text text;
    text.font.reset(TTF_OpenFont(fontPath.c_str(), fontSize));
    if (!text.font) {
        throw FatalError("cannot open the font " + fontPath, TTF_GetError());
    }
    return text;
}

void Text::Update(const std::string& content, SDL_Renderer* renderer) {
    renderLabel(font.get(), content, labelColor, renderer, texture, width, height);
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
    texture.reset();
    width = 0;
    height = 0;
    const SurfacePtr surface = renderBlended(font, text, color);
    if (!surface) {
        return;
    }
    TexturePtr created =
        adoptTexture(SDL_CreateTextureFromSurface(applicationRenderer, surface.get()));
    if (!created) {
        return;
    }
    texture = std::move(created);
    width = surface->w;
    height = surface->h;
}

}  // namespace meteorkeys
