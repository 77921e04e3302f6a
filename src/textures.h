#pragma once

// How the game makes its textures: every one of them is made here, stored as Mesa's llvmpipe
// draws it cheapest (see textures.cpp), and every picture it loads from a file is loaded here.

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "common.h"

namespace meteorkeys {

// The one way the game makes a texture: ARGB8888, on Mesa 22's llvmpipe given storage in the
// screen's channel order, which its linear rasteriser reads (see canvas.cpp); the texels are the
// same either way. Null when it cannot be made.
TexturePtr createTexture(SDL_Renderer* renderer, SDL_TextureAccess access, int width, int height);
// The pixels of `surface` as a static texture blended by its alpha, as
// SDL_CreateTextureFromSurface makes it, stored as createTexture stores it.
TexturePtr textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);

// Boxes, in the surface's pixels, that together hold every pixel of it with any alpha and no
// pixel twice; the rest is fully transparent, and copying it would change nothing. A surface
// whose alpha cannot be read is one box.
std::vector<SDL_Rect> inkedBoxes(SDL_Surface* surface);

// A picture from a file. It is drawn scaled to wherever it is put: filtered linearly when its
// size on the screen is not its own, texel for pixel when it is.
class Image {
public:
    Image() = default;
    Image(TexturePtr texture);  // NOLINT(google-explicit-constructor): a texture is an image

    SDL_Texture* get() const { return texture_.get(); }
    explicit operator bool() const { return texture_ != nullptr; }
    friend bool operator==(const Image& image, std::nullptr_t) { return !image; }
    void reset() { *this = Image{}; }
    // The whole picture, in the texture's pixels.
    const SDL_Rect& Area() const { return area_; }

private:
    TexturePtr texture_;
    SDL_Rect area_{};
};

// The one image loader: a PNG file as an image on `renderer`, none when it cannot be loaded.
Image loadTexture(SDL_Renderer* renderer, const char* path);

}  // namespace meteorkeys
