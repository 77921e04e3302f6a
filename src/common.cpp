#include "common.h"

namespace meteorkeys {

namespace {
std::int64_t texturesAlive = 0;
}

std::mt19937_64& randomEngine() {
    static std::mt19937_64 engine;
    return engine;
}

void seedRandom(std::uint64_t seed) { randomEngine().seed(seed); }

std::int64_t random(std::int64_t n) {
    return std::uniform_int_distribution<std::int64_t>(0, n - 1)(randomEngine());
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

SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color) {
    if (font == nullptr) {
        return nullptr;
    }
    return SurfacePtr(TTF_RenderUTF8_Blended(font, text.c_str(), color));
}

void renderLabel(TTF_Font* font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                 TexturePtr& texture, std::int32_t& width, std::int32_t& height) {
    const SurfacePtr surface = renderBlended(font, text, color);
    if (!surface) {
        return;
    }
    width = surface->w;
    height = surface->h;
    texture.reset();
    texture = adoptTexture(SDL_CreateTextureFromSurface(renderer, surface.get()));
}

void FillBatch::Flush() {
    if (count_ == 0) {
        return;
    }
    SDL_SetRenderDrawColor(renderer_, color_.r, color_.g, color_.b, color_.a);
    SDL_RenderFillRects(renderer_, rectangles_.data(), static_cast<int>(count_));
    count_ = 0;
}

FatalError::FatalError(const std::string& what, const char* libraryError)
    : std::runtime_error(what + ": " + (libraryError != nullptr ? libraryError : "unknown error")) {
}

}  // namespace meteorkeys
