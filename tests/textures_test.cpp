// A surface made into a texture the game's way shows what SDL's own texture of it shows.

#include <cstdint>
#include <cstring>
#include <functional>

#include "common.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

// The surface is built by a function, so each is made when its turn comes and is owned by the loop
// that uses it.
struct SurfaceCase {
    const char* name;
    std::function<SurfacePtr()> make;
};

// Half-transparent colours that differ from pixel to pixel, so that a row read from the wrong
// place, or a texture copied instead of blended, shows.
void paint(SDL_Surface* surface) {
    // Needs a format of four bytes per pixel. At 13 by 9 the channels stay in range: red rises
    // from 40 to 124 and green falls from 200 to 112.
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            const auto r = static_cast<std::uint8_t>(40 + 7 * x);
            const auto g = static_cast<std::uint8_t>(200 - 11 * y);
            const auto a = static_cast<std::uint8_t>((x + y) % 3 == 0 ? 255 : 96);
            // SDL orders the channels for the surface's format, so the same picture can be painted
            // in ARGB and ABGR.
            const Uint32 pixel = SDL_MapRGBA(surface->format, r, g, 90, a);
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4,
                        &pixel, 4);
        }
    }
}

TEST(TextureFromSurfaceTest, ShowsWhatSdlsOwnTextureOfTheSurfaceShows) {
    const SurfaceCase cases[] = {
        {"ARGB8888",
         [] {
             SurfacePtr surface(
                 SDL_CreateRGBSurfaceWithFormat(0, 13, 9, 32, SDL_PIXELFORMAT_ARGB8888));
             paint(surface.get());
             return surface;
         }},
        {"ARGB8888 whose rows are longer than its pixels",
         [] {
             // The surface only borrows these pixels, so they are static to outlive the lambda. A
             // row takes 80 bytes but its pixels only 52; code that stepped by 52 would read the
             // second row from the first one's padding.
             static std::uint32_t pixels[9][20];
             SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, 13, 9, 32, 20 * 4,
                                                                   SDL_PIXELFORMAT_ARGB8888));
             paint(surface.get());
             return surface;
         }},
        {"ABGR8888",
         [] {
             SurfacePtr surface(
                 SDL_CreateRGBSurfaceWithFormat(0, 13, 9, 32, SDL_PIXELFORMAT_ABGR8888));
             paint(surface.get());
             return surface;
         }},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfacePtr surface = c.make();
        // Declared before the textures, so they are destroyed while their renderer still exists.
        SoftwareScreen screen(40, 20);
        const auto drawn = [&](SDL_Texture* texture) {
            // Cleared for every drawing, so the second picture is not blended over the first.
            screen.clear(SDL_Color{30, 60, 120, 255});
            const SDL_Rect place{5, 4, surface->w, surface->h};
            SDL_RenderCopy(screen.renderer(), texture, nullptr, &place);
            return screen.snapshot();
        };
        // SDL's own conversion is the reference for both the colours and the blending.
        const TexturePtr sdls =
            adoptTexture(SDL_CreateTextureFromSurface(screen.renderer(), surface.get()));
        const TexturePtr ours = textureFromSurface(screen.renderer(), surface.get());
        ASSERT_NE(ours, nullptr);
        const SurfacePtr expected = drawn(sdls.get());
        const SurfacePtr actual = drawn(ours.get());
        EXPECT_EQ(differingPixels(expected.get(), actual.get()), 0);
    }
}

TEST(TextureFromSurfaceTest, NoneWhenNoTextureCanBeMade) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888));
    SoftwareScreen screen(8, 8);
    const std::int64_t textures = liveTextureCount();
    // Begins after the surface and the screen are made, so only the texture calls below are
    // affected.
    const FailingTextures failing;
    EXPECT_EQ(textureFromSurface(screen.renderer(), surface.get()), nullptr);
    EXPECT_EQ(createTexture(screen.renderer(), SDL_TEXTUREACCESS_TARGET, 4, 4), nullptr);
    // A failed call must leave no half-made texture behind.
    EXPECT_EQ(liveTextureCount(), textures);
}

}  // namespace
}  // namespace meteorkeys::testing
