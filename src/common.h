#pragma once

// What every part of the game shares: the screen it is laid out for, the one random generator,
// owning handles for SDL objects, and the way a fatal start-up problem is reported.

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace meteorkeys {

constexpr std::int32_t ScreenWidth = 1920;
constexpr std::int32_t ScreenHeight = 1080;

// The one process-wide generator behind every random draw. The game seeds it from the wall
// clock; tests seed it to make draws reproducible.
std::mt19937_64& randomEngine();
void seedRandom(std::uint64_t seed);

// A uniform integer from 0 to n - 1; n must be at least 1.
std::int64_t random(std::int64_t n);

// Textures are counted while they live so that tests and long-play checks can see that every
// replaced label really let go of its old texture.
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Takes ownership of a texture fresh from SDL (null stays null).
TexturePtr adoptTexture(SDL_Texture* texture);
std::int64_t liveTextureCount();

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

// Renders text in SDL_ttf's blended mode; null when the library cannot.
SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color);

// Re-renders a label into its texture and size slots. A failed render keeps what the slots held;
// once a surface exists the old texture goes, so a failed texture creation leaves none.
void renderLabel(TTF_Font* font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                 TexturePtr& texture, std::int32_t& width, std::int32_t& height);

// Collects opaque squares of one colour and fills them a few hundred per call. That gives the
// same pixels as one call per square, and spares software OpenGL drivers a call per square.
class FillBatch {
public:
    FillBatch(SDL_Renderer* renderer, SDL_Color color) : renderer_(renderer), color_(color) {}
    void Add(const SDL_Rect& rectangle) {
        rectangles_[count_++] = rectangle;
        if (count_ == rectangles_.size()) {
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
};

// A missing window, renderer, font or image: the program cannot go on. Thrown up to the entry
// point, which unwinds in order, reports the message and exits non-zero.
class FatalError : public std::runtime_error {
public:
    FatalError(const std::string& what, const char* libraryError);
};

}  // namespace meteorkeys
