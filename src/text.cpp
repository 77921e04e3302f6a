#include "text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "fatal.h"
#include "state.h"

namespace meteorkeys {

namespace {
constexpr SDL_Color labelColor{255, 255, 255, 255};

// Text drawn at the layout's size, stretched to `width` x `height` pixels: blocky, but where the
// layout puts it, for a screen whose size the font file could not be opened at.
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

std::int64_t fontsOpen = 0;
}  // namespace

void FontDeleter::operator()(TTF_Font* font) const {
    TTF_CloseFont(font);
    --fontsOpen;
}

FontPtr adoptFont(TTF_Font* font) {
    if (font != nullptr) {
        ++fontsOpen;
    }
    return FontPtr(font);
}

std::int64_t openFontCount() { return fontsOpen; }

Font::Font(std::string path, int size, FontPtr layout)
    : path_(std::move(path)), size_(size), layout_(std::move(layout)) {}

TTF_Font* Font::OpenForScreen(const Viewport& screen) {
    if (!layout_) {
        return nullptr;
    }
    const int wanted = screen.PointSize(size_);
    if (wanted == size_) {
        raster_.reset();  // back on a screen of the layout's size
        rasterSize_ = 0;
        return layout_.get();
    }
    if (rasterSize_ != wanted) {
        raster_ = adoptFont(TTF_OpenFont(path_.c_str(), wanted));
        rasterSize_ = raster_ ? wanted : 0;
    }
    return raster_.get();
}

Font openFont(const char* path, int size) {
    FontPtr font = adoptFont(TTF_OpenFont(path, size));
    if (!font) {
        failOnMissingAsset("cannot open the font", path, TTF_GetError());
    }
    return Font(path, size, std::move(font));
}

SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color) {
    if (font == nullptr) {
        return nullptr;
    }
    SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), color));
    // sdl2-compat before 2.32.64 (Debian 13 has 2.32.54) frees the pixels SDL_ttf allocates for
    // a text only once the surface has been handed to SDL in some call: a surface that never
    // meets SDL, as when its texture cannot be made, leaves its pixels behind when it is freed.
    // Locked and unlocked here, every text's surface meets SDL once, whatever becomes of it.
    if (surface && SDL_LockSurface(surface.get()) == 0) {
        SDL_UnlockSurface(surface.get());
    }
    return surface;
}

bool renderText(Font& font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                Raster& raster, std::int32_t& width, std::int32_t& height) {
    raster.Trying(applicationViewport);
    TTF_Font* const sharp = font.OpenForScreen(applicationViewport);
    TTF_Font* const drawing = sharp != nullptr ? sharp : font.layout();
    SurfacePtr surface = renderBlended(drawing, text, color);
    if (!surface) {
        return false;
    }
    // The layout measures the text at its own size, whatever size the letters are drawn at.
    int layoutWidth = surface->w;
    int layoutHeight = surface->h;
    if (drawing != font.layout() &&
        TTF_SizeUTF8(font.layout(), text.c_str(), &layoutWidth, &layoutHeight) != 0) {
        return false;
    }
    if (sharp == nullptr) {
        surface = resampled(surface.get(), applicationViewport.Length(layoutWidth),
                            applicationViewport.Length(layoutHeight));
        if (!surface) {
            return false;
        }
    }
    width = layoutWidth;
    height = layoutHeight;
    std::vector<SDL_Rect> ink = inkedBoxes(surface.get());
    raster.reset();
    raster.Hold(textureFromSurface(renderer, surface.get()), applicationViewport, std::move(ink));
    return true;
}

Text NewText(const std::string& fontPath, int fontSize) {
    Text text;
    text.font = openFont(fontPath.c_str(), fontSize);
    return text;
}

void Text::Update(const std::string& newContent, SDL_Renderer* renderer) {
    if (renderText(font, newContent, labelColor, renderer, texture, width, height)) {
        content = newContent;
    }
}

void Text::Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y) {
    // No label renders an empty string, so an empty one has nothing to render again.
    if (texture.DueFor(applicationViewport) && !content.empty()) {
        Update(content, renderer);
    }
    Canvas(renderer).Text(texture, SDL_Point{x, y});
}

void updateFontTexture(const std::string& text, Font& font, Raster& texture, std::int32_t& width,
                       std::int32_t& height, SDL_Color color) {
    // The typed-word box would rather show nothing than a word that is no longer typed, so the
    // slots are emptied before rendering and stay empty whatever fails.
    texture.reset();
    width = 0;
    height = 0;
    renderText(font, text, color, applicationRenderer, texture, width, height);
    if (!texture) {
        width = 0;
        height = 0;
    }
}

}  // namespace meteorkeys
