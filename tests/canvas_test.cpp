// What the drawing layer keeps: the boxes of a text's pixels that carry ink, each once; an
// image's pixels as its file has them; the picture of a burst as long as the burst shows; and
// nothing of a renderer once the renderer has gone. (How every request reaches the screen is
// held against plain SDL calls in tests/gl, on the accelerated renderer, and in
// render_equivalence_test.cpp on the software one.)

#include "canvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "game_in_play.h"
#include "hud.h"
#include "menu.h"
#include "particles.h"
#include "player.h"
#include "session.h"
#include "support.h"
#include "typing.h"

namespace meteorkeys::testing {
namespace {

// A surface of 32-bit pixels with alpha, fully transparent but where `ink` says.
SurfacePtr surfaceWith(int width, int height, const std::function<bool(int, int)>& ink) {
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            row[x] = ink(x, y) ? 0x80FFFFFFU : 0x00FFFFFFU;
        }
    }
    return surface;
}

struct InkCase {
    const char* name;
    std::function<SurfacePtr()> make;
    std::size_t mostBoxes;   // what the cut may take at the most
    double mostBlankPerInk;  // blank pixels in the boxes per inked pixel, at the most
};

// Every pixel with ink lies in exactly one box, no box reaches outside the surface, and the
// boxes hold few pixels that carry none.
TEST(InkedBoxesTest, HoldEveryInkedPixelOnceAndFewBlankOnes) {
    const InkCase cases[] = {
        {"nothing inked", [] { return surfaceWith(40, 30, [](int, int) { return false; }); }, 0,
         0.0},
        {"a pixel in each corner, a height that is no whole number of bands",
         [] {
             return surfaceWith(
                 400, 37, [](int x, int y) { return (x == 0 || x == 399) && (y == 0 || y == 36); });
         },
         4, 0.0},
        {"two strokes far apart on the same rows",
         [] {
             return surfaceWith(300, 20, [](int x, int y) {
                 return y >= 3 && y < 17 && (x < 6 || (x >= 290 && x < 296));
             });
         },
         4, 0.0},
        {"a dotted line: gaps a pixel wide are cheaper copied than cut",
         [] { return surfaceWith(60, 8, [](int x, int) { return x % 2 == 0; }); }, 1, 1.0},
        {"a ring: the hole in the middle left out",
         [] {
             return surfaceWith(256, 256, [](int x, int y) {
                 const int d = (x - 128) * (x - 128) + (y - 128) * (y - 128);
                 return d < 120 * 120 && d >= 80 * 80;
             });
         },
         48, 0.6},
        {"the menu's title at twice its size",
         [] {
             TTF_Font* font = TTF_OpenFont(fontPath, 256);
             const SurfacePtr text(
                 TTF_RenderUTF8_Blended(font, "Meteorkeys", {255, 255, 255, 255}));
             TTF_CloseFont(font);
             // sdl2-compat before 2.32.64 frees the pixels SDL_ttf allocates for a surface only
             // once the surface has been through SDL; a copy SDL makes is freed either way.
             return SurfacePtr(
                 text ? SDL_ConvertSurfaceFormat(text.get(), SDL_PIXELFORMAT_ARGB8888, 0)
                      : nullptr);
         },
         160, 0.35},
    };
    for (const InkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfacePtr surface = c.make();
        ASSERT_NE(surface, nullptr);
        const std::vector<SDL_Rect> boxes = inkedBoxes(surface.get());
        std::vector<int> covered(static_cast<std::size_t>(surface->w) * surface->h, 0);
        for (const SDL_Rect& box : boxes) {
            ASSERT_TRUE(box.x >= 0 && box.y >= 0 && box.w > 0 && box.h > 0 &&
                        box.x + box.w <= surface->w && box.y + box.h <= surface->h)
                << describe(box);
            for (int y = box.y; y < box.y + box.h; ++y) {
                for (int x = box.x; x < box.x + box.w; ++x) {
                    covered[static_cast<std::size_t>(y) * surface->w + x] += 1;
                }
            }
        }
        int inked = 0;
        int blank = 0;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                const int times = covered[static_cast<std::size_t>(y) * surface->w + x];
                ASSERT_LE(times, 1) << "(" << x << ", " << y << ") is in two boxes";
                if ((row[x] >> 24U) != 0) {
                    ASSERT_EQ(times, 1) << "inked (" << x << ", " << y << ") is in no box";
                    ++inked;
                } else {
                    blank += times;
                }
            }
        }
        EXPECT_LE(boxes.size(), c.mostBoxes);
        EXPECT_LE(blank, c.mostBlankPerInk * inked) << boxes.size() << " boxes";
    }
}

// An image is cut into the largest rectangle of it that is opaque, copied unblended, and boxes
// of the rest that carry any alpha, blended: every pixel with any alpha lies in one of them and
// no pixel in two, and the rectangle holds no pixel that is not opaque.
TEST(CutTest, TheOpaqueMiddleIsOpaqueAndEveryOtherInkedPixelIsBlendedOnce) {
    struct Case {
        const char* name;
        std::function<SurfacePtr()> make;
        double leastOpaqueShare;  // of the pixels with any alpha, copied unblended at the least
    };
    const auto file = [](const char* path) {
        const SurfacePtr loaded(IMG_Load(path));
        return SurfacePtr(
            loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
    };
    const Case cases[] = {
        {"the asteroid", [&] { return file(asteroidTexturePath); }, 0.5},
        {"the ship", [&] { return file(playerTexturePath); }, 0.2},
        {"a disc with a soft edge",
         [] {
             SurfacePtr disc(
                 SDL_CreateRGBSurfaceWithFormat(0, 128, 100, 32, SDL_PIXELFORMAT_ARGB8888));
             for (int y = 0; y < disc->h; ++y) {
                 auto* row = reinterpret_cast<std::uint32_t*>(
                     static_cast<std::uint8_t*>(disc->pixels) + y * disc->pitch);
                 for (int x = 0; x < disc->w; ++x) {
                     const double d = std::hypot(x - 63.5, y - 49.5);
                     const double alpha = std::clamp(45.0 - d, 0.0, 1.0);
                     row[x] = (static_cast<std::uint32_t>(alpha * 255.0) << 24U) | 0x808080U;
                 }
             }
             return disc;
         },
         0.5},
        // Blended boxes bridged across the opaque part, which reaches the right edge.
        {"a soft top and a soft line down the left of an opaque block",
         [] {
             SurfacePtr block(
                 SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888));
             for (int y = 0; y < block->h; ++y) {
                 auto* row = reinterpret_cast<std::uint32_t*>(
                     static_cast<std::uint8_t*>(block->pixels) + y * block->pitch);
                 for (int x = 0; x < block->w; ++x) {
                     row[x] = y < 4 || x == 5 ? 0x80FFFFFFU : x >= 10 ? 0xFFFFFFFFU : 0U;
                 }
             }
             return block;
         },
         0.75},
        {"nothing opaque", [] { return surfaceWith(40, 30, [](int x, int) { return x > 4; }); },
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfacePtr surface = c.make();
        ASSERT_NE(surface, nullptr);
        const Cut cut = cutOf(surface.get());
        std::vector<int> covered(static_cast<std::size_t>(surface->w) * surface->h, 0);
        const auto cover = [&](const SDL_Rect& box) {
            ASSERT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.w <= surface->w &&
                        box.y + box.h <= surface->h)
                << describe(box);
            for (int y = box.y; y < box.y + box.h; ++y) {
                for (int x = box.x; x < box.x + box.w; ++x) {
                    covered[static_cast<std::size_t>(y) * surface->w + x] += 1;
                }
            }
        };
        cover(cut.opaque);
        for (const SDL_Rect& box : cut.blended) {
            cover(box);
        }
        int inked = 0;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                const std::uint32_t alpha = row[x] >> 24U;
                const int times = covered[static_cast<std::size_t>(y) * surface->w + x];
                ASSERT_LE(times, 1) << "(" << x << ", " << y << ") is copied twice";
                ASSERT_TRUE(alpha == 0 || times == 1) << "(" << x << ", " << y << ") is left out";
                const bool inOpaque = x >= cut.opaque.x && x < cut.opaque.x + cut.opaque.w &&
                                      y >= cut.opaque.y && y < cut.opaque.y + cut.opaque.h;
                ASSERT_TRUE(!inOpaque || alpha == 255)
                    << "(" << x << ", " << y << ") of alpha " << alpha << " is copied unblended";
                inked += alpha > 0 ? 1 : 0;
            }
        }
        EXPECT_GE(cut.opaque.w * cut.opaque.h, c.leastOpaqueShare * inked)
            << describe(cut.opaque) << " of " << inked << " pixels with ink";
    }
}

TEST(InkedBoxesTest, PixelsWithoutAlphaAreOneBoxOfTheWhole) {
    const SurfacePtr opaque(SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 24, SDL_PIXELFORMAT_RGB24));
    const std::vector<SDL_Rect> boxes = inkedBoxes(opaque.get());
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(describe(boxes[0]), describe(SDL_Rect{0, 0, 30, 20}));
}

using DrawingLayerTest = GameTest;

// The ship's and the asteroid's files have half-transparent edges, their antialiasing: loaded,
// every pixel with any alpha keeps its colour and alpha, so that at its own size the image is
// the file copied texel for pixel, over black and over white.
TEST_F(DrawingLayerTest, ImagesKeepTheEdgesTheirFilesHave) {
    for (const char* path : {asteroidTexturePath, playerTexturePath}) {
        SCOPED_TRACE(path);
        const SurfacePtr file(IMG_Load(path));
        ASSERT_NE(file, nullptr) << IMG_GetError();
        const SurfacePtr argb(SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        int halfTransparent = 0;
        for (int y = 0; y < argb->h; ++y) {
            for (int x = 0; x < argb->w; ++x) {
                const std::uint32_t alpha =
                    reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch)[x] >>
                    24U;
                halfTransparent += alpha > 0 && alpha < 255 ? 1 : 0;
            }
        }
        ASSERT_GT(halfTransparent, 20) << "an antialiased edge to keep";
        Image image = loadTexture(applicationRenderer, path);
        ASSERT_NE(image, nullptr);
        // The file's pixels as they are, in the format the layer keeps images in.
        const TexturePtr plain =
            adoptTexture(SDL_CreateTextureFromSurface(applicationRenderer, argb.get()));
        const SDL_Rect place{300, 200, argb->w, argb->h};
        for (const SDL_Color ground : {SDL_Color{0, 0, 0, 255}, SDL_Color{255, 255, 255, 255}}) {
            screen().clear(ground);
            Canvas(applicationRenderer).Image(image, place);
            const SurfacePtr drawn = screen().snapshot();
            screen().clear(ground);
            SDL_RenderCopy(applicationRenderer, plain.get(), nullptr, &place);
            const SurfacePtr expected = screen().snapshot();
            EXPECT_EQ(differingPixels(drawn.get(), expected.get()), 0)
                << "over " << (ground.r == 0 ? "black" : "white");
        }
    }
}

// A burst's picture lives while the burst shows: the frame that draws none of it, the first once
// the burst has ended, gives its texture back, with no wave to wait for.
TEST_F(DrawingLayerTest, AnEndedBurstGivesItsPictureBackWithTheFirstFrameThatShowsNoneOfIt) {
    ExplosionParticleEffect burst = NewExplosionParticleEffect(900.0f, 500.0f);
    const Canvas canvas(applicationRenderer);
    const std::int64_t textures = liveTextureCount();
    for (const float delta : {100.0f, 100.0f}) {
        burst.Update(delta);
        burst.Draw(applicationRenderer);
        canvas.Present();
        EXPECT_EQ(liveTextureCount(), textures + 1) << "its picture while it shows";
    }
    burst.Update(50.0f);
    ASSERT_TRUE(burst.IsExpired());
    burst.Draw(applicationRenderer);
    EXPECT_EQ(liveTextureCount(), textures + 1) << "kept until the frame is shown";
    canvas.Present();
    EXPECT_EQ(liveTextureCount(), textures) << "the ended burst's picture is gone";
}

// The renderer replaced in the middle of a game, as when the last monitor goes and comes back:
// every texture the layer made on the old one ends with it, before it, and the next frame on the
// new one is the same picture, every text rasterised again and every image uploaded again.
TEST_F(DrawingLayerTest, AGameGoesOnTheSameOnARendererThatReplacedItsOwn) {
    const std::int64_t textures = liveTextureCount();
    auto first = std::make_unique<SoftwareScreen>();
    applicationRenderer = first->renderer();
    fitToScreen();
    Application application = NewApplication();
    playAGame();
    application.Render();
    const SurfacePtr before = first->snapshot();

    applicationRenderer = nullptr;
    first.reset();
    EXPECT_EQ(liveTextureCount(), textures) << "every texture ended with its renderer";
    SoftwareScreen second;
    applicationRenderer = second.renderer();
    fitToScreen();
    for (const char* frame : {"the first frame on the new renderer", "the next"}) {
        second.clear();
        application.Render();
        const SurfacePtr after = second.snapshot();
        EXPECT_EQ(differingPixels(before.get(), after.get()), 0) << frame;
    }
    resetAllState();
    applicationRenderer = screen().renderer();
}

}  // namespace
}  // namespace meteorkeys::testing
