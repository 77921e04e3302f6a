// Where the 1920 x 1080 layout lands on screens of other sizes.

#include "viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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
    {3840, 2160, 2.0, {0, 0, 3840, 2160}},        {7680, 4320, 4.0, {0, 0, 7680, 4320}},
    {1280, 1024, 2.0 / 3.0, {0, 152, 1280, 720}}, {2560, 1600, 4.0 / 3.0, {0, 80, 2560, 1440}},
    {2560, 1080, 1.0, {320, 0, 1920, 1080}},      {5120, 1440, 4.0 / 3.0, {1280, 0, 2560, 1440}},
    {1080, 1920, 0.5625, {0, 656, 1080, 608}},    {800, 600, 800.0 / 1920.0, {0, 75, 800, 450}},
    {480, 270, 0.25, {0, 0, 480, 270}},
};

bool inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

TEST(ViewportTest, LayoutFitsEachScreenWholeAndCentred) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        EXPECT_DOUBLE_EQ(view.scale, c.scale);
        EXPECT_EQ(describe(view.Area()), describe(c.area));
        EXPECT_EQ(view.HasBars(), c.area.w < c.width || c.area.h < c.height);
        // The layout's first and last pixels land on the area's corners.
        const SDL_Rect first = view.ToScreen(SDL_Rect{0, 0, 1, 1});
        const SDL_Rect last = view.ToScreen(SDL_Rect{ScreenWidth - 1, ScreenHeight - 1, 1, 1});
        EXPECT_EQ(first.x, c.area.x);
        EXPECT_EQ(first.y, c.area.y);
        EXPECT_EQ(last.x + last.w, c.area.x + c.area.w);
        EXPECT_EQ(last.y + last.h, c.area.y + c.area.h);
    }
}

// The layout's pixels all land within the area: its last column and row, a star in its
// bottom-right corner, a burst's square at its edge. A larger shape flush with the far edge has
// its size rounded on its own and may reach one pixel further, onto a bar, never more.
TEST(ViewportTest, EveryShapeWithinTheLayoutLandsWithinTheArea) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        const SDL_Rect area = view.Area();
        EXPECT_TRUE(inside(area, SDL_Rect{0, 0, c.width, c.height})) << describe(area);
        for (const int side : {1, 4, 8, 64, ScreenHeight}) {
            const int reach = side <= 8 ? 0 : 1;
            const SDL_Rect allowed{area.x, area.y, area.w + reach, area.h + reach};
            for (int x = 0; x + side <= ScreenWidth; ++x) {
                const SDL_Rect column = view.ToScreen(SDL_Rect{x, ScreenHeight - side, side, side});
                ASSERT_TRUE(inside(column, allowed)) << describe(column) << " from column " << x;
            }
            for (int y = 0; y + side <= ScreenHeight; ++y) {
                const SDL_Rect row = view.ToScreen(SDL_Rect{ScreenWidth - side, y, side, side});
                ASSERT_TRUE(inside(row, allowed)) << describe(row) << " from row " << y;
            }
        }
    }
}

// One rule at every scale, the layout's own included: an empty or negative size is nothing, and
// far beyond the screen every place is as good as another.
TEST(ViewportTest, OddShapesGetTheSameRuleAtEveryScale) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        for (const SDL_Rect& odd :
             {SDL_Rect{10, 10, 0, 0}, SDL_Rect{300, 200, -5, -8}, SDL_Rect{40, 50, -1, 7}}) {
            const SDL_Rect placed = view.ToScreen(odd);
            EXPECT_TRUE(placed.w == 0 || placed.h == 0)
                << describe(odd) << " became " << describe(placed);
            EXPECT_GE(placed.w, 0);
            EXPECT_GE(placed.h, 0);
        }
        const SDL_Rect far = view.ToScreen(SDL_Rect{INT32_MAX, INT32_MIN, 8, 8});
        EXPECT_GE(far.x, c.width) << "far right stays far right";
        EXPECT_LT(far.y + far.h, 0) << "far up stays far up";
        EXPECT_GE(far.x + far.w, far.x) << "no overflow";
    }
}

// A shape whose place comes out exactly half-way between two pixels goes to the higher one below
// zero too, as it does above: a rock entering from the top keeps its row as it crosses the edge.
// Only the uneven scales have such places; at 1, 2 and 4 times the layout every edge lands on a
// whole pixel.
TEST(ViewportTest, HalfWayPlacesBelowZeroGoUpAtEveryScale) {
    struct HalfWay {
        int width;
        int height;
        SDL_Rect layout;
        int pixel;  // where the shape begins, on both axes
    };
    const HalfWay cases[] = {
        {960, 540, {-1, -1, 64, 64}, 0},     // at -0.5
        {1280, 720, {-2, -2, 64, 64}, -1},   // at -1.5
        {1280, 720, {-2, -2, 1, 1}, -1},     // a star, at -1.5
        {1366, 768, {-2, -2, 4, 4}, -1},     // the big star, at -1.5
        {2560, 1440, {-2, -2, 64, 64}, -2},  // a rock, at -2.5
        {2560, 1440, {-1, -1, 8, 8}, -1},    // a burst's square, at -1.5
        {5120, 2880, {-1, -1, 8, 8}, -2},    // at -2.5
        {5120, 2880, {-2, -2, 64, 64}, -5},  // at -5.5
    };
    for (const HalfWay& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << describe(c.layout) << " on " << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        const SDL_Rect placed = view.ToScreen(c.layout);
        EXPECT_EQ(placed.x, view.offsetX + c.pixel);
        EXPECT_EQ(placed.y, view.offsetY + c.pixel);
    }
}

TEST(ViewportTest, FullHdScreenIsTheIdentity) {
    const Viewport view = ViewportFor(ScreenWidth, ScreenHeight);
    EXPECT_FALSE(view.HasBars());
    EXPECT_EQ(view, Viewport{}) << "the layout's own screen is the viewport before any screen";
    for (const SDL_Rect& r : {SDL_Rect{172, 9, 44, 27}, SDL_Rect{-63, -10, 64, 64},
                              SDL_Rect{1919, 1079, 1, 1}, SDL_Rect{-1000000, 2000000, 3, 5}}) {
        EXPECT_EQ(describe(view.ToScreen(r)), describe(r));
        const SDL_Point corner = view.ToScreen(SDL_Point{r.x, r.y});
        EXPECT_EQ(corner.x, r.x);
        EXPECT_EQ(corner.y, r.y);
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
    }
}

// A shape's pixel column and width follow from its layout column and width whatever its row and
// height, and the other way round; its size in pixels follows from its layout size wherever it
// stands. Work done for one column or row of squares holds for all the squares in it.
TEST(ViewportTest, EachAxisIsPlacedOnItsOwn) {
    struct Span {
        int start;
        int length;
    };
    const Span spans[] = {{-70, 8},  {-1, 1},   {0, 3},       {517, 8}, {731, 64}, {1079, 1},
                          {1916, 4}, {1919, 8}, {2000000, 5}, {-3, 0},  {400, -6}, {1500, 1080}};
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        for (const Span& column : spans) {
            const SDL_Rect alone = view.ToScreen(SDL_Rect{column.start, 0, column.length, 1});
            for (const Span& row : spans) {
                const SDL_Rect both =
                    view.ToScreen(SDL_Rect{column.start, row.start, column.length, row.length});
                const SDL_Rect rowAlone = view.ToScreen(SDL_Rect{0, row.start, 1, row.length});
                ASSERT_EQ(both.x, alone.x) << "column " << column.start << " on row " << row.start;
                ASSERT_EQ(both.w, alone.w) << "column " << column.start << " on row " << row.start;
                ASSERT_EQ(both.y, rowAlone.y)
                    << "row " << row.start << " in column " << column.start;
                ASSERT_EQ(both.h, rowAlone.h)
                    << "row " << row.start << " in column " << column.start;
                ASSERT_EQ(both.w, view.Length(column.length)) << "at column " << column.start;
                ASSERT_EQ(both.h, view.Length(row.length)) << "at row " << row.start;
            }
        }
    }
}

// A shape lies where its layout place is: its centre within half a pixel of the layout's
// centre, so that shapes of every size stay centred on one another. A point, the corner of the
// layout's pixel there, is within a pixel of where the layout puts it.
TEST(ViewportTest, ShapesAreCentredWhereTheLayoutPutsThem) {
    for (const ScreenCase& c : screens) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Viewport view = ViewportFor(c.width, c.height);
        for (int x = -70; x <= ScreenWidth + 5; x += 7) {
            const int y = x / 2;
            for (const int side : {1, 3, 8, 64}) {
                const SDL_Rect r = view.ToScreen(SDL_Rect{x, y, side, side});
                ASSERT_LE(std::abs(r.x + r.w / 2.0 - (c.area.x + (x + side / 2.0) * c.scale)), 0.5)
                    << "a " << side << "-pixel square at column " << x;
                ASSERT_LE(std::abs(r.y + r.h / 2.0 - (c.area.y + (y + side / 2.0) * c.scale)), 0.5)
                    << "a " << side << "-pixel square at row " << y;
            }
            const SDL_Point p = view.ToScreen(SDL_Point{x, y});
            ASSERT_LT(std::abs(p.x - (c.area.x + x * c.scale)), 1.0) << "column " << x;
            ASSERT_LT(std::abs(p.y - (c.area.y + y * c.scale)), 1.0) << "row " << y;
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

TEST(ViewportTest, NoScreenSizeGivesTheLayoutsOwn) {
    EXPECT_EQ(ViewportFor(0, 0), Viewport{});
    EXPECT_EQ(ViewportFor(-5, 1080), Viewport{});
}

}  // namespace
}  // namespace meteorkeys::testing
