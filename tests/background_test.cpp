/*
 * Checks how stars are made, moved and drawn, alone and as a layer. Tests of movement call Update
 * with chosen positions and velocities and compare the float coordinates; tests of drawing call
 * Draw and read the pixels back from the software screen. The random engine is shared state: a
 * test either seeds it twice to replay the same draws, or copies it first and counts the draws
 * made since. Rows 0 to 1080 count as inside for a star, although the last visible row is 1079,
 * and many of the cases sit on that difference.
 */
#include "background.h"

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "random.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

constexpr SDL_Color white{255, 255, 255, 255};
constexpr SDL_Color black{0, 0, 0, 255};

using StarfieldTest = GameTest;

// Builds a star without touching the random engine, so tests that count draws can use it. The
// rectangle's corner is left at 0, 0, since Draw sets it from x and y.
Star starAt(float x, float y, float velocity = 0.2f, std::int32_t size = 1) {
    Star star;
    star.rectangle = SDL_Rect{0, 0, size, size};
    star.x = x;
    star.y = y;
    star.velocity = velocity;
    return star;
}

TEST_F(StarfieldTest, NewStarDrawsItsColumnBeforeItsRow) {
    seedRandom(7);
    // Two separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in either order.
    const auto column = static_cast<float>(random(ScreenWidth));
    const auto row = static_cast<float>(random(ScreenHeight));

    // The same seed again makes NewStar receive the two numbers just drawn, so a swapped order
    // would show.
    seedRandom(7);
    const Star star = NewStar(4, 3, 0.4f);
    EXPECT_EQ(star.x, column);
    EXPECT_EQ(star.y, row);
    EXPECT_EQ(star.velocity, 0.4f);
    EXPECT_EQ(star.rectangle.x, 0);
    EXPECT_EQ(star.rectangle.y, 0);
    EXPECT_EQ(star.rectangle.w, 4);
    EXPECT_EQ(star.rectangle.h, 3);
}

TEST_F(StarfieldTest, NewLayerHoldsItsStarsInCreationOrder) {
    seedRandom(11);
    std::vector<Star> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back(NewStar(1, 1, 0.3f));
    }
    // Replaying the seed makes the layer's stars comparable one by one with the five made above;
    // an extra draw in between would shift every later star.
    seedRandom(11);
    const Background layer = NewBackground(5, 1, 1, 0.3f);
    ASSERT_EQ(layer.stars.size(), 5u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layer.stars[i].x, expected[i].x) << "star " << i;
        EXPECT_EQ(layer.stars[i].y, expected[i].y) << "star " << i;
        EXPECT_EQ(layer.stars[i].velocity, 0.3f) << "star " << i;
    }
}

// New stars, and stars that wrap, may stand in any column and new ones in any row, and in no
// other place: 40000 draws miss one end of 1920 columns with odds of about e^-20.
TEST_F(StarfieldTest, StarsTakeEveryColumnAndRowOfTheScreenAndNoOther) {
    const Background layer = NewBackground(40000, 1, 1, 0.2f);
    std::set<float> columns, rows;
    for (const Star& star : layer.stars) {
        columns.insert(star.x);
        rows.insert(star.y);
    }
    EXPECT_EQ(*columns.begin(), 0.0f);
    EXPECT_EQ(*columns.rbegin(), 1919.0f);
    EXPECT_EQ(columns.size(), 1920u) << "whole pixels only";
    EXPECT_EQ(*rows.begin(), 0.0f);
    EXPECT_EQ(*rows.rbegin(), 1079.0f);
    EXPECT_EQ(rows.size(), 1080u);

    std::set<float> wrapped;
    Star star = starAt(5.0f, 1080.0f, 1.0f);
    for (int wrap = 0; wrap < 40000; ++wrap) {
        // Each wrap leaves the star at -1, so it is put back on row 1080, from which a step of 1
        // passes the bottom and wraps again.
        star.y = 1080.0f;
        star.Update(1.0f);
        ASSERT_EQ(star.y, -1.0f);
        wrapped.insert(star.x);
    }
    EXPECT_EQ(*wrapped.begin(), 0.0f);
    EXPECT_EQ(*wrapped.rbegin(), 1919.0f);
    EXPECT_EQ(wrapped.size(), 1920u);
}

// One step of a star: it falls by velocity times deltaTime from y, and wraps only if the result is
// greater than 1080.
struct WrapCase {
    const char* name;
    float y;
    float velocity;
    float deltaTime;
    bool wraps;
    float yAfter;  // when it does not wrap
};

class StarWrapTest : public GameTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(StarWrapTest, OnlyPassingTheBottomRowWrapsToJustAboveTheTop) {
    const WrapCase& c = GetParam();
    // A fraction no draw can give: a wrapped star shows its new column by losing it.
    Star star = starAt(5.5f, c.y, c.velocity);
    // A copy of the engine, not a reference, so that it keeps the state from before the update.
    const std::mt19937_64 before = randomEngine();

    star.Update(c.deltaTime);

    if (c.wraps) {
        // The overshoot is dropped: however far below the bottom the star landed, it restarts at
        // exactly -1.
        EXPECT_EQ(star.y, -1.0f);
        EXPECT_EQ(star.x, std::floor(star.x)) << "a wrapped star takes a new random column";
        EXPECT_GE(star.x, 0.0f);
        EXPECT_LE(star.x, 1919.0f);
        EXPECT_EQ(drawsSince(before), 1) << "a wrap draws one random column";
    } else {
        EXPECT_EQ(star.y, c.yAfter);
        EXPECT_EQ(star.x, 5.5f) << "a star keeps its column between wraps";
        EXPECT_EQ(drawsSince(before), 0) << "a star that does not wrap draws no random number";
    }
}

// The first two cases stand on either side of the limit: 1079 + 0.5 * 2 = 1080 stays, 1079 + 0.5 *
// 3 = 1080.5 wraps. In the case of many screens, 1000 + 0.2 * 21700 = 5340 lies almost five
// screens down and still makes one wrap with one draw.
INSTANTIATE_TEST_SUITE_P(
    Wraps, StarWrapTest,
    ::testing::Values(
        WrapCase{"ReachesExactlyTheBottomRow", 1079.0f, 0.5f, 2.0f, false, 1080.0f},
        WrapCase{"JustPastTheBottomRow", 1079.0f, 0.5f, 3.0f, true, 0.0f},
        WrapCase{"SittingOnTheBottomRowWithoutTime", 1080.0f, 0.4f, 0.0f, false, 1080.0f},
        WrapCase{"SittingAboveTheTopWithoutTime", -1.0f, 0.4f, 0.0f, false, -1.0f},
        WrapCase{"LongFrameOvershootsFarBelow", 10.0f, 0.4f, 100000.0f, true, 0.0f},
        WrapCase{"LongFrameOvershootsByManyScreens", 1000.0f, 0.2f, 21700.0f, true, 0.0f},
        WrapCase{"OrdinaryFrame", 500.0f, 0.2f, 16.0f, false, 503.2f}),
    [](const ::testing::TestParamInfo<WrapCase>& wrapCase) {
        // This becomes part of the test's name, where GoogleTest takes only letters, digits and
        // underscores.
        return std::string(wrapCase.param.name);
    });

TEST_F(StarfieldTest, StarOnTheBottomRowIsDrawnBelowTheScreenThenWraps) {
    // Halves are exact in a float, so 1079.5 + 0.5 gives 1080 with no rounding and the comparison
    // below can be exact.
    Star star = starAt(300.0f, 1079.5f, 0.5f);
    star.Update(1.0f);
    ASSERT_EQ(star.y, 1080.0f);
    // A corner Draw would not produce here, so that the values read afterwards must have been
    // written by it.
    star.rectangle = SDL_Rect{-7, -7, 1, 1};

    star.Draw(screen().renderer());
    EXPECT_EQ(star.rectangle.x, 300);
    EXPECT_EQ(star.rectangle.y, 1080) << "the bottom row is inside the bounds, drawn at row 1080";
    EXPECT_EQ(screen().litBounds().w, 0) << "row 1080 lies just below the visible screen";

    star.Update(1.0f);
    EXPECT_EQ(star.y, -1.0f);
}

// Between -1 and 0 a plain truncation would give row 0, so -0.6 would light a pixel too early. The
// star has to be rejected by its float position, before it is turned into a row.
TEST_F(StarfieldTest, WrappedStarStaysHiddenUntilItReachesRowZero) {
    Star star = starAt(300.0f, 1080.0f, 0.4f);
    star.Update(1.0f);  // 1080.4: wraps
    ASSERT_EQ(star.y, -1.0f);
    // The wrap drew a new column, so the expected one is read from the star and no longer 300.
    const float column = star.x;

    star.Draw(screen().renderer());
    star.Update(1.0f);  // -0.6
    star.Draw(screen().renderer());
    EXPECT_EQ(screen().litBounds().w, 0) << "a star above row 0 is not drawn";

    star.Update(2.0f);  // 0.2
    star.Draw(screen().renderer());
    const SDL_Rect lit = screen().litBounds();
    EXPECT_EQ(lit.x, static_cast<int>(column));
    EXPECT_EQ(lit.y, 0) << "re-entering star drawn at its row truncated";
    EXPECT_EQ(lit.w * lit.h, 1);
}

struct BoundsCase {
    float x;
    float y;
    bool drawn;
    int row;  // truncated y when drawn
};

// GoogleTest finds this by the argument's type and uses it to describe the case in its messages.
void PrintTo(const BoundsCase& c, std::ostream* out) {
    *out << "star at (" << c.x << ", " << c.y << ")";
}

class StarBoundsTest : public GameTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(StarBoundsTest, DrawnOnlyInsideTheScreenBoundsInclusive) {
    const BoundsCase& c = GetParam();
    Star star = starAt(c.x, c.y);
    // The -7 marks the rectangle as untouched: it tells a star that was skipped from one drawn
    // outside the visible screen, as both light no pixel.
    star.rectangle = SDL_Rect{-7, -7, 1, 1};
    // Whatever colour was left behind, a star is white.
    SDL_SetRenderDrawColor(screen().renderer(), 255, 0, 0, 255);

    star.Draw(screen().renderer());

    const SDL_Rect lit = screen().litBounds();
    if (!c.drawn) {
        EXPECT_EQ(star.rectangle.x, -7) << "an undrawn star keeps its old rectangle";
        EXPECT_EQ(star.rectangle.y, -7);
        EXPECT_EQ(lit.w, 0) << "nothing drawn";
        return;
    }
    EXPECT_EQ(star.rectangle.x, static_cast<int>(c.x));
    EXPECT_EQ(star.rectangle.y, c.row);
    EXPECT_EQ(star.rectangle.w, 1);
    EXPECT_EQ(star.rectangle.h, 1);
    // The bounds include column 1920 and row 1080, one past the last visible ones, so a star there
    // gets its rectangle set but lights nothing.
    const bool visible = c.x < ScreenWidth && c.row < ScreenHeight;
    if (visible) {
        EXPECT_EQ(screen().pixel(static_cast<int>(c.x), c.row), white);
        EXPECT_EQ(lit.w * lit.h, 1) << "exactly one pixel lit";
    } else {
        EXPECT_EQ(lit.w, 0) << "drawn just outside the visible screen";
    }
}

// The fractions near the limits show that the position is tested before truncation: -0.001 would
// become row 0 and 1080.25 row 1080, yet neither is drawn. Inside, the row is cut and not rounded,
// so 539.7 is drawn at 539.
INSTANTIATE_TEST_SUITE_P(
    Bounds, StarBoundsTest,
    ::testing::Values(BoundsCase{0.0f, 0.0f, true, 0}, BoundsCase{1919.0f, 1079.0f, true, 1079},
                      BoundsCase{1920.0f, 500.0f, true, 500},
                      BoundsCase{700.0f, 1080.0f, true, 1080}, BoundsCase{700.0f, 0.99f, true, 0},
                      BoundsCase{700.0f, 539.7f, true, 539}, BoundsCase{-1.0f, 500.0f, false, 0},
                      BoundsCase{1921.0f, 500.0f, false, 0}, BoundsCase{700.0f, -1.0f, false, 0},
                      BoundsCase{700.0f, -0.5f, false, 0}, BoundsCase{700.0f, -0.001f, false, 0},
                      BoundsCase{700.0f, 1080.25f, false, 0}));

TEST_F(StarfieldTest, BigStarIsAWhiteSquareOfItsOwnSize) {
    Star star = starAt(100.0f, 200.7f, 0.4f, 4);
    star.Draw(screen().renderer());
    EXPECT_EQ(screen().countPixels(SDL_Rect{100, 200, 4, 4}, white), 16);
    const SDL_Rect lit = screen().litBounds();
    EXPECT_EQ(lit.x, 100);
    EXPECT_EQ(lit.y, 200);
    EXPECT_EQ(lit.w, 4);
    EXPECT_EQ(lit.h, 4);
}

// Of the columns 1918 to 1921 and the rows 1078 to 1081 only the first two of each are on the
// screen, which leaves 2 x 2 = 4 pixels.
TEST_F(StarfieldTest, BigStarOnTheRightEdgeIsCutByTheScreen) {
    Star star = starAt(1918.0f, 1078.0f, 0.4f, 4);
    star.Draw(screen().renderer());
    EXPECT_EQ(screen().countPixels(SDL_Rect{1916, 1076, 4, 4}, white), 4);
}

TEST_F(StarfieldTest, EveryStarOfALayerIsDrawnWhereItStands) {
    Background layer = NewBackground(100, 1, 1, 0.2f);
    // Stars start on whole rows and fall 0.2 * 16 = 3.2, so none stops on row 1080, where there
    // would be no pixel to read below.
    layer.Update(16.0f);
    layer.Draw(screen().renderer());

    // Two stars may stand on the same pixel, so places are counted, not stars.
    std::set<std::pair<int, int>> places;
    for (const Star& star : layer.stars) {
        // A star that has just wrapped is at -1 and is not drawn.
        if (star.y < 0.0f) {
            continue;
        }
        places.emplace(static_cast<int>(star.x), static_cast<int>(star.y));
        EXPECT_EQ(screen().pixel(static_cast<int>(star.x), static_cast<int>(star.y)), white)
            << "star at (" << star.x << ", " << star.y << ")";
    }
    // Guards against a layer so empty or crowded together that the count below would prove little.
    EXPECT_GT(places.size(), 90u);
    EXPECT_EQ(screen().countPixels(SDL_Rect{0, 0, ScreenWidth, ScreenHeight}, white),
              static_cast<int>(places.size()))
        << "one white pixel for each place a star stands, and nothing else";
}

TEST_F(StarfieldTest, StarsFallStraightDownUntilTheyWrap) {
    Background layer = NewBackground(100, 1, 1, 0.3f);
    const std::vector<Star> start = layer.stars;
    for (int frame = 0; frame < 20; ++frame) {
        layer.Update(16.0f);
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        const Star& star = layer.stars[i];
        // Twenty frames of 0.3 * 16 = 4.8 make 96 rows.
        const float fallen = start[i].y + 0.3f * 16.0f * 20.0f;
        // Ends between 1079 and 1081 are not checked: twenty float additions may land just above
        // or just below 1080, and so wrap or not.
        if (fallen < 1079.0f) {
            EXPECT_EQ(star.x, start[i].x) << "star " << i << " moved sideways";
            EXPECT_NEAR(star.y, fallen, 0.01f) << "star " << i;
        } else if (fallen > 1081.0f) {
            // A star that wrapped in the first frame has nineteen left, and -1 + 19 * 4.8 = 90.2
            // stays below 96.
            EXPECT_LT(star.y, 96.0f) << "star " << i << " should have wrapped to the top";
        }
    }
}

TEST_F(StarfieldTest, ZeroLengthFrameMovesNothingAndDrawsNoRandomNumber) {
    Background layer = NewBackground(100, 1, 1, 0.2f);
    // One star is put on the limit itself, where a comparison that included 1080 would wrap it and
    // draw a number.
    layer.stars[0].y = 1080.0f;
    const std::vector<Star> start = layer.stars;
    const std::mt19937_64 before = randomEngine();

    layer.Update(0.0f);

    EXPECT_EQ(drawsSince(before), 0);
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_EQ(layer.stars[i].x, start[i].x);
        EXPECT_EQ(layer.stars[i].y, start[i].y);
    }
}

TEST_F(StarfieldTest, EmptyLayerUpdatesAndDrawsNothing) {
    Background layer = NewBackground(0, 4, 4, 0.4f);
    EXPECT_TRUE(layer.stars.empty());
    const std::mt19937_64 before = randomEngine();
    // A step this long would wrap any star, so the unchanged engine shows that there was none.
    layer.Update(100000.0f);
    layer.Draw(screen().renderer());
    EXPECT_EQ(drawsSince(before), 0);
    EXPECT_EQ(screen().litBounds().w, 0);
    EXPECT_EQ(screen().pixel(0, 0), black);
}

// A layer's stars go out together, so a star left alone in its layer, as the big star always
// is, must still be drawn, whatever its size.
TEST_F(StarfieldTest, StarAloneInItsLayerIsDrawn) {
    for (const std::int32_t size : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << "star of " << size << " x " << size);
        // Without this the star of the first round would still be lit in the second.
        screen().clear();
        Background layer = NewBackground(1, size, size, 0.4f);
        // The random place is replaced by one well inside the screen, so that no edge cuts the
        // bigger star and its whole square can be counted.
        layer.stars[0].x = 300.0f;
        layer.stars[0].y = 400.0f;
        layer.Draw(screen().renderer());
        EXPECT_EQ(screen().countPixels(SDL_Rect{300, 400, size, size}, white), size * size);
        const SDL_Rect lit = screen().litBounds();
        EXPECT_EQ(lit.w * lit.h, size * size) << "nothing but the star";
    }
}

}  // namespace
}  // namespace meteorkeys::testing
