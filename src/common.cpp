/*
 * Counts each texture from its adoption until its handle's deleter destroys it.
 */
#include "common.h"

namespace meteorkeys {

namespace {
std::int64_t texturesAlive = 0;
}

void TextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
    --texturesAlive;
}

TexturePtr adoptTexture(SDL_Texture* texture) {
    // A null handle never runs its deleter, so counting null would leave the total one too high.
    if (texture != nullptr) {
        ++texturesAlive;
    }
    return TexturePtr(texture);
}

std::int64_t liveTextureCount() { return texturesAlive; }

}  // namespace meteorkeys
