#include "coverage.h"

#include <algorithm>
#include <cassert>

namespace meteorkeys {

namespace {

constexpr CoverageWord allBits = ~CoverageWord{0};

// Sets the bits [from, to) of a row of words; from < to.
void coverRun(CoverageWord* row, std::int32_t from, std::int32_t to) {
    const std::int32_t first = from / coverageWordBits;
    const std::int32_t last = (to - 1) / coverageWordBits;
    const CoverageWord head = allBits << (from % coverageWordBits);
    const CoverageWord tail = allBits >> (coverageWordBits - 1 - (to - 1) % coverageWordBits);
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    std::fill(row + first + 1, row + last, allBits);
    row[last] |= tail;
}

// Each row takes in the runs of the `height - 1` rows above it, so squares marked on their top
// row cover all their rows: a few passes over the mask, however tall the squares.
void extendDown(CoverageWord* mask, std::int32_t rows, std::int32_t stride, std::int32_t height) {
    // Each row holds the runs of the rows up to `held - 1` above it.
    std::int32_t held = 1;
    while (held < height) {
        const std::int32_t step = std::min(held, height - held);
        // From the bottom up, so every row reads a row above it not yet extended in this pass.
        for (std::int32_t row = rows - 1; row >= step; --row) {
            CoverageWord* to = mask + static_cast<std::ptrdiff_t>(row) * stride;
            const CoverageWord* from = to - static_cast<std::ptrdiff_t>(step) * stride;
            for (std::int32_t word = 0; word < stride; ++word) {
                to[word] |= from[word];
            }
        }
        held += step;
    }
}

// Four pixels' masks for each four bits: all ones where the bit is set.
constexpr std::array<std::array<std::uint32_t, 4>, 16> fourPixels = [] {
    std::array<std::array<std::uint32_t, 4>, 16> masks{};
    for (std::size_t bits = 0; bits < masks.size(); ++bits) {
        for (std::size_t pixel = 0; pixel < 4; ++pixel) {
            masks[bits][pixel] = ((bits >> pixel) & 1U) != 0 ? ~0U : 0U;
        }
    }
    return masks;
}();

}  // namespace

CoverageMasks::CoverageMasks(std::vector<CoverageWord>& storage, const SDL_Rect& box,
                             std::int32_t height)
    : masks_(nullptr),
      box_(box),
      height_(height),
      words_((box.w + coverageWordBits - 1) / coverageWordBits),
      stride_(words_ + 1),
      maskTop_(box.y - std::max(height - 1, 0)),
      rows_(box.y + box.h - maskTop_),
      maskWords_(static_cast<std::size_t>(rows_) * stride_) {
    assert(height >= 0);
    storage.assign(coverageLayers * maskWords_, 0);
    masks_ = storage.data();
}

void CoverageMasks::Mark(std::size_t layer, const SDL_Rect& square) {
    assert(!finished_);
    const std::int32_t from = std::max(square.x, box_.x) - box_.x;
    const std::int32_t to = std::min(square.x + square.w, box_.x + box_.w) - box_.x;
    const std::int32_t end =
        std::min(height_ > 0 ? square.y + 1 : square.y + square.h, box_.y + box_.h);
    CoverageWord* mask = masks_ + layer * maskWords_;
    for (std::int32_t y = std::max(square.y, maskTop_); from < to && y < end; ++y) {
        coverRun(mask + static_cast<std::ptrdiff_t>(y - maskTop_) * stride_, from, to);
    }
}

Coverage CoverageMasks::Finish() && {
    assert(!finished_);  // a second run would extend the squares again
    finished_ = true;
    Coverage coverage{box_, words_, stride_, {}};
    for (std::size_t layer = 0; layer < coverageLayers; ++layer) {
        CoverageWord* mask = masks_ + layer * maskWords_;
        if (height_ > 1) {
            extendDown(mask, rows_, stride_, height_);
        }
        coverage.rows[layer] = mask + static_cast<std::ptrdiff_t>(box_.y - maskTop_) * stride_;
    }
    return coverage;
}

SDL_Rect boxWithin(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                   const SDL_Rect& area) {
    left = std::max<std::int64_t>(left, area.x);
    top = std::max<std::int64_t>(top, area.y);
    right = std::min<std::int64_t>(right, std::int64_t{area.x} + area.w);
    bottom = std::min<std::int64_t>(bottom, std::int64_t{area.y} + area.h);
    if (right <= left || bottom <= top) {
        return SDL_Rect{};
    }
    return SDL_Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                    static_cast<std::int32_t>(right - left),
                    static_cast<std::int32_t>(bottom - top)};
}

// Each layer's bits are first cut to where nothing above covers them, so that every pixel takes
// at most one colour, four pixels to a step.
void composeCoverage(const Coverage& coverage, const SDL_Rect& box,
                     const std::array<std::uint32_t, coverageLayers>& colours,
                     std::uint32_t* pixels) {
    for (std::int32_t row = 0; row < box.h; ++row) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * coverage.stride;
        std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(row) * box.w;
        for (std::int32_t word = 0; word < coverage.words; ++word) {
            const CoverageWord top = coverage.rows[2][at + word];
            const CoverageWord middle = coverage.rows[1][at + word] & ~top;
            const CoverageWord bottom = coverage.rows[0][at + word] & ~top & ~middle;
            const std::int32_t count = std::min(coverageWordBits, box.w - word * coverageWordBits);
            std::uint32_t* run = out + static_cast<std::ptrdiff_t>(word) * coverageWordBits;
            if ((bottom | middle | top) == 0) {
                std::fill(run, run + count, 0U);
                continue;
            }
            std::int32_t bit = 0;
            for (; bit + 4 <= count; bit += 4) {
                const auto& onTop = fourPixels[(top >> bit) & 15U];
                const auto& inMiddle = fourPixels[(middle >> bit) & 15U];
                const auto& atBottom = fourPixels[(bottom >> bit) & 15U];
                for (std::size_t pixel = 0; pixel < 4; ++pixel) {
                    run[bit + static_cast<std::int32_t>(pixel)] = (colours[2] & onTop[pixel]) |
                                                                  (colours[1] & inMiddle[pixel]) |
                                                                  (colours[0] & atBottom[pixel]);
                }
            }
            for (; bit < count; ++bit) {
                run[bit] = (colours[2] & (0U - static_cast<std::uint32_t>((top >> bit) & 1U))) |
                           (colours[1] & (0U - static_cast<std::uint32_t>((middle >> bit) & 1U))) |
                           (colours[0] & (0U - static_cast<std::uint32_t>((bottom >> bit) & 1U)));
            }
        }
    }
}

}  // namespace meteorkeys
