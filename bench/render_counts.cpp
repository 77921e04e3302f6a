/*
 * Adds up the work handed to the renderer between `startCounting` and `stopCounting`. Each
 * `__wrap_` function adds to the shared `counts` while counting is on, then passes its arguments
 * on to the `__real_` function and returns that result. Draws go through `noteDraw` for calls and
 * texture changes, and through `pixels` for the area on screen. Draws into a texture target are
 * left out, uploads are not. The state is plain globals without a lock, so counting and drawing
 * belong on one thread.
 */
#include "render_counts.h"

#include <SDL.h>

#include <algorithm>
#include <set>

namespace meteorkeys::bench {
namespace {

bool counting = false;
RenderCounts counts;
// Addresses serve only as identities here; the textures are not read through them.
std::set<const SDL_Texture*> texturesSeen;
// The texture of the last draw; null after a fill.
const SDL_Texture* lastTexture = nullptr;
// Tells "nothing drawn yet" from "the last draw was a fill", since `lastTexture` is null in both.
// Without it a first draw that is a fill would count no switch.
bool anyDraw = false;

// The pixels of a rectangle that lie on the screen; a null rectangle is the whole screen.
std::uint64_t pixels(SDL_Renderer* renderer, const SDL_Rect* rectangle) {
    // Zero to begin with, so a size query that fails without writing them makes the result 0
    // pixels.
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    if (rectangle == nullptr) {
        return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    }
    // Clipped to the screen edge by edge: x = -10 and w = 50 on a 1920-wide screen give left 0 and
    // right 40, so 40 columns count.
    const int left = std::max(rectangle->x, 0);
    const int top = std::max(rectangle->y, 0);
    const int right = std::min(rectangle->x + rectangle->w, width);
    const int bottom = std::min(rectangle->y + rectangle->h, height);
    // A rectangle wholly off the screen has right below left; without the clamp to 0 the negative
    // difference would become a huge unsigned number.
    return static_cast<std::uint64_t>(std::max(right - left, 0)) *
           static_cast<std::uint64_t>(std::max(bottom - top, 0));
}

// Drawing texture A twice, then a fill, then texture B gives 4 calls, 3 switches (the first A, the
// fill, B) and 2 textures.
void noteDraw(const SDL_Texture* texture) {
    counts.drawCalls += 1;
    if (!anyDraw || texture != lastTexture) {
        counts.textureSwitches += 1;
    }
    if (texture != nullptr && texturesSeen.insert(texture).second) {
        counts.textures += 1;
    }
    anyDraw = true;
    lastTexture = texture;
}

}  // namespace

void startCounting() {
    counts = RenderCounts{};
    texturesSeen.clear();
    lastTexture = nullptr;
    anyDraw = false;
    counting = true;
}

// The figures stay in place until the next `startCounting`, so a second call returns the same
// ones.
RenderCounts stopCounting() {
    counting = false;
    return counts;
}

}  // namespace meteorkeys::bench

using meteorkeys::bench::counting;
using meteorkeys::bench::counts;

extern "C" {

// The linker binds these names to SDL's own functions. Calling the plain SDL name from a wrapper
// would come back to the wrapper and recurse without end. C linkage keeps the names unmangled, as
// --wrap needs them.
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderFillRects(SDL_Renderer*, const SDL_Rect*, int);
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);

int __wrap_SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                          const SDL_Rect* destination) {
    // Only what reaches the screen: painting a label into its atlas slot is not a frame's work.
    if (counting && SDL_GetRenderTarget(renderer) == nullptr) {
        meteorkeys::bench::noteDraw(texture);
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        // Every mode other than SDL_BLENDMODE_NONE, additive and modulating ones too, counts as
        // blended.
        SDL_GetTextureBlendMode(texture, &mode);
        (mode == SDL_BLENDMODE_NONE ? counts.opaqueCopiedPixels : counts.blendedPixels) +=
            meteorkeys::bench::pixels(renderer, destination);
    }
    return __real_SDL_RenderCopy(renderer, texture, source, destination);
}

// The draw colour's blend mode is not consulted: a translucent fill counts as filled pixels too.
int __wrap_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rectangle) {
    if (counting && SDL_GetRenderTarget(renderer) == nullptr) {
        meteorkeys::bench::noteDraw(nullptr);
        counts.filledPixels += meteorkeys::bench::pixels(renderer, rectangle);
    }
    return __real_SDL_RenderFillRect(renderer, rectangle);
}

int __wrap_SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_Rect* rectangles, int count) {
    if (counting && SDL_GetRenderTarget(renderer) == nullptr) {
        meteorkeys::bench::noteDraw(nullptr);
        // Rectangles that overlap are counted in full each time, as each is painted.
        for (int i = 0; i < count; ++i) {
            counts.filledPixels += meteorkeys::bench::pixels(renderer, &rectangles[i]);
        }
    }
    return __real_SDL_RenderFillRects(renderer, rectangles, count);
}

// The game's geometry is rectangles, four corners each: top left, top right, bottom left, bottom
// right (src/canvas.cpp).
int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture,
                              const SDL_Vertex* vertices, int vertexCount, const int* indices,
                              int indexCount) {
    if (counting && SDL_GetRenderTarget(renderer) == nullptr) {
        meteorkeys::bench::noteDraw(texture);
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        if (texture != nullptr) {
            SDL_GetTextureBlendMode(texture, &mode);
        }
        // One call has one texture and one blend mode, so a single counter serves all its
        // rectangles.
        std::uint64_t& counted = texture == nullptr         ? counts.filledPixels
                                 : mode == SDL_BLENDMODE_NONE ? counts.opaqueCopiedPixels
                                                              : counts.blendedPixels;
        // Corners 0 and 3 of each four span the rectangle: 8 vertices are read as pairs 0 and 3, 4
        // and 7. The indices are not looked at, and fewer than four left over are skipped.
        for (int corner = 0; corner + 3 < vertexCount; corner += 4) {
            const SDL_FPoint topLeft = vertices[corner].position;
            const SDL_FPoint bottomRight = vertices[corner + 3].position;
            const SDL_Rect place{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                                 static_cast<int>(bottomRight.x - topLeft.x),
                                 static_cast<int>(bottomRight.y - topLeft.y)};
            counted += meteorkeys::bench::pixels(renderer, &place);
        }
    }
    return __real_SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices,
                                     indexCount);
}

// The render target is not asked for, as an upload writes to its texture whatever the target is. A
// null area means the whole texture, hence the query for its size.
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
