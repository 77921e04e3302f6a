#pragma once

// A text as the drawing layer keeps it: what it says, in which font and colour, and its pixels
// rasterised for the screen. Text is rendered on events and copied every frame; the layer makes
// the pixels again by itself when the text is drawn for a screen of another scale, and puts
// them on the renderer they are drawn on when they are not there (another renderer, or one that
// replaced the renderer they were made for).

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "atlas.h"
#include "common.h"
#include "fonts.h"
#include "textures.h"
#include "viewport.h"

namespace meteorkeys {

// What a text whose rendering fails shows from then on: what it showed before (a label keeps
// its old pixels), or nothing (the typed-word box would rather show nothing than a word that is
// no longer typed).
enum class WhenRenderingFails { keepThePixels, showNothing };

// A text's pixels, rasterised for a screen of one scale, which they remember. Two scales are
// recorded apart: the one the pixels held were made for, set only with pixels that exist, and
// the one last tried, set whatever came of it, so that a render that failed is tried again at
// the next scale and not on every frame.
//
// The pixels are kept as a surface, with a texture of their own on the renderer they were last
// drawn on, or a room on one of the pages the layer keeps there for the texts of labels.
class Raster {
public:
    // The texture the pixels lie in now: their own, or their page; null while there is none.
    SDL_Texture* get() const { return texture_ ? texture_.get() : slot_.texture(); }
    // Whether it holds pixels.
    explicit operator bool() const { return pixels_ != nullptr; }
    friend bool operator==(const Raster& raster, std::nullptr_t) { return !raster; }
    // Where the pixels lie in that texture.
    const SDL_Rect& Area() const { return area_; }
    // The scale of the screen the pixels were rasterised for; 0 while there are none.
    double scale() const { return scale_; }
    // Lets the pixels go. What was tried stays noted: a text whose pixels were taken away is not
    // rendered again until the scale changes.
    void reset();
    // Takes `pixels` (ARGB8888), rasterised for `screen`, in place of what it held, as a text
    // drawn by other means than renderText, which the layer cannot render again; their texture
    // is made on `renderer`.
    void Hold(SurfacePtr pixels, SDL_Renderer* renderer, const Viewport& screen);

private:
    friend bool renderText(Font& font, const std::string& text, SDL_Color color,
                           SDL_Renderer* renderer, Raster& raster, std::int32_t& width,
                           std::int32_t& height, WhenRenderingFails failing);
    friend class Canvas;

    // Renders `text` for `view`: the pixels and the sizes of the layout (when asked for) on
    // success, as `failing_` says on failure.
    bool Render(const Font& font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                const Viewport& view, std::int32_t* width, std::int32_t* height);
    // Rasterised for `view` again if the pixels are for another scale, once a scale; false when
    // there is nothing to draw.
    bool ReadyFor(SDL_Renderer* renderer, const Viewport& view);
    // Lets the texture and the room go, keeping the pixels.
    void Unplace();

    // What it says, to be rendered again for another screen.
    Font font_;
    std::string text_;
    SDL_Color color_{};
    bool known_ = false;
    WhenRenderingFails failing_ = WhenRenderingFails::keepThePixels;

    SurfacePtr pixels_;
    std::vector<SDL_Rect> ink_;  // relative to the pixels' corner
    double scale_ = 0.0;
    double tried_ = 0.0;

    // Where the pixels are on a renderer: a texture of their own, or a room on a page of texts.
    Texture texture_;
    AtlasSlot slot_;
    SDL_Rect area_{};
};

// The one way text becomes pixels, rasterised for the application's viewport: at the font's
// size times the scale, or, when the font file cannot be opened at that size, at the layout's
// size and resampled to the screen's; its texture made on `renderer`. Every call is an attempt
// noted in `raster`. A failed render leaves the raster's pixels and the sizes as they were and
// returns false (with showNothing, the pixels go whatever happens); once a surface exists the
// old pixels go first and the sizes become the text's size in the layout, so a failed texture
// creation leaves no pixels behind a size.
bool renderText(Font& font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                Raster& raster, std::int32_t& width, std::int32_t& height,
                WhenRenderingFails failing = WhenRenderingFails::keepThePixels);

}  // namespace meteorkeys
