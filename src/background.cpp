#include "background.h"

namespace meteorkeys {

Star NewStar(std::int32_t width, std::int32_t height, float velocity) {
    Star star;
    // Column before row: the draw order is part of what a seeded generator reproduces.
    star.x = static_cast<float>(random(ScreenWidth));
    star.y = static_cast<float>(random(ScreenHeight));
    star.rectangle = SDL_Rect{0, 0, width, height};
    star.velocity = velocity;
    return star;
}

void Star::Update(float deltaTime) {
    y = y + velocity * deltaTime;
    // Strictly greater: a star at exactly the bottom row is still drawn once before it wraps.
    // However far it overshot, it re-enters from just above the top edge.
    if (y > static_cast<float>(ScreenHeight)) {
        y = -1.0f;
        x = static_cast<float>(random(ScreenWidth));
    }
}

void Star::Draw(SDL_Renderer* renderer) {
    if (x < 0.0f || x > static_cast<float>(ScreenWidth) || y < 0.0f ||
        y > static_cast<float>(ScreenHeight)) {
        return;
    }
    rectangle.x = static_cast<std::int32_t>(x);
    rectangle.y = static_cast<std::int32_t>(y);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderFillRect(renderer, &rectangle);
}

Background NewBackground(std::uint64_t numberOfStars, std::int32_t starWidth,
                         std::int32_t starHeight, float starVelocity) {
    Background background;
    background.stars.reserve(numberOfStars);
    for (std::uint64_t i = 0; i < numberOfStars; ++i) {
        background.stars.push_back(NewStar(starWidth, starHeight, starVelocity));
    }
    return background;
}

void Background::Update(float deltaTime) {
    for (Star& star : stars) {
        star.Update(deltaTime);
    }
}

void Background::Draw(SDL_Renderer* renderer) {
    for (Star& star : stars) {
        star.Draw(renderer);
    }
}

}  // namespace meteorkeys
