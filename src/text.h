#pragma once

// Text as textures: the fonts, the one way a string becomes a texture, and the white labels.

#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common.h"

namespace meteorkeys {

struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// The one font opener: every label and both bare fonts go through it. A font that cannot be
// opened is fatal.
FontPtr openFont(const char* path, int size);

// Whether the renderer draws the laid-out picture pixel for pixel, unscaled: only then does a
// copy of part of a texture land on exactly the pixels a copy of the whole would have changed.
bool drawsUnscaled(SDL_Renderer* renderer);

// Renders text in SDL_ttf's blended mode; null when the library cannot.
SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color);

// The one way text becomes a texture. A failed render leaves the slots as they were; once a
// surface exists the old texture goes first and the sizes become the surface's, so a failed
// texture creation leaves no texture behind a size. `ink`, when given, gets the part of the
// texture that has any ink along with the sizes.
void renderText(TTF_Font* font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                TexturePtr& texture, std::int32_t& width, std::int32_t& height,
                SDL_Rect* ink = nullptr);

// A label: its own font and the texture of the last string rendered with it, always in white.
struct Text {
    FontPtr font;
    TexturePtr texture;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The part of the texture that has any ink; the rest is fully transparent and a copy of it
    // would change nothing on the screen.
    SDL_Rect ink{};

    void Update(const std::string& content, SDL_Renderer* renderer);
    void Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y) const;
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }
};

// Opens its own handle on the font file; a font that cannot be opened is fatal.
Text NewText(const std::string& fontPath, int fontSize);

// Renders into slots on the application's renderer. Unlike a label, any failure leaves the slots
// empty (no texture, 0 x 0).
void updateFontTexture(const std::string& text, TTF_Font* font, TexturePtr& texture,
                       std::int32_t& width, std::int32_t& height, SDL_Color color);

}  // namespace meteorkeys
