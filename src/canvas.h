#pragma once

// The one way anything reaches the screen. Game objects say what they show, where it stands in
// the 1920 x 1080 layout and in the order it is to be seen; this layer maps the layout onto the
// screen's pixels, makes, keeps and makes again every texture, and keeps what a frame at
// 3840 x 2160 needs on Mesa's llvmpipe, the renderer of every machine without a graphics driver
// (docs/drawing.md):
// - every copy and fill goes out as two triangles of one winding, for llvmpipe's linear
//   rasteriser; an image is stretched once for the size it is drawn at, and its opaque middle
//   copied unblended (painter.cpp);
// - a text is copied by the boxes of it that carry ink;
// - the texts of labels lie on pages that they share, so that a wave's labels are drawn from one
//   texture (labels.cpp);
// - squares (a burst, the exhaust) are painted on the processor into a picture and drawn as one
//   copy (squares.cpp).
//
// What callers can rely on:
// - A request is on the renderer when it returns, over everything drawn before it, and leaves
//   the pixels that the plain SDL calls named with it leave: on SDL's software renderer and on
//   the accelerated one, over any picture, in any frame. One exception, an image drawn at another
//   size than its own on the accelerated renderer: it is stretched once for that size by SDL's
//   own copy into a texture of its own and copied from there texel for pixel (painter.cpp), so
//   its texels are mixed for where each pixel falls in that texture, not on the screen. The two
//   places differ in the last bits of floating point; where that moves a mixing weight across an
//   8-bit step, a channel comes out a level or two off (3 at most seen, docs/drawing.md; tests/gl
//   holds every request to its plain calls, and images to that).
// - Requests set the draw colour they fill with, and each says what colour it leaves set.
// - Nothing is drawn outside the layout's pixels on a screen of another shape (fitToScreen).
// - Drawing a frame that draws what the last one drew allocates nothing and makes no texture.
// - No count has a limit: any number of labels, squares and colours takes the same way.
// - A texture the layer made lives no longer than its renderer: forgetRenderer ends them all,
//   and whatever drew through them is drawn again, the same, on the next renderer.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>

#include "common.h"
#include "painter.h"
#include "raster.h"
#include "state.h"
#include "textures.h"
#include "viewport.h"

namespace meteorkeys {

// The frame a label stands in: its colour, the background inside it, and how far the background
// and the frame reach beyond the text, in layout pixels.
struct LabelFrame {
    SDL_Color color{};
    SDL_Color background{};
    std::int32_t padding = 0;
    std::int32_t border = 0;
};

// A square of the layout in one colour; squares are drawn in order, each over those before it.
struct Square {
    SDL_Rect place{};
    SDL_Color color{};
};

// Draws on one renderer through the application's viewport: every place and size is the
// layout's, every request is drawn at once.
class Canvas {
public:
    explicit Canvas(SDL_Renderer* renderer)
        : painter_(painterFor(renderer)), view_(applicationViewport) {}

    // The whole screen in `color` (SDL_RenderClear); leaves the draw colour at `color`.
    void Clear(SDL_Color color) const;
    // The whole image scaled to `place` (SDL_RenderCopy), filtered linearly where its size on the
    // screen is not its own.
    void Image(class Image& image, const SDL_Rect& place) const;
    // Rectangles of one colour (SDL_RenderFillRects); leaves the draw colour at `color`.
    void Fill(SDL_Color color, std::span<const SDL_Rect> places) const;
    void Fill(SDL_Color color, const SDL_Rect& place) const { Fill(color, {&place, 1}); }
    // A rectangle of `background` inside a frame `border` thick (two fills, the frame's first);
    // leaves the draw colour at `background`.
    void Box(const SDL_Rect& place, std::int32_t border, SDL_Color frame,
             SDL_Color background) const;
    // A text at its own size with its top-left corner at `corner` (SDL_RenderCopy).
    void Text(Raster& text, SDL_Point corner) const;
    // A text of the layout size `size` inside `frame`, the text's top-left corner at `corner`:
    // the frame and background filled in their colours (SDL_RenderFillRect of each), the
    // background `frame.padding` beyond the text's box and the frame `frame.border` beyond the
    // background, the text copied over them (SDL_RenderCopy). The text's box is its size in the
    // layout on the screen, or its pixels where they came out larger. Leaves the draw colour at
    // the background's.
    void Label(Raster& text, SDL_Point corner, SDL_Point size, const LabelFrame& frame) const;
    // Opaque squares, each over the ones before it (SDL_RenderFillRect of each in turn), painted
    // in a picture kept for `owner` (the effect that draws them) and drawn in one copy, however
    // many there are. Where no picture can be made, the squares are filled. Leaves the draw
    // colour unknown.
    void Squares(std::span<const Square> squares, const void* owner) const;
    // Shows the frame (SDL_RenderPresent), and lets go of the pictures of squares whose owner
    // drew none in it.
    void Present() const;

private:
    // The pixels a text of layout size `size` takes on the screen, at least its raster's.
    SDL_Rect textPlace(const Raster& text, SDL_Point corner, SDL_Point size) const;
    // Puts the text's pixels on this renderer, as a texture of their own; false when it cannot.
    bool Place(Raster& text) const;
    // Puts the text's pixels on a page of this renderer's label texts, or, where none has room,
    // as a texture of their own; false when neither can be made.
    bool PlaceOnPage(Raster& text) const;

    Painter& painter_;
    const Viewport& view_;
};

// Lays the picture out for the renderer's current size: the viewport from its output size in
// pixels (the layout's own when that cannot be read), and drawing kept off the bars. Called
// when the renderer is published and when its size changes; each text rasterises itself again
// when next drawn at another scale.
void fitToScreen();

// Ends everything the layer made on `renderer`: its painter, the pages and pictures kept there,
// and every texture of a text or an image made on it, which then holds nothing until it is next
// drawn. Call it before the renderer is destroyed (RendererPtr does). To replace the renderer in
// the middle of a game: forgetRenderer(old), destroy the old one, publish the new one
// (applicationRenderer, then fitToScreen); the next frame draws the same picture on it, every
// text rasterised again from what it holds and every image uploaded again from its pixels.
void forgetRenderer(SDL_Renderer* renderer);

// Puts the drawing state back as it is before start-up: the viewport the layout's own, and no
// renderer's pages or pictures kept.
void resetDrawingState();

// Owns a renderer; everything the layer made on it ends before it does.
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const {
        forgetRenderer(renderer);
        SDL_DestroyRenderer(renderer);
    }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

}  // namespace meteorkeys
