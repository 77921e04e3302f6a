#include "text.h"

#include <algorithm>
#include <array>
#include <utility>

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

// Lays the ink of a 32-bit surface with alpha on black, in place: every pixel opaque, each
// channel its colour times its alpha, rounded, as blending it over black on an accelerated
// renderer gives. White ink becomes its alpha in every channel. False, with nothing changed, for
// a surface of another kind.
bool layOnBlack(SDL_Surface* surface) {
    const SDL_PixelFormat& format = *surface->format;
    if (format.BytesPerPixel != 4 || format.Amask == 0 || SDL_MUSTLOCK(surface)) {
        return false;
    }
    const std::uint32_t colourMask = format.Rmask | format.Gmask | format.Bmask;
    // Text is one colour at every alpha: each laid pixel comes from a table made for the colour,
    // made again only where the colour changes.
    std::array<std::uint32_t, 256> laid{};
    std::uint32_t tableColour = 0;
    bool tableMade = false;
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const std::uint32_t colour = row[x] & colourMask;
            if (!tableMade || colour != tableColour) {
                const auto times = [colour](std::uint32_t mask, std::uint8_t shift,
                                            std::uint32_t alpha) {
                    return ((((colour & mask) >> shift) * alpha + 127) / 255) << shift;
                };
                for (std::uint32_t alpha = 0; alpha < laid.size(); ++alpha) {
                    laid[alpha] = times(format.Rmask, format.Rshift, alpha) |
                                  times(format.Gmask, format.Gshift, alpha) |
                                  times(format.Bmask, format.Bshift, alpha) | format.Amask;
                }
                tableColour = colour;
                tableMade = true;
            }
            row[x] = laid[(row[x] & format.Amask) >> format.Ashift];
        }
    }
    return true;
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
    // On SDL 3, sdl2-compat frees the pixels SDL_ttf allocates for a text only once the surface
    // has been handed to SDL in some call: a surface that never meets SDL leaves its pixels
    // behind when it is freed. Locked and unlocked here, every text's surface meets SDL once,
    // whatever becomes of it.
    if (surface && SDL_LockSurface(surface.get()) == 0) {
        SDL_UnlockSurface(surface.get());
    }
    return surface;
}

void Raster::Hold(TexturePtr pixels, const Viewport& screen, const std::vector<SDL_Rect>& ink) {
    slot_ = AtlasSlot{};
    texture_ = std::move(pixels);
    area_ = SDL_Rect{};
    if (texture_) {
        SDL_QueryTexture(texture_.get(), nullptr, nullptr, &area_.w, &area_.h);
    }
    ink_.assign(ink.begin(), ink.end());  // into the memory the last boxes had
    scale_ = texture_ ? screen.scale : 0.0;
}

void Raster::Hold(TexturePtr pixels, const Viewport& screen) {
    Hold(std::move(pixels), screen, std::vector<SDL_Rect>{});
    ink_.assign(1, SDL_Rect{0, 0, area_.w, area_.h});
}

void Raster::Hold(AtlasSlot pixels, const Viewport& screen) {
    texture_.reset();
    slot_ = std::move(pixels);
    area_ = slot_ ? slot_.area() : SDL_Rect{};
    ink_.assign(1, SDL_Rect{0, 0, area_.w, area_.h});
    scale_ = slot_ ? screen.scale : 0.0;
}

void Raster::reset() {
    slot_ = AtlasSlot{};
    texture_.reset();
    area_ = SDL_Rect{};
    scale_ = 0.0;
}

void Raster::Queue(SpriteBatch& batch, SDL_Point corner) const {
    if (*this) {
        batch.Add(get(), area_, &ink_, corner);
    }
}

void Raster::Draw(SDL_Renderer* renderer, SDL_Point corner) const {
    // Drawing happens on one thread, a label at a time; the batch only keeps its vertices'
    // memory from one label to the next.
    static SpriteBatch batch;
    Queue(batch, corner);
    batch.Flush(renderer);
}

bool renderText(Font& font, const std::string& text, SDL_Color color, SDL_Renderer* renderer,
                Raster& raster, std::int32_t& width, std::int32_t& height, Backdrop backdrop) {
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
    // Labels are made on one thread; the boxes' memory is kept from one to the next.
    static std::vector<SDL_Rect> ink;
    inkedBoxes(surface.get(), ink);
    // Cut first: laid on black, every pixel is opaque, and outside the boxes black, as the
    // backdrop is. Where the surface cannot be laid, the text is blended over the black instead.
    const bool opaque = backdrop == Backdrop::black && layOnBlack(surface.get());
    TexturePtr texture = textureFromSurface(renderer, surface.get());
    if (texture && opaque) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    }
    raster.reset();
    raster.Hold(std::move(texture), applicationViewport, ink);
    return true;
}

void copyUnscaled(SDL_Renderer* renderer, SDL_Texture* texture, SDL_Point screen) {
    SDL_Rect destination{screen.x, screen.y, 0, 0};
    if (SDL_QueryTexture(texture, nullptr, nullptr, &destination.w, &destination.h) == 0) {
        SDL_RenderCopy(renderer, texture, nullptr, &destination);
    }
}

Text NewText(const std::string& fontPath, int fontSize, Backdrop backdrop) {
    Text text;
    text.font = openFont(fontPath.c_str(), fontSize);
    text.backdrop = backdrop;
    return text;
}

void Text::Update(const std::string& newContent, SDL_Renderer* renderer) {
    if (renderText(font, newContent, labelColor, renderer, texture, width, height, backdrop)) {
        content = newContent;
    }
}

void Text::Draw(SDL_Renderer* renderer, std::int32_t x, std::int32_t y) {
    // No label renders an empty string, so an empty one has nothing to render again.
    if (texture.DueFor(applicationViewport) && !content.empty()) {
        Update(content, renderer);
    }
    texture.Draw(renderer, applicationViewport.ToScreen(SDL_Point{x, y}));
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
