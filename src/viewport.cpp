#include "viewport.h"

#include <algorithm>
#include <cmath>

#include "common.h"

namespace meteorkeys {

namespace {
// Half-way cases go up on both sides of zero, so a shape moving across the top or left edge of
// the layout does not change its rounding there. Far off the screen every place is as good as
// another: the clamp keeps the arithmetic defined for a rock that fell for a week.
std::int32_t nearestPixel(double value) {
    constexpr double farAway = 1 << 30;
    return static_cast<std::int32_t>(std::clamp(std::floor(value + 0.5), -farAway, farAway));
}
}  // namespace

std::int32_t Viewport::Length(std::int32_t layoutLength) const {
    if (layoutLength <= 0) {
        return 0;
    }
    return std::max(nearestPixel(layoutLength * scale), 1);
}

SDL_Point Viewport::ToScreen(SDL_Point layoutPoint) const {
    return SDL_Point{offsetX + nearestPixel(layoutPoint.x * scale),
                     offsetY + nearestPixel(layoutPoint.y * scale)};
}

SDL_Rect Viewport::ToScreen(const SDL_Rect& layoutRectangle) const {
    if (IsIdentity()) {
        return layoutRectangle;
    }
    const SDL_Point corner = ToScreen(SDL_Point{layoutRectangle.x, layoutRectangle.y});
    return SDL_Rect{corner.x, corner.y, Length(layoutRectangle.w), Length(layoutRectangle.h)};
}

SDL_Rect Viewport::Around(const SDL_Rect& inner, std::int32_t layoutBorder) const {
    const std::int32_t border = Length(layoutBorder);
    return SDL_Rect{inner.x - border, inner.y - border, inner.w + 2 * border, inner.h + 2 * border};
}

SDL_Rect Viewport::Area() const {
    return SDL_Rect{offsetX, offsetY, nearestPixel(ScreenWidth * scale),
                    nearestPixel(ScreenHeight * scale)};
}

int Viewport::PointSize(int layoutPointSize) const {
    return std::max(nearestPixel(layoutPointSize * scale), 1);
}

void Viewport::CopyImage(SDL_Renderer* renderer, SDL_Texture* image,
                         const SDL_Rect& layoutRectangle) const {
    const SDL_ScaleMode wanted = scale == 1.0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_ScaleMode mode = wanted;
    // Set only when the scale changed: setting it is a call into the driver.
    if (SDL_GetTextureScaleMode(image, &mode) == 0 && mode != wanted) {
        SDL_SetTextureScaleMode(image, wanted);
    }
    const SDL_Rect placed = ToScreen(layoutRectangle);
    SDL_RenderCopy(renderer, image, nullptr, &placed);
}

Viewport ViewportFor(std::int32_t pixelWidth, std::int32_t pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        return Viewport{};
    }
    Viewport viewport;
    viewport.scale = std::min(static_cast<double>(pixelWidth) / ScreenWidth,
                              static_cast<double>(pixelHeight) / ScreenHeight);
    viewport.offsetX = (pixelWidth - nearestPixel(ScreenWidth * viewport.scale)) / 2;
    viewport.offsetY = (pixelHeight - nearestPixel(ScreenHeight * viewport.scale)) / 2;
    return viewport;
}

}  // namespace meteorkeys
