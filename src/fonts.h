#pragma once

// The fonts texts are drawn in: opened once at the layout's size and again, through a second
// handle, at the screen's, and the one way a string becomes pixels.

#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>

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
// screen is drawn through a second handle on the file, at that size times the scale. A copy
// shares the handles: a text keeps the font it was rendered in, to render itself again for
// another screen, and the handles close with the last copy.
class Font {
public:
    Font() = default;
    Font(std::string path, int size, FontPtr layout);

    explicit operator bool() const { return face_ != nullptr; }
    // The handle that measures: its sizes are the layout's.
    TTF_Font* layout() const { return face_ ? face_->layout.get() : nullptr; }
    // The handle that draws for the screen of this viewport, opening the font file at the point
    // size its scale gives unless that handle is open already; at the layout's own size it is the
    // measuring handle, and the second one is closed. Null for no font, and when the file cannot
    // be opened at that size. Never fatal: the screen can change size in the middle of a game,
    // and a game should not end because a file went missing since it started.
    TTF_Font* OpenForScreen(const Viewport& screen) const;
    void reset() { face_.reset(); }

private:
    struct Face {
        std::string path;
        int size = 0;
        FontPtr layout;
        FontPtr raster;
        int rasterSize = 0;
    };
    std::shared_ptr<Face> face_;
};

// The one font opener: every label and both bare fonts go through it at start-up or at the
// first game. A font that cannot be opened is fatal.
Font openFont(const char* path, int size);

// Renders text in SDL_ttf's blended mode; null when the library cannot.
SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color);

}  // namespace meteorkeys
