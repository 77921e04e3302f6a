#pragma once

// The textures of the drawing layer: every texture it makes is made here, stored as Mesa's
// llvmpipe draws it cheapest (see textures.cpp), and kept on a list of its renderer's, so that
// none can outlive the renderer it was made on. Pictures loaded from files are loaded here too.

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "common.h"

namespace meteorkeys {

// A texture the layer made on one renderer, counted while it lives (liveTextureCount). It ends
// when it is reset, replaced or destroyed, or when its renderer's textures are ended
// (endTextures, which forgetRenderer calls before the renderer goes): from then on it holds
// nothing, and whoever holds it makes it again when it is next drawn. Move-only.
class Texture {
public:
    Texture() = default;
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    SDL_Texture* get() const { return texture_.get(); }
    explicit operator bool() const { return texture_ != nullptr; }
    friend bool operator==(const Texture& texture, std::nullptr_t) { return !texture; }
    // The renderer it lives on; none once it has ended.
    SDL_Renderer* renderer() const { return renderer_; }
    void reset();

private:
    friend Texture adoptLayerTexture(SDL_Renderer* renderer, SDL_Texture* texture);
    friend void endTextures(SDL_Renderer* renderer);
    void Link();
    void Unlink();

    TexturePtr texture_;
    SDL_Renderer* renderer_ = nullptr;
    // Every live texture is on one list, so that those of a renderer can be ended together.
    Texture* previous_ = nullptr;
    Texture* next_ = nullptr;
};

// The one way the layer makes a texture: ARGB8888, on Mesa 22's llvmpipe given storage in the
// screen's channel order, which its linear rasteriser reads (see painter.cpp); the texels are the
// same either way. Empty when it cannot be made.
Texture createTexture(SDL_Renderer* renderer, SDL_TextureAccess access, int width, int height);
// The pixels of `surface` as a static texture blended by its alpha, as
// SDL_CreateTextureFromSurface makes it, stored as createTexture stores it.
Texture textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
// Ends every texture still living on `renderer`: called before the renderer is destroyed.
void endTextures(SDL_Renderer* renderer);

// Boxes, in the surface's pixels, that together hold every pixel of it with any alpha and no
// pixel twice; the rest is fully transparent, and copying it would change nothing. A surface
// whose alpha cannot be read is one box.
std::vector<SDL_Rect> inkedBoxes(SDL_Surface* surface);

// How a picture lies in its pixels: the largest rectangle of them that is opaque, which is
// copied unblended, and boxes that hold every other pixel with any alpha and no pixel twice,
// which are blended. Blending an opaque pixel or a fully transparent one changes nothing that
// copying it or leaving it out would not.
struct Cut {
    SDL_Rect opaque{};
    std::vector<SDL_Rect> blended;
};
// The cut of 32-bit pixels with alpha; one box of the whole surface, to be blended, when their
// alpha cannot be read.
Cut cutOf(SDL_Surface* surface);

// A picture from a file: its pixels, kept, and their texture on the renderer it was last drawn
// on, made again from them on another. It is drawn scaled to wherever it is put: filtered
// linearly when its size on the screen is not its own, texel for pixel when it is.
class Image {
public:
    Image() = default;

    // Its texture on the renderer it was last made for; null before and once that has ended.
    SDL_Texture* get() const { return texture_.get(); }
    explicit operator bool() const { return pixels_ != nullptr; }
    friend bool operator==(const Image& image, std::nullptr_t) { return !image; }
    void reset() { *this = Image{}; }
    // The whole picture, in its pixels.
    const SDL_Rect& Area() const { return area_; }
    // Its texture on `renderer`, made from the pixels when it is on no other; null when it
    // cannot be made there.
    SDL_Texture* On(SDL_Renderer* renderer);

    // The picture at `width` x `height` on `renderer`, texel for pixel, with its cut.
    struct Sized {
        SDL_Texture* texture = nullptr;  // null where it cannot be had
        const Cut* cut = nullptr;
    };
    // At its own size, its texture; at another, a texture of that size holding what SDL's own
    // copy of it, mixed from its nearest texels, leaves there, made by that copy the first time
    // it is asked for at that size and kept for the next. None where the renderer cannot draw
    // into textures.
    Sized At(SDL_Renderer* renderer, int width, int height);

private:
    friend Image loadTexture(SDL_Renderer* renderer, const char* path);

    SurfacePtr pixels_;
    Texture texture_;
    SDL_Rect area_{};
    Cut cut_;
    Texture stretched_;
    Cut stretchedCut_;
};

// The one image loader: a PNG file as an image, its texture made on `renderer`; none when the
// file cannot be loaded or its texture cannot be made.
Image loadTexture(SDL_Renderer* renderer, const char* path);

}  // namespace meteorkeys
