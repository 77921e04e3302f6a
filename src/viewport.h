#pragma once

// Where the picture, laid out for ScreenWidth x ScreenHeight, lands on the screen's pixels.
// Drawing code says where things are in the layout and asks a Viewport for the pixels; nothing
// else multiplies by a scale.

#include <SDL_rect.h>

#include <cstdint>

#include "common.h"

namespace meteorkeys {

// The layout scaled uniformly to fit the screen and centred on it, with black bars where the
// screen's shape differs. On a screen of the layout's size every mapping gives back what it was
// given, for any shape that is not empty and lies within a billion pixels of the screen.
//
// One rule places everything drawn: a shape of the layout becomes a shape of whole pixels
// - whose sizes are the layout's times the scale, rounded to the nearest pixel, never below one
//   where the layout has any (an empty or negative size stays empty): so a shape keeps its size
//   wherever it stands, and a 1 x 1 star is one lit pixel on a small screen, whatever row it is
//   passing;
// - whose centre lies within half a pixel of where the layout's shape has its centre: so every
//   pixel of the layout, its first and last rows and columns too, lands inside the picture at
//   every scale (a larger shape flush with the far edge, its size rounded on its own, may reach
//   one pixel further, where the bars' clip keeps it);
// - and a point of the layout is the top-left corner of the layout's pixel there, placed by the
//   same rule.
// A shape drawn around another (a frame around its background) is that shape, in pixels, grown
// by its border: nested shapes keep every side, at least one pixel thick. Rounding the far edges
// instead of the sizes would keep neighbours touching, but at an uneven scale such as 4/3 a
// moving one-pixel star would then flicker between one and two pixels.
struct Viewport {
    // The screen's size in pixels: the renderer's output.
    std::int32_t screenWidth = ScreenWidth;
    std::int32_t screenHeight = ScreenHeight;
    double scale = 1.0;
    // The bars on the left and at the top, in pixels.
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;

    bool operator==(const Viewport&) const = default;
    // A length of the layout (a size or a border) in pixels.
    std::int32_t Length(std::int32_t layoutLength) const;
    // A point of the layout in pixels.
    SDL_Point ToScreen(SDL_Point layoutPoint) const;
    // A shape of the layout in pixels, each axis on its own: the pixel column and width come from
    // the layout's x and width alone, the row and height from its y and height alone, and the
    // size from the layout's size alone, wherever the shape stands.
    SDL_Rect ToScreen(const SDL_Rect& layoutRectangle) const;
    // A rectangle of pixels grown on every side by a border of the layout.
    SDL_Rect Around(const SDL_Rect& inner, std::int32_t layoutBorder) const;
    // The pixels the layout's pixels land on; outside them lie the bars.
    SDL_Rect Area() const;
    // Whether the layout leaves part of the screen uncovered.
    bool HasBars() const;
    // A font's point size for text rasterised at this scale.
    int PointSize(int layoutPointSize) const;
};

// The viewport for a screen (or window) of this many pixels: the renderer's output size. A
// screen without pixels gets the layout's own.
Viewport ViewportFor(std::int32_t pixelWidth, std::int32_t pixelHeight);

// How the layout maps to the application renderer's pixels; set with the renderer and again
// whenever the screen changes size (fitToScreen). Every drawing and every text rasterised goes
// by it.
inline Viewport applicationViewport;

}  // namespace meteorkeys
