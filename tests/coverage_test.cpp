// Squares turned into one picture through their coverage, against painting them one by one.

#include "coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace meteorkeys::testing {
namespace {

constexpr std::array<std::uint32_t, coverageLayers> colours{0xFF0000FFU, 0xFF00FF00U, 0xFFFF0000U};

// Finishing marks the masks, so the masks are given up to it: it cannot be asked of masks that
// are kept, nor of read-only ones.
template <typename Masks>
concept Finishable = requires(Masks&& masks) {
    std::forward<Masks>(masks).Finish();
};
static_assert(Finishable<CoverageMasks&&>);
static_assert(!Finishable<CoverageMasks&>);
static_assert(!Finishable<const CoverageMasks&>);
static_assert(!std::is_copy_constructible_v<CoverageMasks>);

struct Square {
    std::size_t layer;
    SDL_Rect pixels;
};

// Every square painted in turn, layer after layer, each clipped to the box.
std::vector<std::uint32_t> paintedOneByOne(const SDL_Rect& box,
                                           const std::vector<Square>& squares) {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(box.w) * box.h, 0U);
    for (std::size_t layer = 0; layer < coverageLayers; ++layer) {
        for (const Square& square : squares) {
            if (square.layer != layer) {
                continue;
            }
            const SDL_Rect& p = square.pixels;
            for (int y = std::max(p.y, box.y); y < std::min(p.y + p.h, box.y + box.h); ++y) {
                for (int x = std::max(p.x, box.x); x < std::min(p.x + p.w, box.x + box.w); ++x) {
                    picture[static_cast<std::size_t>((y - box.y) * box.w + (x - box.x))] =
                        colours[layer];
                }
            }
        }
    }
    return picture;
}

// The squares marked as the bursts mark them: squares of one height on their top row, the
// narrow ones word by word; squares of mixed heights (`height` 0) row by row.
std::vector<std::uint32_t> composed(const SDL_Rect& box, const std::vector<Square>& squares,
                                    std::int32_t height) {
    std::vector<CoverageWord> storage;
    CoverageMasks masks(storage, box, height);
    for (const Square& square : squares) {
        const SDL_Rect& p = square.pixels;
        if (height > 0 && p.w <= coverageWordBits) {
            masks.MarkSquare(square.layer, p.x, p.y, p.w, CoverageMasks::Run(p.w));
        } else {
            masks.Mark(square.layer, p);
        }
    }
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(box.w) * box.h, 0xDEADBEEFU);
    composeCoverage(std::move(masks).Finish(), box, colours, picture.data());
    return picture;
}

// Squares of one size scattered over and around the box, in every layer, marked in no order.
std::vector<Square> scattered(const SDL_Rect& box, int side, int count) {
    std::vector<Square> squares;
    for (int i = 0; i < count; ++i) {
        const int x = box.x - side + (i * 37) % (box.w + side);
        const int y = box.y - side + (i * 53) % (box.h + side);
        squares.push_back(
            Square{static_cast<std::size_t>((i * 7) % 3), SDL_Rect{x, y, side, side}});
    }
    return squares;
}

struct CoverageCase {
    std::string name;
    SDL_Rect box;
    std::vector<Square> squares;
    std::int32_t height;  // of every square, or 0 for mixed heights
};

TEST(CoverageTest, ComposesWhatPaintingEverySquareInTurnLeaves) {
    const std::vector<CoverageCase> cases = {
        {"one square inside a word", {0, 0, 64, 16}, {{1, {3, 2, 8, 8}}}, 8},
        {"a square across a word's end", {0, 0, 130, 16}, {{0, {60, 4, 8, 8}}}, 8},
        {"a square in the last word of a box a whole number of words wide",
         {0, 0, 128, 16},
         {{2, {120, 0, 8, 8}}, {0, {127, 8, 1, 8}}},
         8},
        {"squares cut by every edge of the box",
         {10, 20, 67, 41},
         {{0, {5, 15, 8, 8}}, {1, {73, 30, 8, 8}}, {2, {40, 57, 8, 8}}, {0, {30, 13, 8, 8}}},
         8},
        {"top layer over middle over bottom, marked top first",
         {0, 0, 70, 30},
         {{2, {10, 10, 8, 8}}, {1, {14, 14, 8, 8}}, {0, {6, 6, 8, 8}}},
         8},
        // A word's run fills it whole at bit 0 and spills one bit at bit 1; one pixel more is
        // marked as a run of words.
        {"a square one word wide at bit 0", {0, 0, 200, 16}, {{0, {0, 3, 64, 8}}}, 8},
        {"a square one word wide at bit 1", {0, 0, 200, 16}, {{1, {1, 3, 64, 8}}}, 8},
        {"a square a word and a pixel wide at bit 0", {0, 0, 200, 16}, {{2, {64, 3, 65, 8}}}, 8},
        {"a square a word and a pixel wide at bit 1", {0, 0, 200, 16}, {{0, {65, 3, 65, 8}}}, 8},
        {"a square wider than a word", {0, 0, 200, 90}, {{1, {20, 5, 80, 80}}}, 80},
        {"squares of different heights",
         {0, 0, 90, 40},
         {{0, {5, 5, 8, 30}}, {1, {7, 9, 20, 3}}, {2, {60, 0, 1, 40}}},
         0},
        {"one-pixel squares", {0, 0, 33, 33}, scattered({0, 0, 33, 33}, 1, 200), 1},
        {"a burst of 8-pixel squares",
         {100, 50, 122, 122},
         scattered({100, 50, 122, 122}, 8, 600),
         8},
        {"a burst of 3-pixel squares", {0, 0, 45, 45}, scattered({0, 0, 45, 45}, 3, 300), 3},
        {"a burst of 33-pixel squares", {0, 0, 490, 490}, scattered({0, 0, 490, 490}, 33, 400), 33},
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(composed(c.box, c.squares, c.height), paintedOneByOne(c.box, c.squares));
    }
}

// What the types cannot say is asserted where the checks are compiled in: a square marked on its
// top row alone needs a height to be extended to, and a second Finish would extend every square
// again.
TEST(CoverageDeathTest, MasksAreMarkedForAHeightAndFinishedOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SDL_Rect box{0, 0, 64, 16};
    std::vector<CoverageWord> storage;
    EXPECT_DEBUG_DEATH(
        {
            CoverageMasks mixed(storage, box, 0);
            mixed.MarkSquare(0, 3, 2, 8, CoverageMasks::Run(8));
        },
        "height_ > 0");
    EXPECT_DEBUG_DEATH(
        {
            CoverageMasks masks(storage, box, 8);
            masks.MarkSquare(0, 3, 2, 8, CoverageMasks::Run(8));
            (void)std::move(masks).Finish();
            (void)std::move(masks).Finish();
        },
        "finished_");
    EXPECT_DEBUG_DEATH(
        {
            CoverageMasks masks(storage, box, 8);
            (void)std::move(masks).Finish();
            masks.Mark(0, SDL_Rect{3, 2, 8, 8});
        },
        "finished_");
}

TEST(CoverageTest, BoxWithinIsWhereTheSquaresMeetTheArea) {
    const SDL_Rect area{0, 80, 1920, 1080};
    const auto equal = [](SDL_Rect a, SDL_Rect b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    EXPECT_TRUE(equal(boxWithin(100, 200, 150, 260, area), SDL_Rect{100, 200, 50, 60}));
    EXPECT_TRUE(equal(boxWithin(-20, 40, 30, 100, area), SDL_Rect{0, 80, 30, 20}));
    EXPECT_TRUE(
        equal(boxWithin(1900, 1150, INT64_MAX / 2, 1200, area), SDL_Rect{1900, 1150, 20, 10}));
    EXPECT_EQ(boxWithin(100, 0, 150, 80, area).w, 0) << "wholly above the area";
    EXPECT_EQ(boxWithin(INT64_MIN / 2, 100, -1, 200, area).w, 0) << "wholly left of it";
}

}  // namespace
}  // namespace meteorkeys::testing
