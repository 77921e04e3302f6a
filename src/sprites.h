#pragma once

// Pictures drawn from textures, and rectangles filled, the cheap way for a software OpenGL
// driver: only the parts that hold ink are blended, pictures from one texture go in one call
// however they are interleaved with others, wherever that leaves the screen as drawing them in
// turn would, and every rectangle goes out as two triangles of one winding. Mesa's llvmpipe
// takes such a pair for a rectangle and, with no depth buffer, draws it by its linear
// rasteriser, row by row, where SDL's own copies and fills, split into triangles of opposite
// windings, go through the shader in blocks of pixels.

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace meteorkeys {

// Boxes, in the surface's pixels, that together hold every pixel with any alpha and cover no
// pixel twice; the rest is fully transparent, and blending it changes nothing on the screen.
// Cut in bands of rows, each band into runs of inked columns shrunk to their inked rows, at the
// band height that blends the fewest pixels for the boxes it takes; a gap between runs is
// bridged where blending it costs less than another box. One box of the whole surface when its
// pixels cannot be read as 32 bits with an alpha channel; none when it has no ink. Written into
// `boxes`, whose memory is reused.
void inkedBoxes(SDL_Surface* surface, std::vector<SDL_Rect>& boxes);

// Fills `count` rectangles with the renderer's draw colour and blend mode, in one call, as
// SDL_RenderFillRects does.
void fillRectangles(SDL_Renderer* renderer, const SDL_Rect* rectangles, int count);

// Quads of a few textures, given in the order the picture wants them, drawn one call per run of
// a texture. A picture added after another that it overlaps is drawn after it; one that overlaps
// nothing added since its texture's last call joins that call. So the screen ends up as if each
// had been copied in turn, in as few calls as that order allows: a wave's rocks in one call and
// its labels in another, unless a rock lies on an earlier label. Vertices stay allocated from
// one flush to the next, so drawing frame after frame allocates nothing.
class SpriteBatch {
public:
    // The boxes `ink` of the pixels `area` of `texture` (relative to its corner; null for the
    // whole area), each copied one texel to one pixel with the area's corner at `corner`.
    void Add(SDL_Texture* texture, const SDL_Rect& area, const std::vector<SDL_Rect>* ink,
             SDL_Point corner);
    // The pixels `area` of `texture` stretched onto `destination`, with the texture's filter.
    void AddScaled(SDL_Texture* texture, const SDL_Rect& area, const SDL_Rect& destination);
    // Draws everything added since the last flush and empties the batch; returns the number of
    // calls that took. Anything drawn another way goes after a flush, so that what was added
    // before it stays below it.
    std::size_t Flush(SDL_Renderer* renderer);

private:
    struct Item {
        SDL_Rect bounds;
        std::size_t call;
    };
    struct Copy {
        SDL_Rect source;
        SDL_Rect destination;
    };
    struct Call {
        SDL_Texture* texture = nullptr;
        float width = 0.0f;  // the texture's size, which texture coordinates divide by
        float height = 0.0f;
        std::vector<Copy> copies;  // its quads in order
    };
    // The call a picture covering `bounds` joins, opened at the end when no call of its
    // texture comes late enough.
    Call& CallFor(SDL_Texture* texture, const SDL_Rect& bounds);
    // The corners of `call`'s quads, four a quad, into `vertices_`.
    void VerticesOf(const Call& call);

    std::vector<Item> items_;
    std::vector<Call> calls_;  // the first `open_` are in use; the rest keep their capacity
    std::size_t open_ = 0;
    std::vector<SDL_Vertex> vertices_;  // the call being drawn's
};

}  // namespace meteorkeys
