#include "canvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace meteorkeys {

// ---- Textures ----

TexturePtr textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    return adoptTexture(SDL_CreateTextureFromSurface(renderer, surface));
}

namespace {

// Gives every fully transparent pixel next to a coloured one the average colour of its coloured
// neighbours, leaving it transparent. A picture scaled with linear filtering mixes each texel
// with the next one, colour and alpha alike: the black that image files keep under their
// transparent pixels would otherwise show as a dark fringe around the ship and the asteroids.
// The filter never reaches further than the next texel, so one ring is enough. Unscaled nothing
// changes: a transparent pixel adds nothing, whatever its colour.
void bleedIntoTransparentPixels(SDL_Surface* surface) {
    const int width = surface->w;
    const int height = surface->h;
    const auto at = [surface](int x, int y) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                y * surface->pitch)[x];
    };
    constexpr std::uint32_t alpha = 0xFF000000U;
    // Read from a copy, so that a pixel coloured here is not taken for a coloured neighbour.
    std::vector<std::uint8_t> coloured(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            coloured[static_cast<std::size_t>(y) * width + x] = (at(x, y) & alpha) != 0 ? 1 : 0;
        }
    }
    const auto isColoured = [&](int x, int y) {
        return coloured[static_cast<std::size_t>(y) * width + x] != 0;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isColoured(x, y)) {
                continue;
            }
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            std::uint32_t count = 0;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                    if (isColoured(nx, ny)) {
                        const std::uint32_t neighbour = at(nx, ny);
                        red += (neighbour >> 16U) & 0xFFU;
                        green += (neighbour >> 8U) & 0xFFU;
                        blue += neighbour & 0xFFU;
                        ++count;
                    }
                }
            }
            if (count > 0) {
                at(x, y) = ((red / count) << 16U) | ((green / count) << 8U) | (blue / count);
            }
        }
    }
}

// A picture is copied texel for pixel where the layout meets the screen one to one, and mixed
// from its nearest texels where it is scaled.
void filterForScale(SDL_Texture* texture, double scale) {
    const SDL_ScaleMode wanted = scale == 1.0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_ScaleMode mode = wanted;
    if (SDL_GetTextureScaleMode(texture, &mode) == 0 && mode != wanted) {
        SDL_SetTextureScaleMode(texture, wanted);
    }
}

}  // namespace

Image::Image(TexturePtr texture) : texture_(std::move(texture)) {
    if (texture_) {
        SDL_QueryTexture(texture_.get(), nullptr, nullptr, &area_.w, &area_.h);
    }
}

Image loadTexture(SDL_Renderer* renderer, const char* path) {
    const SurfacePtr loaded(IMG_Load(path));
    if (!loaded) {
        return Image{};
    }
    const SurfacePtr pixels(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!pixels) {
        return Image{};
    }
    bleedIntoTransparentPixels(pixels.get());
    return Image(textureFromSurface(renderer, pixels.get()));
}

// ---- Text ----

void Raster::Hold(TexturePtr pixels, const Viewport& screen) {
    slot_ = AtlasSlot{};
    framed_.reset();
    texture_ = std::move(pixels);
    area_ = SDL_Rect{};
    if (texture_) {
        SDL_QueryTexture(texture_.get(), nullptr, nullptr, &area_.w, &area_.h);
    }
    scale_ = texture_ ? screen.scale : 0.0;
}

void Raster::reset() {
    slot_ = AtlasSlot{};
    framed_.reset();
    texture_.reset();
    area_ = SDL_Rect{};
    scale_ = 0.0;
}

void frameLabel(SDL_Renderer* renderer, Raster& text, SDL_Point size, const LabelFrame& frame) {
    if (!text.texture_) {
        return;
    }
    const Viewport& view = applicationViewport;
    const std::int32_t inset = view.Length(frame.padding) + view.Length(frame.border);
    const SDL_Rect inside{inset, inset, std::max(view.Length(size.x), text.area_.w),
                          std::max(view.Length(size.y), text.area_.h)};
    AtlasSlot slot = labelAtlas.Reserve(renderer, inside.w + 2 * inset, inside.h + 2 * inset);
    if (!slot) {
        return;
    }
    SDL_Texture* const screen = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, slot.texture()) != 0) {
        return;
    }
    // Painted as Canvas::Label draws an unpainted text, in the slot's place on its page.
    const SDL_Rect& area = slot.area();
    const SDL_Rect textPixels{area.x + inside.x, area.y + inside.y, inside.w, inside.h};
    const SDL_Rect background = view.Around(textPixels, frame.padding);
    const SDL_Rect frameRectangle = view.Around(background, frame.border);
    SDL_SetRenderDrawColor(renderer, frame.color.r, frame.color.g, frame.color.b, 255);
    SDL_RenderFillRect(renderer, &frameRectangle);
    SDL_SetRenderDrawColor(renderer, frame.background.r, frame.background.g, frame.background.b,
                           frame.background.a);
    SDL_RenderFillRect(renderer, &background);
    const SDL_Rect copied{textPixels.x, textPixels.y, text.area_.w, text.area_.h};
    const bool painted = SDL_RenderCopy(renderer, text.texture_.get(), nullptr, &copied) == 0;
    SDL_SetRenderTarget(renderer, screen);
    if (!painted) {
        return;
    }
    const double scale = text.scale_;
    const double tried = text.tried_;
    text.reset();
    text.slot_ = std::move(slot);
    text.area_ = text.slot_.area();
    text.framed_ = Raster::Framed{frame, inside};
    text.scale_ = scale;
    text.tried_ = tried;
}

// ---- Drawing ----

namespace {

// The pixels of the rectangles of one request, kept from one request to the next so that a
// steady frame allocates nothing (drawing happens on one thread).
std::vector<SDL_Rect>& scratchRectangles() {
    static std::vector<SDL_Rect> rectangles;
    rectangles.clear();
    return rectangles;
}

void setDrawColor(SDL_Renderer* renderer, SDL_Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

}  // namespace

void Canvas::Image(const class Image& image, const SDL_Rect& place) const {
    if (!image) {
        return;
    }
    filterForScale(image.get(), view_.scale);
    const SDL_Rect pixels = view_.ToScreen(place);
    SDL_RenderCopy(renderer_, image.get(), nullptr, &pixels);
}

void Canvas::FillPixels(SDL_Color color, std::span<const SDL_Rect> pixels) const {
    setDrawColor(renderer_, color);
    if (!pixels.empty()) {
        SDL_RenderFillRects(renderer_, pixels.data(), static_cast<int>(pixels.size()));
    }
}

void Canvas::Fill(SDL_Color color, std::span<const SDL_Rect> places) const {
    std::vector<SDL_Rect>& pixels = scratchRectangles();
    for (const SDL_Rect& place : places) {
        pixels.push_back(view_.ToScreen(place));
    }
    FillPixels(color, pixels);
}

void Canvas::Box(const SDL_Rect& place, std::int32_t border, SDL_Color frame,
                 SDL_Color background) const {
    // Grown from the background in pixels, so the frame keeps four sides on any screen.
    const SDL_Rect inside = view_.ToScreen(place);
    const SDL_Rect outside = view_.Around(inside, border);
    FillPixels(frame, {&outside, 1});
    FillPixels(background, {&inside, 1});
}

void Canvas::Text(const Raster& text, SDL_Point corner) const {
    if (!text) {
        return;
    }
    const SDL_Point at = view_.ToScreen(corner);
    const SDL_Rect& area = text.Area();
    const SDL_Rect pixels{at.x, at.y, area.w, area.h};
    SDL_RenderCopy(renderer_, text.get(), &area, &pixels);
}

SDL_Rect Canvas::textPlace(const Raster& text, SDL_Point corner, SDL_Point size) const {
    const SDL_Point at = view_.ToScreen(corner);
    if (text.framed_) {
        const SDL_Rect& inside = text.framed_->text;
        return SDL_Rect{at.x, at.y, inside.w, inside.h};
    }
    // The layout's size on the screen, or the rasterised text where that came out larger, so
    // that the frame always holds the whole word.
    return SDL_Rect{at.x, at.y, std::max(view_.Length(size.x), text.Area().w),
                    std::max(view_.Length(size.y), text.Area().h)};
}

void Canvas::Label(const Raster& text, SDL_Point corner, SDL_Point size,
                   const LabelFrame& frame) const {
    if (!text) {
        return;
    }
    const SDL_Rect place = textPlace(text, corner, size);
    const SDL_Rect& area = text.Area();
    const auto sameColor = [](SDL_Color a, SDL_Color b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    if (text.framed_ && sameColor(text.framed_->frame.color, frame.color)) {
        const SDL_Rect& inside = text.framed_->text;
        const SDL_Rect pixels{place.x - inside.x, place.y - inside.y, area.w, area.h};
        SDL_RenderCopy(renderer_, text.get(), &area, &pixels);
        setDrawColor(renderer_, frame.background);  // as the fills leave it
        return;
    }
    const SDL_Rect background = view_.Around(place, frame.padding);
    const SDL_Rect outside = view_.Around(background, frame.border);
    FillPixels(SDL_Color{frame.color.r, frame.color.g, frame.color.b, 255}, {&outside, 1});
    FillPixels(frame.background, {&background, 1});
    if (!text.framed_) {
        const SDL_Rect pixels{place.x, place.y, area.w, area.h};
        SDL_RenderCopy(renderer_, text.get(), &area, &pixels);
        return;
    }
    // Painted in a frame of another colour, the text already lies on the background: its part
    // of the painting covers the new background as the text blended over it would.
    const SDL_Rect& inside = text.framed_->text;
    const SDL_Rect painted{area.x + inside.x, area.y + inside.y, inside.w, inside.h};
    SDL_RenderCopy(renderer_, text.get(), &painted, &place);
}

namespace {

// The picture of a set of square layers, painted row by row, kept from one picture to the next.
std::vector<std::uint32_t>& scratchPixels(std::size_t count) {
    static std::vector<std::uint32_t> pixels;
    pixels.assign(count, 0U);
    return pixels;
}

// The pixel order OpenGL keeps SDL's textures in, red in the lowest byte: uploading in any other
// order makes the driver reorder every pixel.
constexpr SDL_PixelFormatEnum pictureFormat = SDL_PIXELFORMAT_ABGR8888;

std::uint32_t opaquePixel(SDL_Color color) {
    return 0xFF000000U | (std::uint32_t{color.b} << 16U) | (std::uint32_t{color.g} << 8U) |
           color.r;
}

// Texture sides grow in steps, so that a burst spreading out makes a new texture a few times in
// its life rather than in every frame.
constexpr std::int32_t pictureStep = 128;

std::int32_t roundedUp(std::int32_t length) {
    return (length + pictureStep - 1) / pictureStep * pictureStep;
}

}  // namespace

void Canvas::Squares(std::span<const Square> squares, SquarePicture& picture) const {
    // Each square's pixels and where they all lie.
    const SDL_Rect area = view_.Area();
    std::vector<SDL_Rect>& pixels = scratchRectangles();
    std::int64_t left = INT64_MAX;
    std::int64_t top = INT64_MAX;
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    for (const Square& square : squares) {
        const SDL_Rect onScreen = view_.ToScreen(square.place);
        // What lies off the layout's pixels is never seen: cut away, it costs nothing.
        SDL_Rect seen{};
        if (SDL_IntersectRect(&onScreen, &area, &seen) == SDL_FALSE) {
            seen = SDL_Rect{};
        }
        pixels.push_back(seen);
        if (seen.w > 0) {
            left = std::min<std::int64_t>(left, seen.x);
            top = std::min<std::int64_t>(top, seen.y);
            right = std::max<std::int64_t>(right, std::int64_t{seen.x} + seen.w);
            bottom = std::max<std::int64_t>(bottom, std::int64_t{seen.y} + seen.h);
        }
    }
    if (right <= left) {
        return;  // nothing to be seen
    }
    const SDL_Rect box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right - left),
                       static_cast<std::int32_t>(bottom - top)};

    if (picture.renderer_ != renderer_ || picture.scale_ != view_.scale ||
        picture.width_ < box.w || picture.height_ < box.h) {
        picture = SquarePicture{};  // the old texture goes before the new one is made
        picture.renderer_ = renderer_;
        picture.scale_ = view_.scale;
        picture.width_ = roundedUp(box.w);
        picture.height_ = roundedUp(box.h);
        picture.texture_ = adoptTexture(SDL_CreateTexture(
            renderer_, pictureFormat, SDL_TEXTUREACCESS_STREAMING, picture.width_, picture.height_));
        if (picture.texture_) {
            SDL_SetTextureBlendMode(picture.texture_.get(), SDL_BLENDMODE_BLEND);
        }
    }
    const auto fillEach = [&] {
        for (std::size_t i = 0; i < squares.size(); ++i) {
            FillPixels(squares[i].color, {&pixels[i], 1});
        }
    };
    if (!picture.texture_) {
        fillEach();
        return;
    }

    // Painted in order, later squares over earlier ones; untouched pixels stay transparent, so
    // the copy, blended texel for pixel, leaves what filling the squares would.
    std::vector<std::uint32_t>& painting =
        scratchPixels(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h));
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const SDL_Rect& square = pixels[i];
        const std::uint32_t colour = opaquePixel(squares[i].color);
        for (std::int32_t y = square.y - box.y; y < square.y - box.y + square.h; ++y) {
            std::uint32_t* row =
                painting.data() + static_cast<std::ptrdiff_t>(y) * box.w + (square.x - box.x);
            std::fill_n(row, square.w, colour);
        }
    }
    const SDL_Rect painted{0, 0, box.w, box.h};
    if (SDL_UpdateTexture(picture.texture_.get(), &painted, painting.data(),
                          box.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        fillEach();
        return;
    }
    SDL_RenderCopy(renderer_, picture.texture_.get(), &painted, &box);
}

// ---- The screen ----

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

void resetDrawingState() {
    labelAtlas.reset();
    applicationViewport = Viewport{};
}

}  // namespace meteorkeys
