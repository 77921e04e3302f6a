#include "text.h"

#include "canvas.h"
#include "state.h"

namespace meteorkeys {

namespace {
constexpr SDL_Color labelColor{255, 255, 255, 255};
}  // namespace

Text NewText(const std::string& fontPath, int fontSize) {
    Text text;
    text.font = openFont(fontPath.c_str(), fontSize);
    return text;
}

void Text::Update(const std::string& newContent, SDL_Renderer* renderer) {
    if (renderText(font, newContent, labelColor, renderer, texture, width, height)) {
        content = newContent;
    }
}

void Text::Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y) {
    Canvas(renderer).Text(texture, SDL_Point{x, y});
}

void updateFontTexture(const std::string& text, Font& font, Raster& texture, std::int32_t& width,
                       std::int32_t& height, SDL_Color color) {
    // The typed-word box would rather show nothing than a word that is no longer typed, so the
    // slots are emptied before rendering and stay empty whatever fails.
    width = 0;
    height = 0;
    renderText(font, text, color, applicationRenderer, texture, width, height,
               WhenRenderingFails::showNothing);
    if (!texture) {
        width = 0;
        height = 0;
    }
}

}  // namespace meteorkeys
