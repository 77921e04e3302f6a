#pragma once

// Text labels: the white labels of the menu, the HUD and the overlays, and the one operation
// that renders a coloured text into slots held elsewhere. Text is measured at the size the
// 1920 x 1080 layout gives it and rasterised at the screen's own resolution (raster.h), so that
// the layout is the same on every screen and the letters are sharp.

#include <cstdint>
#include <string>

#include "common.h"
#include "fonts.h"
#include "raster.h"

namespace meteorkeys {

// A label: its own font and the texture of the last string rendered with it, always in white.
struct Text {
    Font font;
    Raster texture;
    // The size of the last string in the layout; the texture holds it at the screen's size.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The last string rendered.
    std::string content;

    void Update(const std::string& newContent, SDL_Renderer* renderer);
    // (x, y) is the top-left corner in the layout.
    void Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y);
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }
};

// Opens its own handle on the font file; a font that cannot be opened is fatal.
Text NewText(const std::string& fontPath, int fontSize);

// Renders into slots on the application's renderer. Unlike a label, any failure leaves the slots
// empty (no texture, 0 x 0).
void updateFontTexture(const std::string& text, Font& font, Raster& texture, std::int32_t& width,
                       std::int32_t& height, SDL_Color color);

}  // namespace meteorkeys
