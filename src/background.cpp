#include "background.h"

#include "canvas.h"
#include "random.h"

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

namespace {

constexpr SDL_Color starColor{255, 255, 255, 255};

// Moves the star's square to where it is drawn; false, leaving the square alone, when it is off
// the screen.
bool placeOnScreen(Star& star) {
    if (star.x < 0.0f || star.x > static_cast<float>(ScreenWidth) || star.y < 0.0f ||
        star.y > static_cast<float>(ScreenHeight)) {
        return false;
    }
    star.rectangle.x = static_cast<std::int32_t>(star.x);
    star.rectangle.y = static_cast<std::int32_t>(star.y);
    return true;
}

}  // namespace

void Star::Draw(SDL_Renderer* renderer) {
    if (placeOnScreen(*this)) {
        Canvas(renderer).Fill(starColor, rectangle);
    }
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
    // Every star is an opaque white square: the visible ones are filled together.
    shown.clear();
    for (Star& star : stars) {
        if (placeOnScreen(star)) {
            shown.push_back(star.rectangle);
        }
    }
    Canvas(renderer).Fill(starColor, shown);
}

}  // namespace meteorkeys
