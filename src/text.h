#pragma once

// Text as textures: the fonts, the one way a string becomes a texture, and the white labels.
// Text is measured at the size the 1920 x 1080 layout gives it and rasterised at the screen's
// own resolution, so that the layout is the same on every screen and the letters are sharp.

#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>

#include "canvas.h"
#include "common.h"
#include "viewport.h"

namespace meteorkeys {

struct FontDeleter {
    void operator()(TTF_Font* font) const;
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Takes ownership of a font fresh from SDL_ttf (null stays null). Fonts are counted while they
// are open, as textures are, so that a check can see every handle let go.
FontPtr adoptFont(TTF_Font* font);
std::int64_t openFontCount();

// A font file at one point size of the layout. It measures text at that size; text for a scaled
// screen is drawn through a second handle on the file, at that size times the scale.
class Font {
public:
    Font() = default;
    Font(std::string path, int size, FontPtr layout);

    explicit operator bool() const { return layout_ != nullptr; }
    // The handle that measures: its sizes are the layout's.
    TTF_Font* layout() const { return layout_.get(); }
    // The handle that draws for the screen of this viewport, opening the font file at the point
    // size its scale gives unless that handle is open already; at the layout's own size it is the
    // measuring handle, and the second one is closed. Null for no font, and when the file cannot
    // be opened at that size. Never fatal: the screen can change size in the middle of a game,
    // and a game should not end because a file went missing since it started.
    TTF_Font* OpenForScreen(const Viewport& screen);
    void reset() { *this = Font{}; }

private:
    std::string path_;
    int size_ = 0;
    FontPtr layout_;
    FontPtr raster_;
    int rasterSize_ = 0;
};

// The one font opener: every label and both bare fonts go through it at start-up or at the
// first game. A font that cannot be opened is fatal.
Font openFont(const char* path, int size);

// Renders text in SDL_ttf's blended mode; null when the library cannot.
SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color);

// The one way text becomes a texture, rasterised for the application's viewport: at the font's
// size times the scale, or, when the font file cannot be opened at that size, at the layout's
// size and resampled to the screen's. Every call is an attempt noted in `raster`. A failed
// render leaves the raster's pixels and the sizes as they were and returns false; once a surface
// exists the old pixels go first and the sizes become the text's size in the layout, so a
// failed texture creation leaves no pixels behind a size.
bool renderText(Font& font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                Raster& raster, std::int32_t& width, std::int32_t& height);

// A label: its own font and the texture of the last string rendered with it, always in white.
// A label drawn for a screen of another scale than its texture's renders its string again.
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
