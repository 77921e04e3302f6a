#include "sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace meteorkeys {

namespace {

// What one more box costs, counted in blended pixels: on Mesa's llvmpipe a quad of a geometry
// call costs as much as blending 130 to 270 pixels, and more where its box is thin (the bench
// prices both). Frames cut at 130, 270 and 500 measured alike, and fewer boxes cut faster.
constexpr int boxCost = 270;

// The boxes of one way of cutting, and how many pixels they hold.
struct Cut {
    std::vector<SDL_Rect> boxes;
    std::int64_t pixels = 0;
    std::int64_t Cost() const { return pixels + boxCost * static_cast<std::int64_t>(boxes.size()); }
};

// Which columns of a surface have ink in each band of four rows, read in one pass; wider bands
// are put together from those. Its memory is kept from one label to the next (labels are made on
// one thread), so that cutting a label allocates only the boxes it keeps.
class InkMap {
public:
    static InkMap& For(SDL_Surface* surface) {
        static InkMap map;
        map.Read(surface);
        return map;
    }

    // Cuts in bands of `band` rows, a multiple of four, into `cut`.
    void InBands(int band, Cut& cut) {
        const int width = surface_->w;
        cut.boxes.clear();
        cut.pixels = 0;
        band_.assign(static_cast<std::size_t>(width), 0);
        for (int top = 0; top < surface_->h; top += band) {
            const int bottom = std::min(surface_->h, top + band);
            std::fill(band_.begin(), band_.end(), 0);
            for (int quarter = top / 4; quarter < (bottom + 3) / 4; ++quarter) {
                addInk(&quarters_[static_cast<std::size_t>(quarter) * width], band_.data(), width);
            }
            const std::uint8_t* inked = band_.data();
            for (int left = pastBlank(inked, 0, width); left < width;) {
                int right = left;  // one past the run
                int next = left;   // the next run's first column, or the width
                while (true) {
                    while (right < width && inked[right] != 0) {
                        ++right;
                    }
                    next = pastBlank(inked, right, width);
                    if (next == width || (next - right) * (bottom - top) >= boxCost) {
                        break;
                    }
                    right = next;
                }
                // A column of the run has ink in the band, so some row of it has.
                int first = top;
                while (!RowHasInk(first, left, right)) {
                    ++first;
                }
                int last = bottom - 1;
                while (!RowHasInk(last, left, right)) {
                    --last;
                }
                cut.boxes.push_back(SDL_Rect{left, first, right - left, last - first + 1});
                cut.pixels += static_cast<std::int64_t>(right - left) * (last - first + 1);
                left = next;
            }
        }
    }

private:
    void Read(SDL_Surface* surface) {
        surface_ = surface;
        alpha_ = surface->format->Amask;
        const std::uint32_t alpha = alpha_;
        const int width = surface->w;
        quarters_.resize(static_cast<std::size_t>((surface->h + 3) / 4) * width);
        for (int top = 0; top < surface->h; top += 4) {
            // The band's four rows, the last repeated where the surface ends inside the band:
            // each column's byte is written once, from its four pixels.
            const std::uint32_t* rows[4];
            for (int k = 0; k < 4; ++k) {
                rows[k] = Row(std::min(top + k, surface->h - 1));
            }
            std::uint8_t* inked = &quarters_[static_cast<std::size_t>(top / 4) * width];
            for (int x = 0; x < width; ++x) {
                inked[x] = static_cast<std::uint8_t>(
                    ((rows[0][x] | rows[1][x] | rows[2][x] | rows[3][x]) & alpha) != 0);
            }
        }
    }
    // Adds the ink of `from` to `inked`, eight columns at a time: joining quarters into bands
    // is much of the cutting's time.
    static void addInk(const std::uint8_t* from, std::uint8_t* inked, int width) {
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            std::uint64_t these = 0;
            std::uint64_t those = 0;
            std::memcpy(&these, from + x, 8);
            std::memcpy(&those, inked + x, 8);
            these |= those;
            std::memcpy(inked + x, &these, 8);
        }
        for (; x < width; ++x) {
            inked[x] |= from[x];
        }
    }
    // The first column from `x` on with ink, or `width`; blank columns are most of a band, and
    // are skipped eight at a time.
    static int pastBlank(const std::uint8_t* inked, int x, int width) {
        for (std::uint64_t eight = 0; x + 8 <= width; x += 8) {
            std::memcpy(&eight, inked + x, 8);
            if (eight != 0) {
                break;
            }
        }
        while (x < width && inked[x] == 0) {
            ++x;
        }
        return x;
    }
    const std::uint32_t* Row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
    }
    bool RowHasInk(int y, int left, int right) const {
        const std::uint32_t* row = Row(y);
        return std::any_of(row + left, row + right,
                           [this](std::uint32_t pixel) { return (pixel & alpha_) != 0; });
    }

    SDL_Surface* surface_ = nullptr;
    std::uint32_t alpha_ = 0;
    std::vector<std::uint8_t> quarters_;  // a byte a column for each band of four rows
    std::vector<std::uint8_t> band_;      // the same for the band being cut
};

// Where texel edge `texel` of a texture `size` texels across lies, from 0 to 1, rounded up to
// a float, so that a renderer turning the coordinate back into texels by truncation finds this
// edge and not the texel before it. A texel's centre, where the OpenGL renderers sample it,
// stays far inside it either way.
float textureCoordinate(int texel, float size) {
    const double exact = texel / static_cast<double>(size);
    float coordinate = static_cast<float>(exact);
    if (static_cast<double>(coordinate) < exact) {
        coordinate = std::nextafter(coordinate, 2.0f);
    }
    return coordinate;
}

// Whether `renderer` is SDL's software renderer. It blends a triangle with other arithmetic than
// a copy on SDL 3, and a call costs it nothing worth saving: there each rectangle is copied or
// filled as the rectangle it is.
bool software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Texture coordinates of a quad's edges.
struct TexelEdges {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// The four corners of a quad covering `destination`, in the order quadIndices splits them: top
// left, top right, bottom left, bottom right.
void addQuad(std::vector<SDL_Vertex>& vertices, const SDL_Rect& destination, SDL_Color color,
             const TexelEdges& texels) {
    const auto x0 = static_cast<float>(destination.x);
    const auto y0 = static_cast<float>(destination.y);
    const auto x1 = static_cast<float>(destination.x + destination.w);
    const auto y1 = static_cast<float>(destination.y + destination.h);
    vertices.push_back(SDL_Vertex{{x0, y0}, color, {texels.left, texels.top}});
    vertices.push_back(SDL_Vertex{{x1, y0}, color, {texels.right, texels.top}});
    vertices.push_back(SDL_Vertex{{x0, y1}, color, {texels.left, texels.bottom}});
    vertices.push_back(SDL_Vertex{{x1, y1}, color, {texels.right, texels.bottom}});
}

// The two triangles of each of the first `quads` quads whose corners come four a quad: top left,
// top right, bottom left, bottom right. Each is split as the OpenGL renderers split a copied
// rectangle, from the top-right corner (a scaled image split the other way can land a channel
// off on a pixel of the diagonal), and both triangles turn the same way, so that llvmpipe sees
// the pair as the rectangle it is. The same indices serve every call; drawing happens on one
// thread.
const int* quadIndices(std::size_t quads) {
    static std::vector<int> indices;
    static constexpr int fromTopRight[] = {0, 1, 2, 2, 1, 3};
    for (std::size_t quad = indices.size() / 6; quad < quads; ++quad) {
        for (const int corner : fromTopRight) {
            indices.push_back(static_cast<int>(quad) * 4 + corner);
        }
    }
    return indices.data();
}

}  // namespace

void fillRectangles(SDL_Renderer* renderer, const SDL_Rect* rectangles, int count) {
    if (count <= 0) {
        return;
    }
    if (software(renderer)) {
        SDL_RenderFillRects(renderer, rectangles, count);
        return;
    }
    SDL_Color color{};
    SDL_GetRenderDrawColor(renderer, &color.r, &color.g, &color.b, &color.a);
    // Kept from one fill to the next, so that filling frame after frame allocates nothing.
    static std::vector<SDL_Vertex> vertices;
    vertices.clear();
    for (int i = 0; i < count; ++i) {
        addQuad(vertices, rectangles[i], color, TexelEdges{});
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       quadIndices(static_cast<std::size_t>(count)), count * 6);
}

void inkedBoxes(SDL_Surface* surface, std::vector<SDL_Rect>& boxes) {
    if (surface->format->BytesPerPixel != 4 || surface->format->Amask == 0 ||
        SDL_MUSTLOCK(surface)) {
        boxes.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
        return;
    }
    InkMap& map = InkMap::For(surface);
    static Cut cuts[2];
    Cut* best = &cuts[0];
    Cut* other = &cuts[1];
    map.InBands(4, *best);
    for (const int band : {8, 16, 32}) {
        map.InBands(band, *other);
        if (other->Cost() < best->Cost()) {
            std::swap(best, other);
        }
    }
    boxes.assign(best->boxes.begin(), best->boxes.end());
}

void SpriteBatch::Add(SDL_Texture* texture, const SDL_Rect& area, const std::vector<SDL_Rect>* ink,
                      SDL_Point corner) {
    if (ink != nullptr && ink->empty()) {
        return;  // nothing in it would change a pixel
    }
    const SDL_Rect bounds{corner.x, corner.y, area.w, area.h};
    Call& call = CallFor(texture, bounds);
    if (ink == nullptr) {
        call.copies.push_back(Copy{area, bounds});
        return;
    }
    for (const SDL_Rect& box : *ink) {
        call.copies.push_back(Copy{SDL_Rect{area.x + box.x, area.y + box.y, box.w, box.h},
                                   SDL_Rect{corner.x + box.x, corner.y + box.y, box.w, box.h}});
    }
}

void SpriteBatch::AddScaled(SDL_Texture* texture, const SDL_Rect& area,
                            const SDL_Rect& destination) {
    CallFor(texture, destination).copies.push_back(Copy{area, destination});
}

SpriteBatch::Call& SpriteBatch::CallFor(SDL_Texture* texture, const SDL_Rect& bounds) {
    // After every call holding a picture it overlaps; in the same call when that one is of its
    // texture, since a call draws its quads in the order they came.
    std::size_t earliest = 0;
    for (const Item& item : items_) {
        if (SDL_HasIntersection(&item.bounds, &bounds) == SDL_TRUE) {
            const bool same = calls_[item.call].texture == texture;
            earliest = std::max(earliest, same ? item.call : item.call + 1);
        }
    }
    std::size_t chosen = earliest;
    while (chosen < open_ && calls_[chosen].texture != texture) {
        ++chosen;
    }
    if (chosen == open_) {
        if (open_ == calls_.size()) {
            calls_.emplace_back();
        }
        Call& opened = calls_[open_++];
        opened.texture = texture;
        int width = 0;
        int height = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        opened.width = static_cast<float>(width);
        opened.height = static_cast<float>(height);
    }
    items_.push_back(Item{bounds, chosen});
    return calls_[chosen];
}

void SpriteBatch::VerticesOf(const Call& call) {
    const SDL_Color white{255, 255, 255, 255};
    vertices_.clear();
    for (const auto& [source, destination] : call.copies) {
        addQuad(vertices_, destination, white,
                TexelEdges{textureCoordinate(source.x, call.width),
                           textureCoordinate(source.y, call.height),
                           textureCoordinate(source.x + source.w, call.width),
                           textureCoordinate(source.y + source.h, call.height)});
    }
}

std::size_t SpriteBatch::Flush(SDL_Renderer* renderer) {
    const bool copies = open_ > 0 && software(renderer);
    for (std::size_t i = 0; i < open_; ++i) {
        Call& call = calls_[i];
        if (copies) {
            for (const Copy& copy : call.copies) {
                SDL_RenderCopy(renderer, call.texture, &copy.source, &copy.destination);
            }
        } else {
            const std::size_t quads = call.copies.size();
            VerticesOf(call);
            SDL_RenderGeometry(renderer, call.texture, vertices_.data(),
                               static_cast<int>(vertices_.size()), quadIndices(quads),
                               static_cast<int>(quads * 6));
        }
        call.copies.clear();
    }
    const std::size_t calls = open_;
    open_ = 0;
    items_.clear();
    return calls;
}

}  // namespace meteorkeys
