#pragma once

#include <cstdint>
#include <string>

#include "common.h"

namespace meteorkeys {

// A label: its own font and the texture of the last string rendered with it, always in white.
struct Text {
    FontPtr font;
    TexturePtr texture;
    std::int32_t width = 0;
    std::int32_t height = 0;

    void Update(const std::string& content, SDL_Renderer* renderer);
    void Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y) const;
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }
};

// Opens its own handle on the font file; a font that cannot be opened is fatal.
Text NewText(const std::string& fontPath, int fontSize);

// Unlike a label, the slots are emptied before rendering, so any failure leaves them empty.
void updateFontTexture(const std::string& text, TTF_Font* font, TexturePtr& texture,
                       std::int32_t& width, std::int32_t& height, SDL_Color color);

}  // namespace meteorkeys
