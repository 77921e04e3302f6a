// Squares: a burst's 3,500, the exhaust's 60. Filled one by one they would cost llvmpipe several
// frames' worth at 3840 x 2160 (bench/README.md); instead they are painted on the processor into
// a buffer the size of the box they lie in, uploaded into a picture kept for their owner, and
// copied in one call.
//
// Painted square by square, a burst at 3840 x 2160 is 3,500 squares of 16 rows of 16 pixels, a
// write for each pixel of each, most of them painted over: 150 us a burst on the build machine.
// So each run of squares of one colour (a layer: the burst has three, the exhaust two) is marked
// as bits, a bit a pixel of the box, squares of one height on their top row alone and the rows
// extended down after, and the masks become pixels in one pass: each pixel in the colour of the
// top-most layer that covers it, which is what painting every square in turn leaves there.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace meteorkeys {

namespace {

// The pixels of the squares of one request and the picture of them, kept from one request to
// the next (drawing happens on one thread).
std::vector<SDL_Rect>& scratchSquares() {
    static std::vector<SDL_Rect> squares;
    squares.clear();
    return squares;
}

std::vector<SDL_Rect>& scratchPlaces() {
    static std::vector<SDL_Rect> places;
    places.clear();
    return places;
}

std::vector<std::uint32_t>& scratchPixels(std::size_t count) {
    static std::vector<std::uint32_t> pixels;
    pixels.assign(count, 0U);
    return pixels;
}

// An opaque pixel of a texture of createTexture's, ARGB8888.
std::uint32_t opaquePixel(SDL_Color color) {
    return 0xFF000000U | (std::uint32_t{color.r} << 16U) | (std::uint32_t{color.g} << 8U) | color.b;
}

// Sets `width` pixels from `row` on to `colour`; eight at a time the compiler stores them in a
// few wide writes, in a third of the time std::fill_n takes for the runs of a square's width.
void fillRow(std::uint32_t* row, std::int32_t width, std::uint32_t colour) {
    std::uint32_t* const end = row + width;
    for (; row + 8 <= end; row += 8) {
        for (int i = 0; i < 8; ++i) {
            row[i] = colour;
        }
    }
    for (; row < end; ++row) {
        *row = colour;
    }
}

// ---- Coverage ----

using Word = std::uint64_t;
constexpr std::int32_t wordBits = 64;

// A list of more runs of one colour than this is painted square by square, in turn: a mask a
// run would cost more than it saves.
constexpr std::size_t mostLayers = 8;

// A run of squares of one colour, [first, last) of the list.
struct Layer {
    std::uint32_t colour;
    std::size_t first;
    std::size_t last;
};

std::vector<Layer>& scratchLayers() {
    static std::vector<Layer> layers;
    layers.clear();
    return layers;
}

std::vector<Word>& scratchMasks(std::size_t count) {
    static std::vector<Word> masks;
    masks.assign(count, 0U);
    return masks;
}

// Sets the bits [from, to) of a row of words; from < to.
void markRun(Word* row, std::int32_t from, std::int32_t to) {
    const std::int32_t first = from / wordBits;
    const std::int32_t last = (to - 1) / wordBits;
    const Word head = ~Word{0} << (from % wordBits);
    const Word tail = ~Word{0} >> (wordBits - 1 - (to - 1) % wordBits);
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    std::fill(row + first + 1, row + last, ~Word{0});
    row[last] |= tail;
}

// Each row takes in the runs of the `height - 1` rows above it, so that squares marked on their
// top row cover all their rows: a few passes over the mask, however tall the squares.
void extendDown(Word* mask, std::int32_t rows, std::int32_t stride, std::int32_t height) {
    // Each row holds the runs of the rows up to `held - 1` above it.
    std::int32_t held = 1;
    while (held < height) {
        const std::int32_t step = std::min(held, height - held);
        // From the bottom up, so every row reads a row above it not yet extended in this pass.
        for (std::int32_t row = rows - 1; row >= step; --row) {
            Word* to = mask + static_cast<std::ptrdiff_t>(row) * stride;
            const Word* from = to - static_cast<std::ptrdiff_t>(step) * stride;
            for (std::int32_t word = 0; word < stride; ++word) {
                to[word] |= from[word];
            }
        }
        held += step;
    }
}

// Sets the pixels of `row` whose bits are set in `bits` to `colour`, run by run.
void fillMarked(std::uint32_t* row, const Word* bits, std::int32_t words, std::uint32_t colour) {
    for (std::int32_t word = 0; word < words; ++word) {
        Word left = bits[word];
        while (left != 0) {
            const int start = std::countr_zero(left);
            const int length = std::countr_one(left >> start);
            fillRow(row + static_cast<std::ptrdiff_t>(word) * wordBits + start, length, colour);
            left = start + length >= wordBits ? 0 : left & (~Word{0} << (start + length));
        }
    }
}

// The picture of the squares whose pixels, cut to the box, are `pixels` and whose places on the
// screen are `places`, layer by layer, into `painting` (the box's pixels, all transparent).
void paintLayers(std::span<const Layer> layers, std::span<const SDL_Rect> pixels,
                 std::span<const SDL_Rect> places, const SDL_Rect& box, std::uint32_t* painting) {
    // Squares of one height are marked on their top row, which may lie up to a square's height
    // above the box for one cut by the top edge; squares of several heights on every row.
    std::int32_t height = -1;
    for (const Layer& layer : layers) {
        for (std::size_t i = layer.first; i < layer.last; ++i) {
            if (pixels[i].w > 0) {
                height = height < 0 || height == places[i].h ? places[i].h : 0;
            }
        }
    }
    const std::int32_t extra = std::max(height - 1, 0);
    const std::int32_t rows = box.h + extra;
    const std::int32_t words = (box.w + wordBits - 1) / wordBits;
    const std::size_t maskWords = static_cast<std::size_t>(rows) * static_cast<std::size_t>(words);
    std::vector<Word>& masks = scratchMasks(layers.size() * maskWords);
    for (std::size_t l = 0; l < layers.size(); ++l) {
        Word* const mask = masks.data() + l * maskWords;
        for (std::size_t i = layers[l].first; i < layers[l].last; ++i) {
            const SDL_Rect& seen = pixels[i];
            if (seen.w <= 0) {
                continue;
            }
            const std::int32_t from = seen.x - box.x;
            const std::int32_t top = height > 0 ? places[i].y - box.y + extra : seen.y - box.y;
            const std::int32_t end = height > 0 ? top + 1 : top + seen.h;
            for (std::int32_t row = std::max(top, 0); row < std::min(end, rows); ++row) {
                markRun(mask + static_cast<std::ptrdiff_t>(row) * words, from, from + seen.w);
            }
        }
        if (height > 1) {
            extendDown(mask, rows, words, height);
        }
    }
    for (std::int32_t row = 0; row < box.h; ++row) {
        std::uint32_t* const out = painting + static_cast<std::ptrdiff_t>(row) * box.w;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const Word* const bits =
                masks.data() + l * maskWords + static_cast<std::ptrdiff_t>(row + extra) * words;
            fillMarked(out, bits, words, layers[l].colour);
        }
    }
}

// Where each square lands on the screen, into `places`. The viewport places a shape's column by
// its layout column and width alone and its row by its row and height (viewport.h), so for
// squares of one size that lie over fewer layout columns and rows than they are many, as a
// burst's 3,500 lie over about a hundred of each, it is asked once a column and once a row:
// 36 us less a burst at 3840 x 2160 on the build machine.
void placeSquares(const Viewport& view, std::span<const Square> squares,
                  std::vector<SDL_Rect>& places) {
    static std::vector<std::int32_t> columns;
    static std::vector<std::int32_t> rows;
    if (squares.empty()) {
        return;
    }
    const SDL_Rect& first = squares.front().place;
    std::int64_t minX = first.x;
    std::int64_t maxX = first.x;
    std::int64_t minY = first.y;
    std::int64_t maxY = first.y;
    bool oneSize = true;
    for (const Square& square : squares) {
        const SDL_Rect& place = square.place;
        oneSize = oneSize && place.w == first.w && place.h == first.h;
        minX = std::min<std::int64_t>(minX, place.x);
        maxX = std::max<std::int64_t>(maxX, place.x);
        minY = std::min<std::int64_t>(minY, place.y);
        maxY = std::max<std::int64_t>(maxY, place.y);
    }
    const auto count = static_cast<std::int64_t>(squares.size());
    if (!oneSize || maxX - minX >= count || maxY - minY >= count) {
        for (const Square& square : squares) {
            places.push_back(view.ToScreen(square.place));
        }
        return;
    }
    const SDL_Rect size = view.ToScreen(first);
    columns.resize(static_cast<std::size_t>(maxX - minX + 1));
    rows.resize(static_cast<std::size_t>(maxY - minY + 1));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto x = static_cast<std::int32_t>(minX + static_cast<std::int64_t>(i));
        columns[i] = view.ToScreen(SDL_Rect{x, first.y, first.w, first.h}).x;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto y = static_cast<std::int32_t>(minY + static_cast<std::int64_t>(i));
        rows[i] = view.ToScreen(SDL_Rect{first.x, y, first.w, first.h}).y;
    }
    for (const Square& square : squares) {
        places.push_back(SDL_Rect{columns[static_cast<std::size_t>(square.place.x - minX)],
                                  rows[static_cast<std::size_t>(square.place.y - minY)], size.w,
                                  size.h});
    }
}

// Texture sides grow in steps, so that a burst spreading out makes a new texture a few times in
// its life rather than in every frame.
constexpr std::int32_t pictureStep = 128;

std::int32_t roundedUp(std::int32_t length) {
    return (length + pictureStep - 1) / pictureStep * pictureStep;
}

// The picture kept for `owner`, at least `width` x `height`, made or made again larger; its
// texture is empty when none can be made.
SquarePicture& pictureFor(Painter& painter, const void* owner, std::int32_t width,
                          std::int32_t height) {
    std::vector<SquarePicture>& pictures = painter.squarePictures;
    auto picture = std::find_if(pictures.begin(), pictures.end(),
                                [owner](const SquarePicture& p) { return p.owner == owner; });
    if (picture == pictures.end()) {
        pictures.push_back(SquarePicture{owner, Texture{}, 0, 0, false});
        picture = pictures.end() - 1;
    }
    picture->drawn = true;
    if (!picture->texture || picture->width < width || picture->height < height) {
        picture->texture.reset();  // the old texture goes before the new one is made
        picture->width = roundedUp(width);
        picture->height = roundedUp(height);
        picture->texture = createTexture(painter.renderer(), SDL_TEXTUREACCESS_STREAMING,
                                         picture->width, picture->height);
        if (picture->texture) {
            SDL_SetTextureBlendMode(picture->texture.get(), SDL_BLENDMODE_BLEND);
        }
    }
    return *picture;
}

}  // namespace

void Canvas::Squares(std::span<const Square> squares, const void* owner) const {
    // Each square's place on the screen, its pixels on the layout's part of it, and where they
    // all lie.
    const SDL_Rect area = view_.Area();
    std::vector<SDL_Rect>& places = scratchPlaces();
    placeSquares(view_, squares, places);
    std::vector<SDL_Rect>& pixels = scratchSquares();
    std::vector<Layer>& layers = scratchLayers();
    std::int64_t left = INT64_MAX;
    std::int64_t top = INT64_MAX;
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        // What lies off the layout's pixels is never seen: cut away, it costs nothing.
        const SDL_Rect& place = places[i];
        const std::int64_t x0 = std::max<std::int64_t>(place.x, area.x);
        const std::int64_t y0 = std::max<std::int64_t>(place.y, area.y);
        const std::int64_t x1 =
            std::min<std::int64_t>(std::int64_t{place.x} + place.w, std::int64_t{area.x} + area.w);
        const std::int64_t y1 =
            std::min<std::int64_t>(std::int64_t{place.y} + place.h, std::int64_t{area.y} + area.h);
        if (x1 <= x0 || y1 <= y0) {
            pixels.push_back(SDL_Rect{});
            continue;
        }
        pixels.push_back(SDL_Rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                                  static_cast<std::int32_t>(x1 - x0),
                                  static_cast<std::int32_t>(y1 - y0)});
        const std::uint32_t colour = opaquePixel(squares[i].color);
        if (layers.empty() || layers.back().colour != colour) {
            layers.push_back(Layer{colour, i, i + 1});
        }
        layers.back().last = i + 1;
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
    }
    if (right <= left) {
        return;  // nothing to be seen
    }
    const SDL_Rect box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right - left),
                       static_cast<std::int32_t>(bottom - top)};

    const SquarePicture& picture = pictureFor(painter_, owner, box.w, box.h);
    const auto fillEach = [&] {
        for (std::size_t i = 0; i < squares.size(); ++i) {
            painter_.Fill(squares[i].color, {&pixels[i], 1});
        }
    };
    if (!picture.texture) {
        fillEach();
        return;
    }

    // Later squares over earlier ones; untouched pixels stay transparent, so the copy, blended
    // texel for pixel, leaves what filling the squares would.
    std::vector<std::uint32_t>& painting =
        scratchPixels(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h));
    if (layers.size() <= mostLayers) {
        paintLayers(layers, pixels, places, box, painting.data());
    } else {
        for (std::size_t i = 0; i < squares.size(); ++i) {
            const SDL_Rect& square = pixels[i];
            const std::uint32_t colour = opaquePixel(squares[i].color);
            for (std::int32_t y = square.y - box.y; y < square.y - box.y + square.h; ++y) {
                fillRow(
                    painting.data() + static_cast<std::ptrdiff_t>(y) * box.w + (square.x - box.x),
                    square.w, colour);
            }
        }
    }
    const SDL_Rect painted{0, 0, box.w, box.h};
    if (SDL_UpdateTexture(picture.texture.get(), &painted, painting.data(),
                          box.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        fillEach();
        return;
    }
    painter_.Copy(picture.texture.get(), painted, box);
}

}  // namespace meteorkeys
