#pragma once

// What every part of the game shares: the screen it is laid out for and owning handles for SDL
// objects.

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace meteorkeys {

constexpr std::int32_t ScreenWidth = 1920;
constexpr std::int32_t ScreenHeight = 1080;

// Textures are counted while they live so that tests and long-play checks can see that every
// replaced label really let go of its old texture. (The drawing layer's own textures are
// Textures of textures.h, which hold one of these.)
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

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

}  // namespace meteorkeys
