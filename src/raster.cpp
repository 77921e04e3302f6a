#include "raster.h"

#include <optional>
#include <utility>

#include "state.h"

namespace meteorkeys {

namespace {

// Text drawn at the layout's size, copied stretched to `width` x `height` pixels: blocky, but
// where the layout puts it, for a screen whose size the font file could not be opened at.
SurfacePtr resampled(SDL_Surface* text, int width, int height) {
    SurfacePtr stretched(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, text->format->format));
    if (!stretched) {
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
    if (SDL_BlitScaled(text, nullptr, stretched.get(), nullptr) != 0) {
        return nullptr;
    }
    return stretched;
}

struct Rendering {
    SurfacePtr pixels;  // ARGB8888
    int layoutWidth = 0;
    int layoutHeight = 0;
};

// `text` rendered for `view`: at the font's size times the scale, or at the layout's size and
// stretched, with its size in the layout.
std::optional<Rendering> rasterise(const Font& font, const std::string& text, SDL_Color color,
                                   const Viewport& view) {
    TTF_Font* const sharp = font.OpenForScreen(view);
    TTF_Font* const drawing = sharp != nullptr ? sharp : font.layout();
    Rendering rendering;
    rendering.pixels = renderBlended(drawing, text, color);
    if (!rendering.pixels) {
        return std::nullopt;
    }
    // The layout measures the text at its own size, whatever size the letters are drawn at.
    rendering.layoutWidth = rendering.pixels->w;
    rendering.layoutHeight = rendering.pixels->h;
    if (drawing != font.layout() &&
        TTF_SizeUTF8(font.layout(), text.c_str(), &rendering.layoutWidth,
                     &rendering.layoutHeight) != 0) {
        return std::nullopt;
    }
    if (sharp == nullptr) {
        rendering.pixels = resampled(rendering.pixels.get(), view.Length(rendering.layoutWidth),
                                     view.Length(rendering.layoutHeight));
        if (!rendering.pixels) {
            return std::nullopt;
        }
    }
    // Kept in the one format the layer uploads, that of the textures it makes.
    if (rendering.pixels->format->format != SDL_PIXELFORMAT_ARGB8888) {
        rendering.pixels.reset(
            SDL_ConvertSurfaceFormat(rendering.pixels.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!rendering.pixels) {
            return std::nullopt;
        }
    }
    return rendering;
}

}  // namespace

void Raster::Unplace() {
    texture_.reset();
    slot_ = AtlasSlot{};
    area_ = SDL_Rect{};
}

void Raster::reset() {
    Unplace();
    pixels_.reset();
    ink_.clear();
    scale_ = 0.0;
}

void Raster::Hold(SurfacePtr pixels, SDL_Renderer* renderer, const Viewport& screen) {
    reset();
    known_ = false;
    tried_ = screen.scale;
    texture_ = textureFromSurface(renderer, pixels.get());
    if (texture_) {
        ink_ = inkedBoxes(pixels.get());
        area_ = SDL_Rect{0, 0, pixels->w, pixels->h};
        pixels_ = std::move(pixels);
        scale_ = screen.scale;
    }
}

bool Raster::Render(const Font& font, const std::string& text, SDL_Color color,
                    SDL_Renderer* renderer, const Viewport& view, std::int32_t* width,
                    std::int32_t* height) {
    tried_ = view.scale;
    std::optional<Rendering> rendering = rasterise(font, text, color, view);
    if (!rendering) {
        if (failing_ == WhenRenderingFails::showNothing) {
            reset();
        }
        return false;
    }
    if (width != nullptr && height != nullptr) {
        *width = rendering->layoutWidth;
        *height = rendering->layoutHeight;
    }
    // Copied first: the text may be this raster's own.
    Font kept = font;
    std::string said = text;
    reset();
    font_ = std::move(kept);
    text_ = std::move(said);
    color_ = color;
    known_ = true;
    // Kept only with a texture made of them: a text whose texture cannot be made shows nothing
    // until it is rendered again.
    texture_ = textureFromSurface(renderer, rendering->pixels.get());
    if (texture_) {
        ink_ = inkedBoxes(rendering->pixels.get());
        area_ = SDL_Rect{0, 0, rendering->pixels->w, rendering->pixels->h};
        pixels_ = std::move(rendering->pixels);
        scale_ = view.scale;
    }
    return true;
}

bool Raster::ReadyFor(SDL_Renderer* renderer, const Viewport& view) {
    if (known_ && tried_ != view.scale) {
        const Font font = font_;
        const std::string text = text_;
        Render(font, text, color_, renderer, view, nullptr, nullptr);
    }
    return pixels_ != nullptr;
}

bool renderText(Font& font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                Raster& raster, std::int32_t& width, std::int32_t& height,
                WhenRenderingFails failing) {
    raster.failing_ = failing;
    if (failing == WhenRenderingFails::showNothing) {
        // Rendered again for another screen as it was asked for, whatever comes of it now.
        raster.reset();
        raster.font_ = font;
        raster.text_ = text;
        raster.color_ = color;
        raster.known_ = static_cast<bool>(font);
    }
    return raster.Render(font, text, color, renderer, applicationViewport, &width, &height);
}

}  // namespace meteorkeys
