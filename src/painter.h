#pragma once

// How the drawing layer reaches one renderer, chosen once for it, and what the layer keeps on
// it between frames: the pages of label texts and the pictures of squares. The canvas (canvas.h)
// draws every request through the painter of its renderer.

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "atlas.h"
#include "textures.h"

namespace meteorkeys {

// Where the squares one caller draws are painted before they are copied to the screen: a texture
// made for that caller, made again, larger, when the squares spread wider than it. It is kept
// while its caller draws squares in every frame, and goes with the first frame in which it draws
// none (an ended burst gives its texture back at once).
struct SquarePicture {
    const void* owner = nullptr;
    Texture texture;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool drawn = false;  // in the frame being drawn
};

class Painter {
public:
    explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}
    virtual ~Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }

    // SDL_RenderCopy(renderer, texture, &source, &destination).
    virtual void Copy(SDL_Texture* texture, const SDL_Rect& source,
                      const SDL_Rect& destination) = 0;
    // The boxes `boxes` of the pixels `area` of `texture` (relative to the area's corner), each
    // copied texel for pixel with the area's corner at `corner`: SDL_RenderCopy of each.
    virtual void CopyBoxes(SDL_Texture* texture, const SDL_Rect& area,
                           std::span<const SDL_Rect> boxes, SDL_Point corner) = 0;
    // SDL_RenderCopy(renderer, image, nullptr, &destination), the image mixed from its nearest
    // texels where `destination` is not its own size, copied texel for pixel where it is.
    virtual void CopyImage(Image& image, const SDL_Rect& destination) = 0;
    // SDL_RenderFillRects in `color`; leaves the draw colour at `color`.
    virtual void Fill(SDL_Color color, std::span<const SDL_Rect> rectangles) = 0;
    // A frame and the background inside it, each a rectangle of its colour, the frame's first:
    // SDL_RenderFillRect of each in turn. Leaves the draw colour at `background`.
    virtual void Framed(const SDL_Rect& frame, SDL_Color frameColor, const SDL_Rect& inside,
                        SDL_Color background) = 0;

    // Ends a frame: the pictures of squares that no caller drew in it go.
    void EndFrame();

    // The pages the texts of labels lie on.
    Atlas textPages;
    // The pictures of squares, one for each caller that draws squares.
    std::vector<SquarePicture> squarePictures;

private:
    SDL_Renderer* renderer_;
};

// The painter of `renderer`, made the first time it is asked for: SDL's own calls on SDL's
// software renderer, two triangles of one winding a rectangle on any other.
Painter& painterFor(SDL_Renderer* renderer);
// Ends the painter of `renderer`, with the pages and pictures it keeps there.
void endPainter(SDL_Renderer* renderer);
// Ends the painters of every renderer.
void endPainters();

}  // namespace meteorkeys
