#pragma once

// Thousands of small squares in three colours turned into one picture without painting each:
// every colour's squares are marked as runs of bits, a bit per pixel of the box they lie in, and
// the three masks become pixels in one pass, each pixel in the colour of the top-most layer that
// covers it. That is what painting every square in turn leaves there, for a write per pixel of
// the box instead of one per pixel of every square.

#include <SDL_rect.h>

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace meteorkeys {

constexpr std::size_t coverageLayers = 3;
using CoverageWord = std::uint64_t;
constexpr std::int32_t coverageWordBits = 64;

// Which pixels of a box each layer's squares cover, bottom layer first: the box's rows from its
// top, `stride` words apart, of which the first `words` hold its pixels and the rest are 0.
struct Coverage {
    SDL_Rect box{};  // empty when the squares cover no pixel of the picture
    std::int32_t words = 0;
    std::int32_t stride = 0;
    std::array<const CoverageWord*, coverageLayers> rows{};
};

// A mask for each layer over the pixels of `box`, kept in `storage`, which the caller keeps from
// one picture to the next so that a steady frame allocates nothing. Squares that are all `height`
// pixels tall are marked on their top row only and extended down at the end, so a top row may lie
// up to a square's height above the box; squares of different heights (a `height` of 0) are
// marked on every row. Each row has a spare word, so that a square that lies wholly inside the
// box is marked in two words without asking which. Marked, then finished once: the masks are
// given up to Finish, which extends them.
class CoverageMasks {
public:
    CoverageMasks(std::vector<CoverageWord>& storage, const SDL_Rect& box, std::int32_t height);
    CoverageMasks(const CoverageMasks&) = delete;
    CoverageMasks& operator=(const CoverageMasks&) = delete;

    // Marks the pixels of `square` that lie in the box.
    void Mark(std::size_t layer, const SDL_Rect& square);

    // The bits a square of `width` pixels marks, at the left of a word: no wider than a word.
    static CoverageWord Run(std::int32_t width) {
        return width >= coverageWordBits ? ~CoverageWord{0} : (CoverageWord{1} << width) - 1;
    }

    // Marks a square of `height` rows and of the width `run` was made for, at (x, y) in pixels:
    // only for squares of one height, since it marks the top row alone. Called for every square
    // of a burst, so it lives here, where it can be inlined.
    void MarkSquare(std::size_t layer, std::int32_t x, std::int32_t y, std::int32_t width,
                    CoverageWord run) {
        assert(height_ > 0 && !finished_);
        if (x < box_.x || x + width > box_.x + box_.w) {
            Mark(layer, SDL_Rect{x, y, width, height_});
            return;
        }
        if (y < maskTop_ || y >= box_.y + box_.h) {
            return;
        }
        const std::int32_t column = x - box_.x;
        const std::int32_t bit = column % coverageWordBits;
        CoverageWord* word = masks_ + layer * maskWords_ +
                             static_cast<std::ptrdiff_t>(y - maskTop_) * stride_ +
                             column / coverageWordBits;
        word[0] |= run << bit;
        word[1] |= (run >> 1U) >> (coverageWordBits - 1 - bit);  // what spills into the next word
    }

    // Extends the squares marked on their top row down to their height, which marks rows of the
    // masks: so it takes them, and runs once. They are read through what it returns, while
    // `storage` lives and is not marked again.
    Coverage Finish() &&;

private:
    CoverageWord* masks_;
    SDL_Rect box_;
    std::int32_t height_;
    std::int32_t words_;
    std::int32_t stride_;
    std::int32_t maskTop_;
    std::int32_t rows_;
    std::size_t maskWords_;
    bool finished_ = false;
};

// The smallest box around [left, right) x [top, bottom) and `area`; empty when they do not meet.
SDL_Rect boxWithin(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                   const SDL_Rect& area);

// The picture of `box`, row after row: each pixel in the colour of the top-most layer that covers
// it, 0 (transparent) where none does.
void composeCoverage(const Coverage& coverage, const SDL_Rect& box,
                     const std::array<std::uint32_t, coverageLayers>& colours,
                     std::uint32_t* pixels);

}  // namespace meteorkeys
