#include "canvas.h"

#include <algorithm>
#include <vector>

namespace meteorkeys {

namespace {

// The pixels of the rectangles of one request, kept from one request to the next so that a
// steady frame allocates nothing (drawing happens on one thread).
std::vector<SDL_Rect>& scratchRectangles() {
    static std::vector<SDL_Rect> rectangles;
    rectangles.clear();
    return rectangles;
}

// The pixels a text of layout size `size` takes, with pixels `rendered` across: the layout's
// size on the screen, or the pixels where they came out larger, so that a frame always holds
// the whole word.
SDL_Point textSize(const Viewport& view, SDL_Point size, const SDL_Rect& rendered) {
    return SDL_Point{std::max(view.Length(size.x), rendered.w),
                     std::max(view.Length(size.y), rendered.h)};
}

}  // namespace

void Canvas::Clear(SDL_Color color) const {
    SDL_SetRenderDrawColor(painter_.renderer(), color.r, color.g, color.b, color.a);
    SDL_RenderClear(painter_.renderer());
}

void Canvas::Image(class Image& image, const SDL_Rect& place) const {
    painter_.CopyImage(image, view_.ToScreen(place));
}

void Canvas::Fill(SDL_Color color, std::span<const SDL_Rect> places) const {
    std::vector<SDL_Rect>& pixels = scratchRectangles();
    for (const SDL_Rect& place : places) {
        pixels.push_back(view_.ToScreen(place));
    }
    painter_.Fill(color, pixels);
}

void Canvas::Box(const SDL_Rect& place, std::int32_t border, SDL_Color frame,
                 SDL_Color background) const {
    // Grown from the background in pixels, so the frame keeps four sides on any screen.
    const SDL_Rect inside = view_.ToScreen(place);
    const SDL_Rect outside = view_.Around(inside, border);
    painter_.Framed(outside, frame, inside, background);
}

bool Canvas::Place(Raster& text) const {
    SDL_Renderer* const renderer = painter_.renderer();
    if (text.get() != nullptr &&
        (text.texture_ ? text.texture_.renderer() : text.slot_.renderer()) == renderer) {
        return true;
    }
    text.Unplace();
    text.texture_ = textureFromSurface(renderer, text.pixels_.get());
    if (!text.texture_) {
        return false;
    }
    text.area_ = SDL_Rect{0, 0, text.pixels_->w, text.pixels_->h};
    return true;
}

void Canvas::Text(Raster& text, SDL_Point corner) const {
    if (!text.ReadyFor(painter_.renderer(), view_) || !Place(text)) {
        return;
    }
    painter_.CopyBoxes(text.get(), text.Area(), text.ink_, view_.ToScreen(corner));
}

SDL_Rect Canvas::textPlace(const Raster& text, SDL_Point corner, SDL_Point size) const {
    const SDL_Point at = view_.ToScreen(corner);
    const SDL_Point pixels = textSize(view_, size, text.Area());
    return SDL_Rect{at.x, at.y, pixels.x, pixels.y};
}

void Canvas::Present() const {
    SDL_RenderPresent(painter_.renderer());
    painter_.EndFrame();
}

// ---- The screen and its renderer ----

void fitToScreen() {
    int width = 0;
    int height = 0;
    const bool measured = applicationRenderer != nullptr &&
                          SDL_GetRendererOutputSize(applicationRenderer, &width, &height) == 0;
    applicationViewport = measured ? ViewportFor(width, height) : Viewport{};
    if (applicationRenderer == nullptr) {
        return;
    }
    // Where the screen's shape is not the layout's, what sticks out of the layout (a rock above
    // the top edge, a label past the right edge) stays off the bars, as it stays off a
    // 1920 x 1080 screen.
    const SDL_Rect area = applicationViewport.Area();
    SDL_RenderSetClipRect(applicationRenderer, applicationViewport.HasBars() ? &area : nullptr);
}

void forgetRenderer(SDL_Renderer* renderer) {
    endPainter(renderer);
    endTextures(renderer);
}

void resetDrawingState() {
    endPainters();
    applicationViewport = Viewport{};
}

}  // namespace meteorkeys
