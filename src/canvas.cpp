#include "canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace meteorkeys {

// ---- How rectangles reach llvmpipe's linear rasteriser ----
//
// Mesa's llvmpipe, which draws for every machine without a GPU driver, draws a pair of triangles
// that make a rectangle row by row in its linear rasteriser, many times cheaper than in blocks
// of pixels through its shader, when the window has no depth buffer (Display asks for none),
// when the two triangles turn the same way (SDL's own copies and fills split them into opposite
// windings), and, on Mesa 22 (Debian 12), when a texture's texels are stored in the screen's
// channel order. Every copy and fill here goes out as such a pair, and every texture is made so
// (textures.cpp); the pixels are those of SDL's own calls (tests/gl holds them to it).

namespace {

// SDL's software renderer blends a triangle with other arithmetic than a copy on SDL 3, and a
// call costs it nothing worth saving: there each rectangle is copied or filled as it is.
bool software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Where texel edge `texel` of a texture `size` texels across lies, from 0 to 1.
float textureCoordinate(int texel, int size) {
    return static_cast<float>(texel) / static_cast<float>(size);
}

// The corners of a rectangle, four a rectangle, and the two triangles of each, split as the
// OpenGL renderers split a copied rectangle, from the top-right corner (a scaled image split the
// other way can land a channel off on a pixel of the diagonal), both turning the same way. Kept
// from one call to the next, so that drawing allocates nothing once they have grown (drawing
// happens on one thread).
struct Quads {
    std::vector<SDL_Vertex> corners;
    std::vector<int> triangles;

    void Clear() { corners.clear(); }
    void Add(const SDL_Rect& place, SDL_Color color, SDL_FRect texels) {
        const auto left = static_cast<float>(place.x);
        const auto top = static_cast<float>(place.y);
        const auto right = static_cast<float>(place.x + place.w);
        const auto bottom = static_cast<float>(place.y + place.h);
        const float texelRight = texels.x + texels.w;
        const float texelBottom = texels.y + texels.h;
        corners.push_back(SDL_Vertex{{left, top}, color, {texels.x, texels.y}});
        corners.push_back(SDL_Vertex{{right, top}, color, {texelRight, texels.y}});
        corners.push_back(SDL_Vertex{{left, bottom}, color, {texels.x, texelBottom}});
        corners.push_back(SDL_Vertex{{right, bottom}, color, {texelRight, texelBottom}});
    }
    void Draw(SDL_Renderer* renderer, SDL_Texture* texture) {
        const std::size_t count = corners.size() / 4;
        if (count == 0) {
            return;
        }
        for (std::size_t quad = triangles.size() / 6; quad < count; ++quad) {
            for (const int corner : {0, 1, 2, 2, 1, 3}) {
                triangles.push_back(static_cast<int>(quad) * 4 + corner);
            }
        }
        SDL_RenderGeometry(renderer, texture, corners.data(), static_cast<int>(corners.size()),
                           triangles.data(), static_cast<int>(count * 6));
    }
};

Quads& scratchQuads() {
    static Quads quads;
    quads.Clear();
    return quads;
}

// SDL_RenderCopy(renderer, texture, &source, &destination), as two triangles of one winding.
void copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& source,
          const SDL_Rect& destination) {
    if (software(renderer)) {
        SDL_RenderCopy(renderer, texture, &source, &destination);
        return;
    }
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    const float left = textureCoordinate(source.x, width);
    const float top = textureCoordinate(source.y, height);
    Quads& quads = scratchQuads();
    quads.Add(destination, SDL_Color{255, 255, 255, 255},
              SDL_FRect{left, top, textureCoordinate(source.x + source.w, width) - left,
                        textureCoordinate(source.y + source.h, height) - top});
    quads.Draw(renderer, texture);
}

// The boxes `boxes` of the pixels `area` of `texture` (relative to its corner), each copied
// texel for pixel with the area's corner at `corner`, in one call.
void copyBoxes(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& area,
               std::span<const SDL_Rect> boxes, SDL_Point corner) {
    const auto place = [&](const SDL_Rect& box) {
        return SDL_Rect{corner.x + box.x, corner.y + box.y, box.w, box.h};
    };
    if (software(renderer)) {
        for (const SDL_Rect& box : boxes) {
            const SDL_Rect source{area.x + box.x, area.y + box.y, box.w, box.h};
            const SDL_Rect destination = place(box);
            SDL_RenderCopy(renderer, texture, &source, &destination);
        }
        return;
    }
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    Quads& quads = scratchQuads();
    for (const SDL_Rect& box : boxes) {
        const float left = textureCoordinate(area.x + box.x, width);
        const float top = textureCoordinate(area.y + box.y, height);
        quads.Add(place(box), SDL_Color{255, 255, 255, 255},
                  SDL_FRect{left, top, textureCoordinate(area.x + box.x + box.w, width) - left,
                            textureCoordinate(area.y + box.y + box.h, height) - top});
    }
    quads.Draw(renderer, texture);
}

// SDL_RenderFillRects in `color`, as two triangles of one winding each. Leaves the draw colour
// at `color`.
void fill(SDL_Renderer* renderer, SDL_Color color, std::span<const SDL_Rect> rectangles) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    if (rectangles.empty()) {
        return;
    }
    if (software(renderer)) {
        SDL_RenderFillRects(renderer, rectangles.data(), static_cast<int>(rectangles.size()));
        return;
    }
    Quads& quads = scratchQuads();
    for (const SDL_Rect& rectangle : rectangles) {
        quads.Add(rectangle, color, SDL_FRect{});
    }
    quads.Draw(renderer, nullptr);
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

// ---- Text ----

namespace {

// The pixels a text of layout size `size` takes, with its rendering of `rendered` pixels: the
// layout's size on the screen, or the rendering where that came out larger, so that a frame
// always holds the whole word.
SDL_Point textSize(const Viewport& view, SDL_Point size, const SDL_Rect& rendered) {
    return SDL_Point{std::max(view.Length(size.x), rendered.w),
                     std::max(view.Length(size.y), rendered.h)};
}

}  // namespace

void Raster::Hold(TexturePtr pixels, const Viewport& screen, std::vector<SDL_Rect> ink) {
    slot_ = AtlasSlot{};
    framed_.reset();
    texture_ = std::move(pixels);
    area_ = SDL_Rect{};
    if (texture_) {
        SDL_QueryTexture(texture_.get(), nullptr, nullptr, &area_.w, &area_.h);
    }
    ink_ = ink.empty() ? std::vector<SDL_Rect>{area_} : std::move(ink);
    scale_ = texture_ ? screen.scale : 0.0;
}

void Raster::reset() {
    slot_ = AtlasSlot{};
    framed_.reset();
    texture_.reset();
    area_ = SDL_Rect{};
    ink_.clear();
    scale_ = 0.0;
}

void frameLabel(SDL_Renderer* renderer, Raster& text, SDL_Point size, const LabelFrame& frame) {
    if (!text.texture_) {
        return;
    }
    const Viewport& view = applicationViewport;
    const std::int32_t inset = view.Length(frame.padding) + view.Length(frame.border);
    const SDL_Point inked = textSize(view, size, text.area_);
    const SDL_Rect inside{inset, inset, inked.x, inked.y};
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
    text.ink_.assign(1, SDL_Rect{0, 0, text.area_.w, text.area_.h});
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
    copy(renderer_, image.get(), image.Area(), view_.ToScreen(place));
}

void Canvas::FillPixels(SDL_Color color, std::span<const SDL_Rect> pixels) const {
    fill(renderer_, color, pixels);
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
    copyBoxes(renderer_, text.get(), text.Area(), text.ink_, view_.ToScreen(corner));
}

SDL_Rect Canvas::textPlace(const Raster& text, SDL_Point corner, SDL_Point size) const {
    const SDL_Point at = view_.ToScreen(corner);
    if (text.framed_) {
        const SDL_Rect& inside = text.framed_->text;
        return SDL_Rect{at.x, at.y, inside.w, inside.h};
    }
    const SDL_Point pixels = textSize(view_, size, text.Area());
    return SDL_Rect{at.x, at.y, pixels.x, pixels.y};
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
        copy(renderer_, text.get(), area, pixels);
        setDrawColor(renderer_, frame.background);  // as the fills leave it
        return;
    }
    const SDL_Rect background = view_.Around(place, frame.padding);
    const SDL_Rect outside = view_.Around(background, frame.border);
    FillPixels(SDL_Color{frame.color.r, frame.color.g, frame.color.b, 255}, {&outside, 1});
    FillPixels(frame.background, {&background, 1});
    if (!text.framed_) {
        copy(renderer_, text.get(), area, SDL_Rect{place.x, place.y, area.w, area.h});
        return;
    }
    // Painted in a frame of another colour, the text already lies on the background: its part
    // of the painting covers the new background as the text blended over it would.
    const SDL_Rect& inside = text.framed_->text;
    const SDL_Rect painted{area.x + inside.x, area.y + inside.y, inside.w, inside.h};
    copy(renderer_, text.get(), painted, place);
}

namespace {

// The picture of a set of square layers, painted row by row, kept from one picture to the next.
std::vector<std::uint32_t>& scratchPixels(std::size_t count) {
    static std::vector<std::uint32_t> pixels;
    pixels.assign(count, 0U);
    return pixels;
}

// An opaque pixel of a texture of createTexture's, ARGB8888.
std::uint32_t opaquePixel(SDL_Color color) {
    return 0xFF000000U | (std::uint32_t{color.r} << 16U) | (std::uint32_t{color.g} << 8U) | color.b;
}

// Sets `width` pixels from `row` on to `colour`. Eight at a time the compiler stores them in a
// few wide writes: a burst at 3840 x 2160 is 3,500 squares of 16 rows of 16 pixels, painted in a
// third of the time std::fill_n takes.
void fillRow(std::uint32_t* row, std::int32_t width, std::uint32_t colour) {
    std::uint32_t* const end = row + width;
    for (; row + 8 <= end; row += 8) {
        for (int i = 0; i < 8; ++i) {
            row[i] = colour;
        }
    }
    for (; row < end; ++row) {
        *row = colour;
    }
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

    if (picture.renderer_ != renderer_ || picture.width_ < box.w || picture.height_ < box.h) {
        picture = SquarePicture{};  // the old texture goes before the new one is made
        picture.renderer_ = renderer_;
        picture.width_ = roundedUp(box.w);
        picture.height_ = roundedUp(box.h);
        picture.texture_ =
            createTexture(renderer_, SDL_TEXTUREACCESS_STREAMING, picture.width_, picture.height_);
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

    // Squares that have not moved since they were painted (a burst on the frozen game-over
    // screen) are drawn again as they are: at 3840 x 2160 on two cores, painting three live
    // bursts costs the busy scene about 480 us a frame (2,152 us over the bare frame drawn again,
    // 2,631 us painted again, against a budget of 2,400).
    const auto sameAsShown = [&] {
        if (picture.shown_.size() != squares.size()) {
            return false;
        }
        for (std::size_t i = 0; i < squares.size(); ++i) {
            const Square& shown = picture.shown_[i];
            const SDL_Color& color = squares[i].color;
            if (!SDL_RectEquals(&shown.place, &pixels[i]) || shown.color.r != color.r ||
                shown.color.g != color.g || shown.color.b != color.b) {
                return false;
            }
        }
        return true;
    };
    const SDL_Rect painted{0, 0, box.w, box.h};
    if (sameAsShown()) {
        copy(renderer_, picture.texture_.get(), painted, box);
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
            fillRow(painting.data() + static_cast<std::ptrdiff_t>(y) * box.w + (square.x - box.x),
                    square.w, colour);
        }
    }
    if (SDL_UpdateTexture(picture.texture_.get(), &painted, painting.data(),
                          box.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        picture.shown_.clear();  // what the texture holds is no longer known
        fillEach();
        return;
    }
    picture.shown_.resize(squares.size());
    for (std::size_t i = 0; i < squares.size(); ++i) {
        picture.shown_[i] = Square{pixels[i], squares[i].color};
    }
    copy(renderer_, picture.texture_.get(), painted, box);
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
