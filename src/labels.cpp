// Labels: a text in a frame, its text kept on a page shared with the texts of other labels.
//
// llvmpipe pays dearly for every texture a frame draws from: at 3840 x 2160 on two cores, a wave
// of two dozen labels each copied from a texture of its own takes level 20 from 1,764 us over
// the bare frame to 3,530 (bench/README.md). So the first time a text is drawn as a label on a
// renderer, its pixels are uploaded into a room on a page of that renderer's (Atlas), and from
// then on every label of the wave is copied from the same page. The frame and background are
// filled around it in one call.

#include <utility>

#include "canvas.h"

namespace meteorkeys {

bool Canvas::PlaceOnPage(Raster& text) const {
    SDL_Renderer* const renderer = painter_.renderer();
    if (text.slot_ && text.slot_.renderer() == renderer) {
        return true;
    }
    SDL_Surface* const pixels = text.pixels_.get();
    AtlasSlot slot = painter_.textPages.Reserve(renderer, pixels->w, pixels->h);
    if (!slot) {
        return Place(text);  // larger than a page, or no page to be had
    }
    const SDL_Rect& area = slot.area();
    // Locked while it is read, as SDL asks.
    if (SDL_LockSurface(pixels) != 0) {
        return Place(text);
    }
    const bool uploaded =
        SDL_UpdateTexture(slot.texture(), &area, pixels->pixels, pixels->pitch) == 0;
    SDL_UnlockSurface(pixels);
    if (!uploaded) {
        return Place(text);
    }
    text.Unplace();
    text.slot_ = std::move(slot);
    text.area_ = area;
    return true;
}

void Canvas::Label(Raster& text, SDL_Point corner, SDL_Point size, const LabelFrame& frame) const {
    if (!text.ReadyFor(painter_.renderer(), view_) || !PlaceOnPage(text)) {
        return;
    }
    const SDL_Rect place = textPlace(text, corner, size);
    const SDL_Rect background = view_.Around(place, frame.padding);
    const SDL_Rect outside = view_.Around(background, frame.border);
    painter_.Framed(outside, frame.color, background, frame.background);
    painter_.CopyBoxes(text.get(), text.Area(), text.ink_, SDL_Point{place.x, place.y});
}

}  // namespace meteorkeys
