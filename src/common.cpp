#include "common.h"

#include <SDL_image.h>

#include <vector>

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

// Gives every fully transparent pixel the colour of its coloured neighbours, leaving it
// transparent. A picture scaled with linear filtering blends each pixel with its neighbours,
// colour and alpha alike: the black that image files keep under their transparent pixels would
// otherwise show as a dark fringe around the ship and the asteroids. Unscaled nothing changes:
// a transparent pixel adds nothing, whatever its colour.
void bleedIntoTransparentPixels(SDL_Surface* surface) {
    const std::size_t width = static_cast<std::size_t>(surface->w);
    const std::size_t height = static_cast<std::size_t>(surface->h);
    auto row = [surface](std::size_t y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                y * static_cast<std::size_t>(surface->pitch));
    };
    constexpr std::uint32_t alpha = 0xFF000000U;
    std::vector<bool> coloured(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            coloured[y * width + x] = (row(y)[x] & alpha) != 0;
        }
    }
    // Each pass colours the transparent pixels next to coloured ones, so the colour spreads
    // outwards until every transparent pixel that can be reached has one.
    std::vector<std::size_t> reached;
    do {
        reached.clear();
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                if (coloured[y * width + x]) {
                    continue;
                }
                std::uint32_t red = 0;
                std::uint32_t green = 0;
                std::uint32_t blue = 0;
                std::uint32_t count = 0;
                for (std::size_t ny = y == 0 ? 0 : y - 1; ny <= y + 1 && ny < height; ++ny) {
                    for (std::size_t nx = x == 0 ? 0 : x - 1; nx <= x + 1 && nx < width; ++nx) {
                        if (!coloured[ny * width + nx]) {
                            continue;
                        }
                        const std::uint32_t neighbour = row(ny)[nx];
                        red += (neighbour >> 16U) & 0xFFU;
                        green += (neighbour >> 8U) & 0xFFU;
                        blue += neighbour & 0xFFU;
                        ++count;
                    }
                }
                if (count > 0) {
                    row(y)[x] = ((red / count) << 16U) | ((green / count) << 8U) | (blue / count);
                    reached.push_back(y * width + x);
                }
            }
        }
        // Marked only after the pass, so that a pass spreads the colour by one pixel.
        for (const std::size_t index : reached) {
            coloured[index] = true;
        }
    } while (!reached.empty());
}

}  // namespace

TexturePtr loadTexture(SDL_Renderer* renderer, const char* path) {
    const SurfacePtr loaded(IMG_Load(path));
    if (!loaded) {
        return nullptr;
    }
    const SurfacePtr pixels(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!pixels) {
        return nullptr;
    }
    bleedIntoTransparentPixels(pixels.get());
    TexturePtr texture = adoptTexture(SDL_CreateTextureFromSurface(renderer, pixels.get()));
    if (texture) {
        // Only a scaled picture is filtered: one texel to one pixel, linear and nearest agree.
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    }
    return texture;
}

void FillBatch::Flush() {
    if (count_ == 0) {
        return;
    }
    SDL_SetRenderDrawColor(renderer_, color_.r, color_.g, color_.b, color_.a);
    SDL_RenderFillRects(renderer_, rectangles_.data(), static_cast<int>(count_));
    count_ = 0;
}

}  // namespace meteorkeys
