#include "common.h"

#include <SDL_image.h>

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

TexturePtr loadTexture(SDL_Renderer* renderer, const char* path) {
    return adoptTexture(IMG_LoadTexture(renderer, path));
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
