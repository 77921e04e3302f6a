#pragma once

// What a frame asks of the renderer, counted by thin wrappers around the SDL drawing calls (the
// bench executable is linked with --wrap for each of them, so every call from the game's own code
// passes through). Counting is off until `startCounting`.

#include <cstdint>

namespace meteorkeys::bench {

struct RenderCounts {
    std::uint64_t drawCalls = 0;           // copies, fills and geometry (a call of many is one)
    std::uint64_t textures = 0;            // different textures copied from
    std::uint64_t textureSwitches = 0;     // draws whose texture differs from the previous draw's
                                           // (a fill draws with no texture)
    std::uint64_t blendedPixels = 0;       // destination pixels of copies that blend
    std::uint64_t opaqueCopiedPixels = 0;  // destination pixels of copies that do not
    std::uint64_t filledPixels = 0;        // pixels of filled rectangles
    std::uint64_t uploadedPixels = 0;      // pixels written into textures by SDL_UpdateTexture
};

void startCounting();
// Stops and returns what was counted since `startCounting`.
RenderCounts stopCounting();

}  // namespace meteorkeys::bench
