// Only the pixels that carry ink are drawn, each once, and pictures from a few textures drawn in
// few calls leave the screen as copying them one by one in the order given does.

#include "sprites.h"

#include <functional>
#include <string>
#include <vector>

#include "session.h"
#include "state.h"
#include "support.h"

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
    std::size_t mostBoxes;   // what a good cut needs at the most
    double mostBlankPerInk;  // blank pixels in the boxes per inked pixel, at the most
};

// Every pixel with ink lies in exactly one box, no box reaches outside the surface, and the
// boxes blend few pixels that carry none.
TEST(InkedBoxesTest, HoldEveryInkedPixelOnceAndFewBlankOnes) {
    TTF_Init();
    const InkCase cases[] = {
        {"nothing inked", [] { return surfaceWith(40, 30, [](int, int) { return false; }); }, 0,
         0.0},
        // A box costs as much as blending a hundred pixels or more: gaps this wide are worth one.
        {"a pixel in each corner, a height that is no multiple of four",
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
        {"a dotted line: gaps a pixel wide are cheaper blended than cut",
         [] { return surfaceWith(60, 8, [](int x, int) { return x % 2 == 0; }); }, 2, 1.0},
        {"a ring: the hole in the middle left out",
         [] {
             return surfaceWith(256, 256, [](int x, int y) {
                 const int d = (x - 128) * (x - 128) + (y - 128) * (y - 128);
                 return d < 120 * 120 && d >= 80 * 80;
             });
         },
         48, 0.6},
        {"the menu's title",
         [] {
             TTF_Font* font = TTF_OpenFont(fontPath, 128);
             const SurfacePtr text(
                 TTF_RenderUTF8_Blended(font, "Meteorkeys", {255, 255, 255, 255}));
             TTF_CloseFont(font);
             // sdl2-compat frees the pixels SDL_ttf allocates for a surface only once the
             // surface has been through SDL, as the game's always go on to a texture; a copy
             // SDL makes is freed either way.
             return SurfacePtr(
                 text ? SDL_ConvertSurfaceFormat(text.get(), SDL_PIXELFORMAT_ARGB8888, 0)
                      : nullptr);
         },
         // Fewer boxes with more blank pixels in them than a cut at any cost would leave: each
         // box costs what blending a hundred pixels or more does.
         50, 0.75},
    };
    for (const InkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfacePtr surface = c.make();
        ASSERT_NE(surface, nullptr);
        std::vector<SDL_Rect> boxes{SDL_Rect{1, 2, 3, 4}};  // what a last label left behind
        inkedBoxes(surface.get(), boxes);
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

TEST(InkedBoxesTest, PixelsWithoutAlphaAreOneBoxOfTheWhole) {
    const SurfacePtr opaque(SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 24, SDL_PIXELFORMAT_RGB24));
    std::vector<SDL_Rect> boxes;
    inkedBoxes(opaque.get(), boxes);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(describe(boxes[0]), describe(SDL_Rect{0, 0, 30, 20}));
}

// Two pictures that tell their order apart wherever they overlap: one half transparent, the
// other opaque, each with a pattern of its own.
class SpriteBatchTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        glass = pattern(SDL_BLENDMODE_BLEND, 0x80U, 7, 3);
        tile = pattern(SDL_BLENDMODE_NONE, 0xFFU, 2, 11);
    }
    void TearDown() override {
        glass.reset();
        tile.reset();
        GameTest::TearDown();
    }

    static TexturePtr pattern(SDL_BlendMode mode, std::uint32_t alpha, int a, int b) {
        const SurfacePtr surface(
            SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888));
        for (int y = 0; y < 30; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(
                static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < 40; ++x) {
                row[x] = (alpha << 24U) | (static_cast<std::uint32_t>(x * a * 5 % 256) << 16U) |
                         (static_cast<std::uint32_t>(y * b * 7 % 256) << 8U) |
                         static_cast<std::uint32_t>((x + y) * 9 % 256);
            }
        }
        TexturePtr texture =
            adoptTexture(SDL_CreateTextureFromSurface(applicationRenderer, surface.get()));
        SDL_SetTextureBlendMode(texture.get(), mode);
        return texture;
    }

    TexturePtr glass;
    TexturePtr tile;
};

struct Placed {
    bool glass;
    SDL_Point corner;
};

struct BatchCase {
    const char* name;
    std::vector<Placed> pictures;
    std::size_t calls;
};

TEST_F(SpriteBatchTest, LeavesThePictureOfCopiesInTurnInAsFewCallsAsTheOverlapsAllow) {
    const SDL_Rect part{5, 4, 30, 20};
    const BatchCase cases[] = {
        {"apart, the textures taking turns",
         {{true, {0, 0}}, {false, {100, 0}}, {true, {200, 0}}, {false, {300, 0}}},
         2},
        {"one texture over itself", {{true, {0, 0}}, {true, {10, 5}}, {true, {20, 10}}}, 1},
        {"the second texture over the first", {{true, {0, 0}}, {false, {10, 5}}}, 2},
        {"a chain, each over the one before",
         {{true, {0, 0}}, {false, {20, 0}}, {true, {40, 0}}, {false, {60, 0}}},
         4},
        {"over an earlier picture of its own texture, past one of the other",
         {{true, {0, 0}}, {false, {100, 0}}, {true, {15, 10}}},
         2},
        {"touching edges only", {{true, {0, 0}}, {false, {30, 0}}, {true, {60, 0}}}, 2},
        {"over a picture two calls back",
         {{true, {0, 0}}, {false, {100, 0}}, {true, {110, 50}}, {false, {5, 5}}},
         2},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto textureOf = [this](const Placed& p) {
            return p.glass ? glass.get() : tile.get();
        };
        screen().clear(SDL_Color{30, 60, 90, 255});
        SpriteBatch batch;
        for (const Placed& p : c.pictures) {
            batch.Add(textureOf(p), part, nullptr, SDL_Point{100 + p.corner.x, 100 + p.corner.y});
        }
        EXPECT_EQ(batch.Flush(applicationRenderer), c.calls);
        const SurfacePtr batched = screen().snapshot();
        screen().clear(SDL_Color{30, 60, 90, 255});
        for (const Placed& p : c.pictures) {
            const SDL_Rect onScreen{100 + p.corner.x, 100 + p.corner.y, part.w, part.h};
            SDL_RenderCopy(applicationRenderer, textureOf(p), &part, &onScreen);
        }
        const SurfacePtr inTurn = screen().snapshot();
        EXPECT_EQ(differingPixels(batched.get(), inTurn.get()), 0);
        EXPECT_EQ(batch.Flush(applicationRenderer), 0U) << "the batch empties";
    }
}

// Boxes of a picture go where the picture's pixels would, and a scaled picture fills its place.
TEST_F(SpriteBatchTest, InkedBoxesAndScaledPicturesLandWhereWholeCopiesDo) {
    const SDL_Rect whole{0, 0, 40, 30};
    const std::vector<SDL_Rect> boxes{{0, 0, 40, 3}, {7, 9, 12, 5}, {30, 25, 10, 5}};
    screen().clear(SDL_Color{30, 60, 90, 255});
    SpriteBatch batch;
    batch.Add(glass.get(), whole, &boxes, SDL_Point{300, 200});
    batch.AddScaled(tile.get(), SDL_Rect{10, 10, 20, 10}, SDL_Rect{500, 200, 60, 30});
    batch.Flush(applicationRenderer);
    const SurfacePtr batched = screen().snapshot();
    screen().clear(SDL_Color{30, 60, 90, 255});
    for (const SDL_Rect& box : boxes) {
        const SDL_Rect onScreen{300 + box.x, 200 + box.y, box.w, box.h};
        SDL_RenderCopy(applicationRenderer, glass.get(), &box, &onScreen);
    }
    const SDL_Rect from{10, 10, 20, 10};
    const SDL_Rect to{500, 200, 60, 30};
    SDL_RenderCopy(applicationRenderer, tile.get(), &from, &to);
    const SurfacePtr copied = screen().snapshot();
    EXPECT_EQ(differingPixels(batched.get(), copied.get()), 0);
}

}  // namespace
}  // namespace meteorkeys::testing
