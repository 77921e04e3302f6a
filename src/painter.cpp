#include "painter.h"

#include <algorithm>
#include <memory>
#include <utility>

#if !SDL_VERSION_ATLEAST(2, 0, 18)
#error "Meteorkeys draws through SDL_RenderGeometry, which SDL 2.0.18 brought"
#endif

namespace meteorkeys {

// ---- How rectangles reach llvmpipe's linear rasteriser ----
//
// Mesa's llvmpipe, which draws for every machine without a GPU driver, draws a pair of triangles
// that make a rectangle row by row in its linear rasteriser, many times cheaper than in blocks
// of pixels through its shader, when the window has no depth buffer (Display asks for none),
// when the two triangles turn the same way (SDL's own copies and fills split them into opposite
// windings), and, on Mesa 22 (Debian 12), when a texture's texels are stored in the screen's
// channel order. On any renderer but SDL's software one, every copy and fill goes out as such a
// pair, and every texture is made so (textures.cpp). The pixels are those of SDL's own calls
// (tests/gl holds them to it), but where an image is scaled: see canvas.h.

namespace {

// Sets the filter `texture` is copied with: texel for pixel, or mixed from its nearest texels.
void filterBy(SDL_Texture* texture, SDL_ScaleMode wanted) {
    SDL_ScaleMode mode = wanted;
    if (SDL_GetTextureScaleMode(texture, &mode) == 0 && mode != wanted) {
        SDL_SetTextureScaleMode(texture, wanted);
    }
}

bool ownSize(const Image& image, const SDL_Rect& destination) {
    return destination.w == image.Area().w && destination.h == image.Area().h;
}

// SDL's own calls, rectangle by rectangle. SDL's software renderer blends a triangle with other
// arithmetic than a copy on SDL 3, and a call costs it nothing worth saving.
class SoftwarePainter final : public Painter {
public:
    using Painter::Painter;

    void Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination) override {
        SDL_RenderCopy(renderer(), texture, &source, &destination);
    }
    void CopyBoxes(SDL_Texture* texture, const SDL_Rect& area, std::span<const SDL_Rect> boxes,
                   SDL_Point corner) override {
        for (const SDL_Rect& box : boxes) {
            const SDL_Rect source{area.x + box.x, area.y + box.y, box.w, box.h};
            const SDL_Rect destination{corner.x + box.x, corner.y + box.y, box.w, box.h};
            SDL_RenderCopy(renderer(), texture, &source, &destination);
        }
    }
    void CopyImage(Image& image, const SDL_Rect& destination) override {
        SDL_Texture* const texture = image.On(renderer());
        if (texture == nullptr) {
            return;
        }
        filterBy(texture, ownSize(image, destination) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_RenderCopy(renderer(), texture, &image.Area(), &destination);
    }
    void Fill(SDL_Color color, std::span<const SDL_Rect> rectangles) override {
        SDL_SetRenderDrawColor(renderer(), color.r, color.g, color.b, color.a);
        if (!rectangles.empty()) {
            SDL_RenderFillRects(renderer(), rectangles.data(), static_cast<int>(rectangles.size()));
        }
    }
    void Framed(const SDL_Rect& frame, SDL_Color frameColor, const SDL_Rect& inside,
                SDL_Color background) override {
        Fill(frameColor, {&frame, 1});
        Fill(background, {&inside, 1});
    }
};

// Where texel edge `texel` of a texture `size` texels across lies, from 0 to 1.
float textureCoordinate(int texel, int size) {
    return static_cast<float>(texel) / static_cast<float>(size);
}

// Every rectangle as two triangles of one winding, in one SDL_RenderGeometry a request.
class GeometryPainter final : public Painter {
public:
    using Painter::Painter;

    void Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination) override {
        int width = 0;
        int height = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        Begin();
        Add(destination, white, texelsOf(source, width, height));
        Draw(texture);
    }
    void CopyBoxes(SDL_Texture* texture, const SDL_Rect& area, std::span<const SDL_Rect> boxes,
                   SDL_Point corner) override {
        int width = 0;
        int height = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        Begin();
        for (const SDL_Rect& box : boxes) {
            const SDL_Rect source{area.x + box.x, area.y + box.y, box.w, box.h};
            Add(SDL_Rect{corner.x + box.x, corner.y + box.y, box.w, box.h}, white,
                texelsOf(source, width, height));
        }
        Draw(texture);
    }
    // An image is copied texel for pixel, stretched first, where it is drawn at another size,
    // by SDL's own copy into a texture of that size: its opaque middle unblended, the boxes of the
    // rest that carry any alpha blended. llvmpipe blends a pixel in several times what it takes
    // to copy one: at 3840 x 2160 on two cores, level 20's two dozen rocks, blended whole, cost
    // 1,770 us over the bare frame, against 1,250 with the middle of each copied.
    void CopyImage(Image& image, const SDL_Rect& destination) override {
        const Image::Sized sized = image.At(renderer(), destination.w, destination.h);
        if (sized.texture == nullptr) {
            if (SDL_Texture* const texture = image.On(renderer())) {
                filterBy(texture, SDL_ScaleModeLinear);
                Copy(texture, image.Area(), destination);
            }
            return;
        }
        filterBy(sized.texture, SDL_ScaleModeNearest);
        const SDL_Rect& opaque = sized.cut->opaque;
        if (opaque.w > 0) {
            SDL_SetTextureBlendMode(sized.texture, SDL_BLENDMODE_NONE);
            Copy(sized.texture, opaque,
                 SDL_Rect{destination.x + opaque.x, destination.y + opaque.y, opaque.w, opaque.h});
            SDL_SetTextureBlendMode(sized.texture, SDL_BLENDMODE_BLEND);
        }
        CopyBoxes(sized.texture, SDL_Rect{0, 0, destination.w, destination.h}, sized.cut->blended,
                  SDL_Point{destination.x, destination.y});
    }
    void Fill(SDL_Color color, std::span<const SDL_Rect> rectangles) override {
        SDL_SetRenderDrawColor(renderer(), color.r, color.g, color.b, color.a);
        Begin();
        for (const SDL_Rect& rectangle : rectangles) {
            Add(rectangle, color, SDL_FRect{});
        }
        Draw(nullptr);
    }
    void Framed(const SDL_Rect& frame, SDL_Color frameColor, const SDL_Rect& inside,
                SDL_Color background) override {
        // One call: the triangles of a call are drawn in order, the background's over the frame's.
        SDL_SetRenderDrawColor(renderer(), background.r, background.g, background.b, background.a);
        Begin();
        Add(frame, frameColor, SDL_FRect{});
        Add(inside, background, SDL_FRect{});
        Draw(nullptr);
    }

private:
    static constexpr SDL_Color white{255, 255, 255, 255};

    static SDL_FRect texelsOf(const SDL_Rect& source, int width, int height) {
        const float left = textureCoordinate(source.x, width);
        const float top = textureCoordinate(source.y, height);
        return SDL_FRect{left, top, textureCoordinate(source.x + source.w, width) - left,
                         textureCoordinate(source.y + source.h, height) - top};
    }

    void Begin() { corners_.clear(); }

    // The corners of a rectangle, and its two triangles split as the OpenGL renderers split a
    // copied rectangle, from the top-right corner (a scaled image split the other way can land a
    // channel off on a pixel of the diagonal), both turning the same way.
    void Add(const SDL_Rect& place, SDL_Color color, SDL_FRect texels) {
        const auto left = static_cast<float>(place.x);
        const auto top = static_cast<float>(place.y);
        const auto right = static_cast<float>(place.x + place.w);
        const auto bottom = static_cast<float>(place.y + place.h);
        const float texelRight = texels.x + texels.w;
        const float texelBottom = texels.y + texels.h;
        corners_.push_back(SDL_Vertex{{left, top}, color, {texels.x, texels.y}});
        corners_.push_back(SDL_Vertex{{right, top}, color, {texelRight, texels.y}});
        corners_.push_back(SDL_Vertex{{left, bottom}, color, {texels.x, texelBottom}});
        corners_.push_back(SDL_Vertex{{right, bottom}, color, {texelRight, texelBottom}});
    }

    void Draw(SDL_Texture* texture) {
        const std::size_t count = corners_.size() / 4;
        if (count == 0) {
            return;
        }
        for (std::size_t quad = triangles_.size() / 6; quad < count; ++quad) {
            for (const int corner : {0, 1, 2, 2, 1, 3}) {
                triangles_.push_back(static_cast<int>(quad) * 4 + corner);
            }
        }
        SDL_RenderGeometry(renderer(), texture, corners_.data(), static_cast<int>(corners_.size()),
                           triangles_.data(), static_cast<int>(count * 6));
    }

    // Kept from one call to the next, so that drawing allocates nothing once they have grown.
    std::vector<SDL_Vertex> corners_;
    std::vector<int> triangles_;
};

std::vector<std::unique_ptr<Painter>> painters;

std::unique_ptr<Painter> makePainter(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    const bool software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software) {
        return std::make_unique<SoftwarePainter>(renderer);
    }
    return std::make_unique<GeometryPainter>(renderer);
}

}  // namespace

void Painter::EndFrame() {
    std::erase_if(squarePictures, [](const SquarePicture& picture) { return !picture.drawn; });
    for (SquarePicture& picture : squarePictures) {
        picture.drawn = false;
    }
}

Painter& painterFor(SDL_Renderer* renderer) {
    for (const std::unique_ptr<Painter>& painter : painters) {
        if (painter->renderer() == renderer) {
            return *painter;
        }
    }
    painters.push_back(makePainter(renderer));
    return *painters.back();
}

void endPainter(SDL_Renderer* renderer) {
    std::erase_if(painters, [renderer](const std::unique_ptr<Painter>& painter) {
        return painter->renderer() == renderer;
    });
}

void endPainters() { painters.clear(); }

}  // namespace meteorkeys
