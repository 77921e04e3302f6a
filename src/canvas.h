#pragma once

// The one way anything reaches the screen. Game objects say what they show, where it stands in
// the 1920 x 1080 layout and in the order it is to be seen; this layer maps the layout onto the
// screen's pixels, makes the textures (textures.h) and keeps what a frame at 3840 x 2160 needs
// on Mesa's llvmpipe, the renderer of every machine without a graphics driver
// (docs/drawing.md):
// - every copy and fill goes out as two triangles of one winding, for llvmpipe's linear
//   rasteriser;
// - a text is copied by the boxes of it that carry ink;
// - an asteroid's label is painted once, frame, background and text together, into a slot of a
//   page that all labels share, and drawn as one opaque copy;
// - squares (a burst, the exhaust) are painted on the processor into a picture of their own and
//   drawn as one copy.
//
// What callers can rely on:
// - A request is on the renderer when it returns, over everything drawn before it, and leaves
//   the pixels that the plain SDL calls named with it leave. (With llvmpipe's rasteriser
//   threads, Mesa 22, a scaled image next to other drawing can come out a level off in a
//   channel here and there, whichever of the two draws it.)
// - Requests set the draw colour they fill with, and each says what colour it leaves set.
// - Nothing is drawn outside the layout's pixels on a screen of another shape (fitToScreen).
// - Drawing a frame that draws what the last one drew allocates nothing.
// - No count has a limit: any number of labels, squares and colours takes the same way.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "atlas.h"
#include "common.h"
#include "state.h"
#include "textures.h"
#include "viewport.h"

namespace meteorkeys {

// ---- Text ----

// The frame an asteroid's label stands in: its colour, the background inside it, and how far
// the background and the frame reach beyond the text, in layout pixels.
struct LabelFrame {
    SDL_Color color{};
    SDL_Color background{};
    std::int32_t padding = 0;
    std::int32_t border = 0;
};

// A text's pixels, rasterised for a screen of one scale, which it remembers. Text is rendered
// on events and copied every frame; a text drawn on a screen of another scale must be rendered
// again, and DueFor says when. Two scales are recorded apart: the one the pixels held were made
// for, set only with pixels that exist, and the one last tried, set whatever came of it, so that
// a render that failed is tried again at the next scale and not on every frame.
//
// The pixels are a texture of their own, or, once framed (frameLabel), a slot of a page of the
// labels' atlas that holds the text painted inside its frame.
class Raster {
public:
    // The texture the pixels lie in: their own, or their slot's page.
    SDL_Texture* get() const { return texture_ ? texture_.get() : slot_.texture(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Raster& raster, std::nullptr_t) { return !raster; }
    // Where the pixels lie in that texture.
    const SDL_Rect& Area() const { return area_; }
    // The scale of the screen the pixels were rasterised for; 0 while there are none.
    double scale() const { return scale_; }
    // Whether the pixels are the text painted inside its frame.
    bool IsFramed() const { return framed_.has_value(); }
    // Whether a text drawn on `screen` should be rendered again: nothing was tried at its scale
    // since the last success or failure at another.
    bool DueFor(const Viewport& screen) const { return tried_ != screen.scale; }
    // Notes an attempt to render for `screen`, before knowing how it ends.
    void Trying(const Viewport& screen) { tried_ = screen.scale; }
    // Takes `pixels`, rasterised for `screen`, in place of what it held; null holds nothing.
    // Only the boxes `ink` of them (inkedBoxes) are copied; none given, all of them.
    void Hold(TexturePtr pixels, const Viewport& screen, std::vector<SDL_Rect> ink = {});
    // Lets the pixels go. What was tried stays noted: a text whose pixels were taken away is not
    // rendered again until the scale changes.
    void reset();

private:
    friend class Canvas;
    friend void frameLabel(SDL_Renderer* renderer, Raster& text, SDL_Point size,
                           const LabelFrame& frame);

    // How the text was painted into its slot: in which frame, and where the text lies in it.
    struct Framed {
        LabelFrame frame;
        SDL_Rect text{};
    };

    TexturePtr texture_;
    AtlasSlot slot_;
    SDL_Rect area_{};
    std::vector<SDL_Rect> ink_;  // relative to the area's corner
    std::optional<Framed> framed_;
    double scale_ = 0.0;
    double tried_ = 0.0;
};

// The pages asteroids' labels are painted on, so that a wave's labels are drawn from one
// texture. Pages open as labels need them and go when their last label has gone, but for one.
inline Atlas labelAtlas;

// Paints a text of the layout size `size`, rendered for the application's viewport, inside
// `frame` into a slot of labelAtlas, which the text then holds in place of its own texture, so
// that Canvas::Label draws it in one opaque copy. Where it cannot be painted (no room for a page,
// a renderer that cannot draw into textures) the text stays as it was, and Label frames it by
// fills.
void frameLabel(SDL_Renderer* renderer, Raster& text, SDL_Point size, const LabelFrame& frame);

// ---- Squares ----

// A square of the layout in one colour; squares are drawn in order, each over those before it.
struct Square {
    SDL_Rect place{};
    SDL_Color color{};
};

// Where squares are painted before they are drawn: a texture of its owner's, made for one
// renderer and made again, larger, when the squares spread wider than it, which remembers the
// squares it holds, so that squares that have not moved are drawn again without being painted.
// Copying an owner copies none of it: the copy makes a texture of its own when it is drawn.
class SquarePicture {
public:
    SquarePicture() = default;
    SquarePicture(const SquarePicture&) {}
    SquarePicture& operator=(const SquarePicture&) {
        *this = SquarePicture{};
        return *this;
    }
    SquarePicture(SquarePicture&&) noexcept = default;
    SquarePicture& operator=(SquarePicture&&) noexcept = default;
    ~SquarePicture() = default;

private:
    friend class Canvas;

    SDL_Renderer* renderer_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    TexturePtr texture_;
    // The squares the texture holds, in the screen's pixels; none when it holds none.
    std::vector<Square> shown_;
};

// ---- Drawing ----

// Draws on one renderer through the application's viewport: every place and size is the
// layout's, every request is drawn at once.
class Canvas {
public:
    explicit Canvas(SDL_Renderer* renderer) : renderer_(renderer), view_(applicationViewport) {}

    // The whole image scaled to `place` (SDL_RenderCopy).
    void Image(const class Image& image, const SDL_Rect& place) const;
    // Rectangles of one colour (SDL_RenderFillRects); leaves the draw colour at `color`.
    void Fill(SDL_Color color, std::span<const SDL_Rect> places) const;
    void Fill(SDL_Color color, const SDL_Rect& place) const { Fill(color, {&place, 1}); }
    // A rectangle of `background` inside a frame `border` thick (two fills, the frame's first);
    // leaves the draw colour at `background`.
    void Box(const SDL_Rect& place, std::int32_t border, SDL_Color frame,
             SDL_Color background) const;
    // A text at its own size with its top-left corner at `corner` (SDL_RenderCopy).
    void Text(const Raster& text, SDL_Point corner) const;
    // A text of the layout size `size` inside `frame`, the text's top-left corner at `corner`:
    // the frame and background filled, the text copied over them. The frame's colour is the
    // one given, even where the text was painted in another. Leaves the draw colour at the
    // background's.
    void Label(const Raster& text, SDL_Point corner, SDL_Point size, const LabelFrame& frame) const;
    // Opaque squares, each over the ones before it (SDL_RenderFillRect of each in turn), painted
    // in `picture` and drawn in one copy, however many there are. Where no picture can be made,
    // the squares are filled. Leaves the draw colour unknown.
    void Squares(std::span<const Square> squares, SquarePicture& picture) const;

private:
    // The pixels a text of layout size `size` takes on the screen, at least its raster's.
    SDL_Rect textPlace(const Raster& text, SDL_Point corner, SDL_Point size) const;
    void FillPixels(SDL_Color color, std::span<const SDL_Rect> pixels) const;

    SDL_Renderer* renderer_;
    const Viewport& view_;
};

// Lays the picture out for the renderer's current size: the viewport from its output size in
// pixels (the layout's own when that cannot be read), and drawing kept off the bars. Called
// when the renderer is published and when its size changes; each text rasterises itself again
// when next drawn at another scale.
void fitToScreen();

// Puts the labels' atlas and the viewport back as they are before start-up: the atlas's pages
// go with their slots.
void resetDrawingState();

}  // namespace meteorkeys
