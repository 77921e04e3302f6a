#include "render_counts.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace meteorkeys::bench {
namespace {

bool counting = false;
RenderCounts counts;
// The texture of the last draw; null after a fill. A pointer that is never a texture marks "no
// draw yet", so that the first draw of a frame counts as a switch.
const SDL_Texture* lastTexture = nullptr;
bool anyDraw = false;

// The area of a rectangle in output pixels, clipped to the logical screen. A null rectangle
// is the whole screen.
std::uint64_t pixels(SDL_Renderer* renderer, const SDL_Rect* rectangle) {
    int width = 0;
    int height = 0;
    SDL_RenderGetLogicalSize(renderer, &width, &height);
    if (width == 0 || height == 0) {
        SDL_GetRendererOutputSize(renderer, &width, &height);
    }
    SDL_Rect area{0, 0, width, height};
    if (rectangle != nullptr) {
        const int left = std::max(rectangle->x, 0);
        const int top = std::max(rectangle->y, 0);
        const int right = std::min(rectangle->x + rectangle->w, width);
        const int bottom = std::min(rectangle->y + rectangle->h, height);
        area = SDL_Rect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    return static_cast<std::uint64_t>(static_cast<double>(area.w) * scaleX *
                                      static_cast<double>(area.h) * scaleY);
}

// The alpha of every texel of a texture, read back once per counting by copying it into a target
// of its size; empty when it cannot be read. Only read while the screen is the render target, so
// that drawing into a label's own texture is left alone.
struct Alphas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
    bool inked(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               values[static_cast<std::size_t>(y) * width + x] != 0;
    }
};
std::map<const SDL_Texture*, Alphas> alphas;
bool reading = false;

const Alphas* alphasOf(SDL_Renderer* renderer, SDL_Texture* texture) {
    const auto found = alphas.find(texture);
    if (found != alphas.end()) {
        return found->second.values.empty() ? nullptr : &found->second;
    }
    Alphas& read = alphas[texture];
    if (texture == nullptr || SDL_GetRenderTarget(renderer) != nullptr) {
        return nullptr;
    }
    SDL_QueryTexture(texture, nullptr, nullptr, &read.width, &read.height);
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, read.width, read.height);
    if (target == nullptr) {
        return nullptr;
    }
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    std::uint8_t alphaMod = 255;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_GetTextureAlphaMod(texture, &alphaMod);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, 255);
    reading = true;
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(read.width) * read.height);
    const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                         read.width * 4) == 0;
    SDL_SetRenderTarget(renderer, nullptr);
    reading = false;
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureAlphaMod(texture, alphaMod);
    SDL_DestroyTexture(target);
    if (!ok) {
        return nullptr;
    }
    read.values.reserve(pixels.size());
    for (const std::uint32_t pixel : pixels) {
        read.values.push_back(static_cast<std::uint8_t>(pixel >> 24U));
    }
    return &read;
}

// The pixels of the screen a draw covers, each with the texel its centre samples (nearest), as
// `visit(x, y, texelX, texelY)`. A copy maps its source rectangle onto its destination; a
// triangle is filled by the top-left rule, as the renderers fill it, with its texture coordinates
// interpolated.
int outputWidth(SDL_Renderer* renderer) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    return width;
}

int outputHeight(SDL_Renderer* renderer) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    return height;
}

template <typename Visit>
void visitCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
               const SDL_Rect* destination, Visit visit) {
    int textureWidth = 0;
    int textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    const SDL_Rect from = source != nullptr ? *source : SDL_Rect{0, 0, textureWidth, textureHeight};
    const SDL_Rect to = destination != nullptr
                            ? *destination
                            : SDL_Rect{0, 0, outputWidth(renderer), outputHeight(renderer)};
    if (to.w <= 0 || to.h <= 0) {
        return;
    }
    const int right = std::min(to.x + to.w, outputWidth(renderer));
    const int bottom = std::min(to.y + to.h, outputHeight(renderer));
    for (int y = std::max(to.y, 0); y < bottom; ++y) {
        const int texelY = from.y + static_cast<int>((y - to.y + 0.5) * from.h / to.h);
        for (int x = std::max(to.x, 0); x < right; ++x) {
            visit(x, y, from.x + static_cast<int>((x - to.x + 0.5) * from.w / to.w), texelY);
        }
    }
}

template <typename Visit>
void visitTriangle(SDL_Renderer* renderer, const SDL_Vertex* corners[3], int textureWidth,
                   int textureHeight, Visit visit) {
    const SDL_FPoint a = corners[0]->position;
    SDL_FPoint b = corners[1]->position;
    SDL_FPoint c = corners[2]->position;
    const SDL_Vertex* first = corners[0];
    const SDL_Vertex* second = corners[1];
    const SDL_Vertex* third = corners[2];
    double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0.0) {
        return;
    }
    if (area < 0.0) {  // clockwise on the screen: the edge functions below want one winding
        std::swap(b, c);
        std::swap(second, third);
        area = -area;
    }
    // An edge's pixels belong to it when it is a top edge or a left one.
    const auto owns = [](SDL_FPoint from, SDL_FPoint to) {
        return (from.y == to.y && to.x < from.x) || to.y < from.y;
    };
    const auto edge = [](SDL_FPoint from, SDL_FPoint to, double x, double y) {
        return (to.x - from.x) * (y - from.y) - (to.y - from.y) * (x - from.x);
    };
    const int left = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int right =
        std::min(outputWidth(renderer), static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int bottom =
        std::min(outputHeight(renderer), static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            const double wa = edge(b, c, px, py);
            const double wb = edge(c, a, px, py);
            const double wc = edge(a, b, px, py);
            const auto inside = [&owns](double w, SDL_FPoint from, SDL_FPoint to) {
                return w > 0.0 || (w == 0.0 && owns(from, to));
            };
            if (!inside(wa, b, c) || !inside(wb, c, a) || !inside(wc, a, b)) {
                continue;
            }
            const double u =
                (wa * first->tex_coord.x + wb * second->tex_coord.x + wc * third->tex_coord.x) /
                area;
            const double v =
                (wa * first->tex_coord.y + wb * second->tex_coord.y + wc * third->tex_coord.y) /
                area;
            visit(x, y, static_cast<int>(std::floor(u * textureWidth)),
                  static_cast<int>(std::floor(v * textureHeight)));
        }
    }
}

// Adds a textured draw's pixels to the blended or the copied count, by the texture's blend mode.
template <typename Walk>
void notePixels(SDL_Renderer* renderer, SDL_Texture* texture, Walk walk) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &mode);
    const Alphas* texels = mode == SDL_BLENDMODE_NONE ? nullptr : alphasOf(renderer, texture);
    walk([&](int, int, int texelX, int texelY) {
        if (mode == SDL_BLENDMODE_NONE) {
            counts.opaqueCopiedPixels += 1;
            return;
        }
        counts.blendedPixels += 1;
        counts.inkedPixels += texels == nullptr || texels->inked(texelX, texelY) ? 1 : 0;
    });
}

void noteDraw(const SDL_Texture* texture) {
    counts.drawCalls += 1;
    if (!anyDraw || texture != lastTexture) {
        counts.textureSwitches += 1;
    }
    anyDraw = true;
    lastTexture = texture;
}

}  // namespace

void startCounting() {
    counts = RenderCounts{};
    alphas.clear();
    lastTexture = nullptr;
    anyDraw = false;
    counting = true;
}

RenderCounts stopCounting() {
    counting = false;
    return counts;
}

}  // namespace meteorkeys::bench

using meteorkeys::bench::counting;
using meteorkeys::bench::counts;

extern "C" {

int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderFillRects(SDL_Renderer*, const SDL_Rect*, int);
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
int __real_SDL_RenderDrawPoints(SDL_Renderer*, const SDL_Point*, int);

int __wrap_SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                          const SDL_Rect* destination) {
    if (counting && !meteorkeys::bench::reading) {
        meteorkeys::bench::noteDraw(texture);
        meteorkeys::bench::notePixels(renderer, texture, [&](auto visit) {
            meteorkeys::bench::visitCopy(renderer, texture, source, destination, visit);
        });
    }
    return __real_SDL_RenderCopy(renderer, texture, source, destination);
}

int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture,
                              const SDL_Vertex* vertices, int vertexCount, const int* indices,
                              int indexCount) {
    if (counting) {
        meteorkeys::bench::noteDraw(texture);
        int width = 0;
        int height = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        const int corners = indices != nullptr ? indexCount : vertexCount;
        const auto visitTriangles = [&](auto visit) {
            for (int i = 0; i + 2 < corners; i += 3) {
                const SDL_Vertex* triangle[3];
                for (int k = 0; k < 3; ++k) {
                    triangle[k] = &vertices[indices != nullptr ? indices[i + k] : i + k];
                }
                meteorkeys::bench::visitTriangle(renderer, triangle, width, height, visit);
            }
        };
        if (texture == nullptr) {
            // Rectangles filled as triangles.
            visitTriangles([](int, int, int, int) { counts.filledPixels += 1; });
        } else {
            counts.quads += static_cast<std::uint64_t>(corners / 6);
            meteorkeys::bench::notePixels(renderer, texture, visitTriangles);
        }
    }
    return __real_SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices, indexCount);
}

int __wrap_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rectangle) {
    if (counting) {
        meteorkeys::bench::noteDraw(nullptr);
        counts.filledPixels += meteorkeys::bench::pixels(renderer, rectangle);
    }
    return __real_SDL_RenderFillRect(renderer, rectangle);
}

int __wrap_SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_Rect* rectangles, int count) {
    if (counting) {
        meteorkeys::bench::noteDraw(nullptr);
        for (int i = 0; i < count; ++i) {
            counts.filledPixels += meteorkeys::bench::pixels(renderer, &rectangles[i]);
        }
    }
    return __real_SDL_RenderFillRects(renderer, rectangles, count);
}

int __wrap_SDL_RenderDrawPoints(SDL_Renderer* renderer, const SDL_Point* points, int count) {
    if (counting) {
        meteorkeys::bench::noteDraw(nullptr);
        for (int i = 0; i < count; ++i) {
            const SDL_Rect pixel{points[i].x, points[i].y, 1, 1};
            counts.filledPixels += meteorkeys::bench::pixels(renderer, &pixel);
        }
    }
    return __real_SDL_RenderDrawPoints(renderer, points, count);
}

int __wrap_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* area, const void* pixels,
                             int pitch) {
    if (counting) {
        int width = 0;
        int height = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        counts.uploadedPixels += area != nullptr ? static_cast<std::uint64_t>(area->w) * area->h
                                                 : static_cast<std::uint64_t>(width) * height;
    }
    return __real_SDL_UpdateTexture(texture, area, pixels, pitch);
}

}  // extern "C"
