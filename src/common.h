#pragma once

// What every part of the game shares: the screen it is laid out for and owning handles for SDL
// objects.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace meteorkeys {

constexpr std::int32_t ScreenWidth = 1920;
constexpr std::int32_t ScreenHeight = 1080;

// Textures are counted while they live so that tests and long-play checks can see that every
// replaced label really let go of its old texture.
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Takes ownership of a texture fresh from SDL (null stays null).
TexturePtr adoptTexture(SDL_Texture* texture);
std::int64_t liveTextureCount();

// The game's textures are ARGB8888 and made here, but for the bursts' canvas where these are
// not stored in the screen's order. On Mesa's llvmpipe, a rectangle drawn from a texture goes
// through the driver's linear rasteriser, row by row instead of in blocks of pixels through the
// shader, only when its texels are stored in the screen's channel order. SDL asks OpenGL for
// sized RGBA8 storage, which Mesa 22 keeps in the other order; on llvmpipe the texture is given
// storage again, left to the driver, which then takes the screen's order. The texels are the
// same either way. Null when the texture cannot be made or stored.
TexturePtr createTexture(SDL_Renderer* renderer, SDL_TextureAccess access, int width, int height);
// Whether createTexture stores `renderer`'s textures in the screen's channel order: on the
// OpenGL renderer over llvmpipe. Asks the current OpenGL context, which is the renderer's.
bool texturesInScreenOrder(SDL_Renderer* renderer);
// The pixels of `surface` as a static texture blended by its alpha, as
// SDL_CreateTextureFromSurface makes it, stored as createTexture stores it.
TexturePtr textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);

// A picture from a file as a texture, with the boxes of it that hold ink (see inkedBoxes in
// sprites.h): copied one texel to one pixel, those are all of it that needs drawing. A texture
// taken without them counts as inked all over.
class Image {
public:
    Image() = default;
    Image(TexturePtr texture, std::vector<SDL_Rect> ink);
    Image(TexturePtr texture);  // NOLINT(google-explicit-constructor): inked all over

    SDL_Texture* get() const { return texture_.get(); }
    explicit operator bool() const { return texture_ != nullptr; }
    friend bool operator==(const Image& image, std::nullptr_t) { return !image; }
    void reset() { *this = Image{}; }
    // The whole picture, in the texture's pixels.
    const SDL_Rect& Area() const { return area_; }
    const std::vector<SDL_Rect>& Ink() const { return ink_; }

private:
    TexturePtr texture_;
    SDL_Rect area_{};
    std::vector<SDL_Rect> ink_;
};

// The one image loader: a PNG file as an image on `renderer`, none when it cannot be loaded.
Image loadTexture(SDL_Renderer* renderer, const char* path);

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

// Collects opaque squares of one colour and fills them a few hundred per call. That gives the
// same pixels as one call per square, and spares software OpenGL drivers a call per square.
// Squares of one pixel go out as points: llvmpipe sets a point up for about half of what the
// two triangles of a filled square take, and a starfield is mostly such squares.
class FillBatch {
public:
    FillBatch(SDL_Renderer* renderer, SDL_Color color) : renderer_(renderer), color_(color) {}
    void Add(const SDL_Rect& rectangle) {
        if (rectangle.w == 1 && rectangle.h == 1) {
            points_[pointCount_++] = SDL_Point{rectangle.x, rectangle.y};
        } else {
            rectangles_[count_++] = rectangle;
        }
        if (count_ == rectangles_.size() || pointCount_ == points_.size()) {
            Flush();
        }
    }
    // Fills what has been added since the last flush; call it once all squares are in.
    void Flush();

private:
    SDL_Renderer* renderer_;
    SDL_Color color_;
    std::array<SDL_Rect, 256> rectangles_;
    std::size_t count_ = 0;
    std::array<SDL_Point, 256> points_;
    std::size_t pointCount_ = 0;
};

}  // namespace meteorkeys
