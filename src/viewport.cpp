#include "viewport.h"

#include <algorithm>
#include <cmath>


namespace meteorkeys {

namespace {
// Half-way cases go up on both sides of zero, so a shape moving across the top or left edge of
// the layout does not change its rounding there. Far off the screen every place is as good as
// another: the clamp keeps the arithmetic defined for a rock that fell for a week.
std::int32_t nearestPixel(double value) {
    constexpr double farAway = 1 << 30;
    return static_cast<std::int32_t>(std::clamp(std::floor(value + 0.5), -farAway, farAway));
}

// Where a shape `layoutLength` long from `layoutStart` begins in pixels, when it is `length`
// pixels long: its centre as near as can be to the layout's.
std::int32_t startOf(std::int32_t layoutStart, std::int32_t layoutLength, std::int32_t length,
                     double scale) {
    const double centre = (layoutStart + std::max(layoutLength, 0) / 2.0) * scale;
    return nearestPixel(centre - length / 2.0);
}
}  // namespace

std::int32_t Viewport::Length(std::int32_t layoutLength) const {
    if (layoutLength <= 0) {
        return 0;
    }
    return std::max(nearestPixel(layoutLength * scale), 1);
}

SDL_Point Viewport::ToScreen(SDL_Point layoutPoint) const {
    const SDL_Rect pixel = ToScreen(SDL_Rect{layoutPoint.x, layoutPoint.y, 1, 1});
    return SDL_Point{pixel.x, pixel.y};
}

SDL_Rect Viewport::ToScreen(const SDL_Rect& layoutRectangle) const {
    const std::int32_t width = Length(layoutRectangle.w);
    const std::int32_t height = Length(layoutRectangle.h);
    return SDL_Rect{offsetX + startOf(layoutRectangle.x, layoutRectangle.w, width, scale),
                    offsetY + startOf(layoutRectangle.y, layoutRectangle.h, height, scale), width,
                    height};
}

SDL_Rect Viewport::Around(const SDL_Rect& inner, std::int32_t layoutBorder) const {
    const std::int32_t border = Length(layoutBorder);
    return SDL_Rect{inner.x - border, inner.y - border, inner.w + 2 * border, inner.h + 2 * border};
}

SDL_Rect Viewport::Area() const {
    const SDL_Rect first = ToScreen(SDL_Rect{0, 0, 1, 1});
    const SDL_Rect last = ToScreen(SDL_Rect{ScreenWidth - 1, ScreenHeight - 1, 1, 1});
    return SDL_Rect{first.x, first.y, last.x + last.w - first.x, last.y + last.h - first.y};
}

bool Viewport::HasBars() const {
    const SDL_Rect area = Area();
    return area.x > 0 || area.y > 0 || area.x + area.w < screenWidth ||
           area.y + area.h < screenHeight;
}

int Viewport::PointSize(int layoutPointSize) const {
    return std::max(nearestPixel(layoutPointSize * scale), 1);
}

Viewport ViewportFor(std::int32_t pixelWidth, std::int32_t pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        return Viewport{};
    }
    Viewport viewport;
    viewport.screenWidth = pixelWidth;
    viewport.screenHeight = pixelHeight;
    viewport.scale = std::min(static_cast<double>(pixelWidth) / ScreenWidth,
                              static_cast<double>(pixelHeight) / ScreenHeight);
    // Centred by the pixels the layout lands on, which the scale keeps within the screen.
    const SDL_Rect area = viewport.Area();
    viewport.offsetX = (pixelWidth - area.w) / 2;
    viewport.offsetY = (pixelHeight - area.h) / 2;
    return viewport;
}

}  // namespace meteorkeys
