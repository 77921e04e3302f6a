#include "common.h"

#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "sprites.h"

namespace meteorkeys {

namespace {
std::int64_t texturesAlive = 0;
}

void TextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
    --texturesAlive;
}

TexturePtr adoptTexture(SDL_Texture* texture) {
    if (texture != nullptr) {
        ++texturesAlive;
    }
    return TexturePtr(texture);
}

std::int64_t liveTextureCount() { return texturesAlive; }

namespace {

// Gives a texture SDL has just made, still empty, storage left to the driver's choice of
// channel order (see createTexture). False when OpenGL could not give it, leaving the texture
// without texels.
bool storeInDriversOrder(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height) {
    // SDL binds it as the one texture of its draw state, making the renderer's context current;
    // it stays bound, as SDL then believes it is.
    if (!texturesInScreenOrder(renderer) || SDL_GL_BindTexture(texture, nullptr, nullptr) != 0) {
        return true;
    }
    using TexImage2D =
        void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    using GetError = GLenum(APIENTRY*)();
    const auto texImage2D = reinterpret_cast<TexImage2D>(SDL_GL_GetProcAddress("glTexImage2D"));
    const auto getError = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
    if (texImage2D == nullptr || getError == nullptr) {
        return true;
    }
    while (getError() != GL_NO_ERROR) {
        // Earlier errors are not this texture's.
    }
    // The format and type SDL uploads ARGB8888 with; the internal format unsized.
    texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               nullptr);
    return getError() == GL_NO_ERROR;
}

}  // namespace

bool texturesInScreenOrder(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0 ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
    return name != nullptr && std::strncmp(reinterpret_cast<const char*>(name), "llvmpipe", 8) == 0;
}

TexturePtr createTexture(SDL_Renderer* renderer, SDL_TextureAccess access, int width, int height) {
    TexturePtr texture =
        adoptTexture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height));
    if (texture && !storeInDriversOrder(renderer, texture.get(), width, height)) {
        texture.reset();
    }
    return texture;
}

TexturePtr textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        return adoptTexture(SDL_CreateTextureFromSurface(renderer, surface));
    }
    TexturePtr texture = createTexture(renderer, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    if (!texture) {
        return texture;
    }
    // Locked while it is read, as SDL asks.
    if (SDL_LockSurface(surface) != 0) {
        return nullptr;
    }
    const bool uploaded =
        SDL_UpdateTexture(texture.get(), nullptr, surface->pixels, surface->pitch) == 0;
    SDL_UnlockSurface(surface);
    if (!uploaded || SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND) != 0) {
        texture.reset();
    }
    return texture;
}

namespace {

// Gives every fully transparent pixel next to a coloured one the average colour of its coloured
// neighbours, leaving it transparent. A picture scaled with linear filtering mixes each texel
// with the next one, colour and alpha alike: the black that image files keep under their
// transparent pixels would otherwise show as a dark fringe around the ship and the asteroids.
// The filter never reaches further than the next texel, so one ring is enough. Unscaled nothing
// changes: a transparent pixel adds nothing, whatever its colour.
void bleedIntoTransparentPixels(SDL_Surface* surface) {
    const int width = surface->w;
    const int height = surface->h;
    const auto at = [surface](int x, int y) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                y * surface->pitch)[x];
    };
    constexpr std::uint32_t alpha = 0xFF000000U;
    // Read from a copy, so that a pixel coloured here is not taken for a coloured neighbour.
    const std::vector<std::uint8_t> original = [&] {
        std::vector<std::uint8_t> opaque(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                opaque[static_cast<std::size_t>(y) * width + x] = (at(x, y) & alpha) != 0 ? 1 : 0;
            }
        }
        return opaque;
    }();
    const auto coloured = [&](int x, int y) {
        return original[static_cast<std::size_t>(y) * width + x] != 0;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (coloured(x, y)) {
                continue;
            }
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            std::uint32_t count = 0;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                    if (coloured(nx, ny)) {
                        const std::uint32_t neighbour = at(nx, ny);
                        red += (neighbour >> 16U) & 0xFFU;
                        green += (neighbour >> 8U) & 0xFFU;
                        blue += neighbour & 0xFFU;
                        ++count;
                    }
                }
            }
            if (count > 0) {
                at(x, y) = ((red / count) << 16U) | ((green / count) << 8U) | (blue / count);
            }
        }
    }
}

}  // namespace

Image::Image(TexturePtr texture, std::vector<SDL_Rect> ink)
    : texture_(std::move(texture)), ink_(std::move(ink)) {
    if (texture_) {
        SDL_QueryTexture(texture_.get(), nullptr, nullptr, &area_.w, &area_.h);
    }
}

Image::Image(TexturePtr texture) : Image(std::move(texture), {}) { ink_.assign(1, area_); }

Image loadTexture(SDL_Renderer* renderer, const char* path) {
    const SurfacePtr loaded(IMG_Load(path));
    if (!loaded) {
        return Image{};
    }
    const SurfacePtr pixels(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!pixels) {
        return Image{};
    }
    bleedIntoTransparentPixels(pixels.get());
    std::vector<SDL_Rect> ink;
    inkedBoxes(pixels.get(), ink);
    return Image(textureFromSurface(renderer, pixels.get()), std::move(ink));
}

void FillBatch::Flush() {
    if (count_ == 0 && pointCount_ == 0) {
        return;
    }
    // One colour, every square opaque: which call goes first does not change a pixel.
    SDL_SetRenderDrawColor(renderer_, color_.r, color_.g, color_.b, color_.a);
    if (count_ != 0) {
        fillRectangles(renderer_, rectangles_.data(), static_cast<int>(count_));
        count_ = 0;
    }
    if (pointCount_ != 0) {
        SDL_RenderDrawPoints(renderer_, points_.data(), static_cast<int>(pointCount_));
        pointCount_ = 0;
    }
}

}  // namespace meteorkeys
