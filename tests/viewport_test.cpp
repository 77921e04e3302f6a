// Where the 1920 x 1080 layout lands on screens of other sizes.

#include "viewport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

struct ScreenCase {
    int width;
    int height;
    double scale;
    SDL_Rect area;  // the pixels the layout covers
};

// 16:9 screens fill edge to edge (1366 is a hair wider: a column left over); others keep the
// layout's shape between bars.
const ScreenCase screens[] = {
    {1920, 1080, 1.0, {0, 0, 1920, 1080}},        {1366, 768, 768.0 / 1080.0, {0, 0, 1365, 768}},
    {1280, 720, 2.0 / 3.0, {0, 0, 1280, 720}},    {2560, 1440, 4.0 / 3.0, {0, 0, 2560, 1440}},
    {3840, 2160, 2.0, {0, 0, 3840, 2160}},        {1280, 1024, 2.0 / 3.0, {0, 152, 1280, 720}},
    {2560, 1600, 4.0 / 3.0, {0, 80, 2560, 1440}}, {2560, 1080, 1.0, {320, 0, 1920, 1080}},
    {480, 270, 0.25, {0, 0, 480, 270}},
};

TEST(ViewportTest, LayoutFitsEachScreenWholeAndCentred) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        EXPECT_DOUBLE_EQ(view.scale, c.scale);
        EXPECT_EQ(describe(view.Area()), describe(c.area));
        // The layout's corners land on the area's corners.
        const SDL_Point topLeft = view.ToScreen(SDL_Point{0, 0});
        const SDL_Point bottomRight = view.ToScreen(SDL_Point{ScreenWidth, ScreenHeight});
        EXPECT_EQ(topLeft.x, c.area.x);
        EXPECT_EQ(topLeft.y, c.area.y);
        EXPECT_EQ(bottomRight.x, c.area.x + c.area.w);
        EXPECT_EQ(bottomRight.y, c.area.y + c.area.h);
    }
}

TEST(ViewportTest, FullHdScreenIsTheIdentity) {
    const Viewport view = ViewportFor(ScreenWidth, ScreenHeight);
    EXPECT_TRUE(view.IsIdentity());
    for (const SDL_Rect& r : {SDL_Rect{172, 9, 44, 27}, SDL_Rect{-63, -10, 64, 64},
                              SDL_Rect{1919, 1079, 1, 1}, SDL_Rect{5, 5, 0, 0}}) {
        EXPECT_EQ(describe(view.ToScreen(r)), describe(r));
        EXPECT_EQ(describe(view.Around(r, 1)),
                  describe(SDL_Rect{r.x - 1, r.y - 1, r.w + 2, r.h + 2}));
    }
    EXPECT_EQ(view.Length(350), 350);
    EXPECT_EQ(view.PointSize(20), 20);
}

// Every shape keeps at least one pixel each way, and its size wherever it stands: a star
// passing every row of the screen is always the same square.
TEST(ViewportTest, ShapesKeepOneSizeWhereverTheyStandAndNeverVanish) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        for (const int side : {1, 4, 8, 64}) {
            const int expected = std::max(1, static_cast<int>(std::lround(side * c.scale)));
            for (int y = -side; y <= ScreenHeight; ++y) {
                const SDL_Rect square = view.ToScreen(SDL_Rect{731, y, side, side});
                ASSERT_EQ(square.w, expected) << "a " << side << "-pixel square at row " << y;
                ASSERT_EQ(square.h, expected) << "a " << side << "-pixel square at row " << y;
            }
        }
        EXPECT_EQ(view.ToScreen(SDL_Rect{10, 10, 0, 0}).w, 0) << "nothing stays nothing";
    }
}

// Corners go to the nearest pixel, so a shape lies where its layout place is, within half a
// pixel, on the screen's grid.
TEST(ViewportTest, CornersGoToTheNearestPixel) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        for (int x = -70; x <= ScreenWidth + 5; x += 7) {
            const SDL_Point p = view.ToScreen(SDL_Point{x, x / 2});
            ASSERT_LE(std::abs(p.x - (c.area.x + x * c.scale)), 0.5) << "column " << x;
            ASSERT_LE(std::abs(p.y - (c.area.y + x / 2 * c.scale)), 0.5) << "row " << x / 2;
        }
    }
}

// A border of one layout pixel is at least one screen pixel, so a frame grown around its
// background keeps all four sides on a small screen.
TEST(ViewportTest, BordersAroundAShapeKeepEverySide) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        const SDL_Rect inner = view.ToScreen(SDL_Rect{173, 10, 42, 25});
        const SDL_Rect outer = view.Around(inner, 1);
        const int border = std::max(1, static_cast<int>(std::lround(c.scale)));
        EXPECT_EQ(inner.x - outer.x, border);
        EXPECT_EQ(inner.y - outer.y, border);
        EXPECT_EQ(outer.x + outer.w - (inner.x + inner.w), border);
        EXPECT_EQ(outer.y + outer.h - (inner.y + inner.h), border);
    }
}

TEST(ViewportTest, FontsAreRasterisedAtTheLayoutSizeTimesTheScale) {
    EXPECT_EQ(ViewportFor(3840, 2160).PointSize(32), 64);
    EXPECT_EQ(ViewportFor(2560, 1440).PointSize(20), 27);
    EXPECT_EQ(ViewportFor(1366, 768).PointSize(20), 14);
    EXPECT_EQ(ViewportFor(1280, 720).PointSize(128), 85);
    EXPECT_EQ(ViewportFor(64, 36).PointSize(20), 1) << "never below one point";
}

TEST(ViewportTest, NoScreenSizeGivesTheIdentity) {
    EXPECT_TRUE(ViewportFor(0, 0).IsIdentity());
}

}  // namespace
}  // namespace meteorkeys::testing
