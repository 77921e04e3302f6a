#pragma once

#include <cstdint>
#include <vector>

#include "common.h"

namespace meteorkeys {

// One white square of the falling starfield.
struct Star {
    SDL_Rect rectangle{};
    float x = 0.0f;
    float y = 0.0f;
    float velocity = 0.0f;

    void Update(float deltaTime);
    void Draw(SDL_Renderer* renderer);
};

Star NewStar(std::int32_t width, std::int32_t height, float velocity);

// A layer of stars of one size and speed; layers of different speeds give the parallax.
struct Background {
    std::vector<Star> stars;
    // Where the visible stars stand, filled together; kept so that drawing allocates nothing.
    std::vector<SDL_Rect> shown;

    void Update(float deltaTime);
    void Draw(SDL_Renderer* renderer);
};

Background NewBackground(std::uint64_t numberOfStars, std::int32_t starWidth,
                         std::int32_t starHeight, float starVelocity);

}  // namespace meteorkeys
