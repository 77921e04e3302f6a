/*
 * Turns an image into a grid of RGB pixels and measures what is drawn on it: stars, label frames,
 * the grain of the text, where a rendered text stands, and how far two pictures differ. The
 * measurements first work out from the picture's size how large the layout is drawn and where it
 * lies, then look inside that area. Stars, frames and the star mask of the comparison come from
 * one flood fill, which hands over connected regions for its callers to judge by their bounding
 * box and surroundings. Areas end before x + w and y + h, whereas a box includes its right and
 * bottom lines. Nothing is kept between calls.
 */
#include "screen_reading.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace screenreader {

namespace {

// Frees the surface on each way out of a function, the early returns for a failed step included.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The right and bottom edges are excluded: with x = 0 and w = 4 the columns 0 to 3 are inside.
bool inArea(const Area& area, int x, int y) {
    return x >= area.x && y >= area.y && x < area.x + area.w && y < area.y + area.h;
}

// The area grown by `margin` pixels on every side, cut to the picture.
Area grown(const Picture& picture, const Area& area, int margin) {
    // Each edge is clamped on its own before the size is taken, so a margin cut off at the left
    // does not reappear at the right. An area at x = 0, 100 wide, grown by 1 in a picture 100 wide
    // stays 0 to 100.
    const int left = std::max(0, area.x - margin);
    const int top = std::max(0, area.y - margin);
    const int right = std::min(picture.width, area.x + area.w + margin);
    const int bottom = std::min(picture.height, area.y + area.h + margin);
    // An area wholly off the picture would get a negative size, which the casts to std::size_t in
    // forEachRegion would turn into a huge one.
    return Area{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2, whereas std::lround would
// give -3.
std::int32_t nearestPixel(double value) { return static_cast<std::int32_t>(std::floor(value + 0.5)); }

// Hands `visit` each 8-connected region of the pixels of `area` that `inside` accepts, as a list
// of pixel indices into the picture.
template <typename Inside, typename Visit>
void forEachRegion(const Picture& picture, const Area& area, Inside inside, Visit visit) {
    // The marks cover just the area, so they are indexed from its corner, while the regions hold
    // indices into the whole picture. The two must not be mixed. The area has to lie inside the
    // picture, which callers ensure by passing it through grown().
    const auto seenIndex = [&](int x, int y) {
        return static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.w) +
               static_cast<std::size_t>(x - area.x);
    };
    std::vector<std::uint8_t> seen(
        static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h), 0);
    // Both lists are reused from region to region to save allocations. The list given to `visit`
    // is cleared before the next region, so a visitor that wants to keep it must copy it.
    std::vector<int> region;
    std::vector<int> pending;
    for (int startY = area.y; startY < area.y + area.h; ++startY) {
        for (int startX = area.x; startX < area.x + area.w; ++startX) {
            // Starting pixels are tried row by row, so regions are visited in the order of their
            // topmost pixels, the leftmost first within a row.
            if (seen[seenIndex(startX, startY)] != 0 || !inside(picture.at(startX, startY))) {
                continue;
            }
            region.clear();
            seen[seenIndex(startX, startY)] = 1;
            pending.push_back(startY * picture.width + startX);
            while (!pending.empty()) {
                const int index = pending.back();
                pending.pop_back();
                region.push_back(index);
                const int x = index % picture.width;
                const int y = index / picture.width;
                // The diagonal neighbours count as connected. The pixel itself (dx = dy = 0) is
                // tried as well, but it is already marked.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (!inArea(area, x + dx, y + dy)) {
                            continue;
                        }
                        const std::size_t next = seenIndex(x + dx, y + dy);
                        if (seen[next] == 0 && inside(picture.at(x + dx, y + dy))) {
                            // Marked when pushed, not when popped: otherwise two neighbours could
                            // push the same pixel, and the region's size, which countStars
                            // compares with its box, would come out too large.
                            seen[next] = 1;
                            pending.push_back((y + dy) * picture.width + x + dx);
                        }
                    }
                }
            }
            visit(region);
        }
    }
}

// The pixels may come in any order; an empty region gives an empty box.
Box boxOf(const Picture& picture, const std::vector<int>& region) {
    Box box;
    for (const int index : region) {
        box.add(index % picture.width, index / picture.width);
    }
    return box;
}

// Whether every pixel around `box` (one pixel wide, off-screen ones left out) is black.
bool aloneOnBlack(const Picture& picture, const Box& box) {
    // Only the ring is tested, corners included. What the box holds besides the region is not
    // looked at, so callers that need a filled shape check that themselves.
    for (int y = box.top - 1; y <= box.bottom + 1; ++y) {
        for (int x = box.left - 1; x <= box.right + 1; ++x) {
            const bool ring = y < box.top || y > box.bottom || x < box.left || x > box.right;
            if (ring && picture.contains(x, y) && !(picture.at(x, y) == black)) {
                return false;
            }
        }
    }
    return true;
}

// Smaller regions of a frame colour are bits of text or of the ship, not a frame.
constexpr int smallestFrameWidth = 10;
// These limits are in screen pixels and do not follow the layout's scale.
constexpr int smallestFrameHeight = 8;
constexpr int smallestFramePixels = 8;

// Whether `c` lies, within rounding, on the straight line of blends from `from` to `to`: the
// anti-aliased edge of text drawn in `to` over a background of `from`.
bool isBlend(const Colour& c, const Colour& from, const Colour& to) {
    // Projects `c` on the line and compares it with the nearest point there. From (0, 0, 0) to
    // (100, 200, 0), the colour (50, 101, 0) gives t = 25200 / 50000 = 0.504 and the point (50.4,
    // 100.8, 0), well within the tolerance. `from` and `to` must differ, since the squared length
    // is the divisor.
    const double dr = to.r - from.r;
    const double dg = to.g - from.g;
    const double db = to.b - from.b;
    const double length = dr * dr + dg * dg + db * db;
    double t = ((c.r - from.r) * dr + (c.g - from.g) * dg + (c.b - from.b) * db) / length;
    // A colour beyond either end is measured against that end, not against the line carried on
    // past it.
    t = std::clamp(t, 0.0, 1.0);
    constexpr double tolerance = 3.0;
    return std::abs(c.r - (from.r + t * dr)) <= tolerance &&
           std::abs(c.g - (from.g + t * dg)) <= tolerance &&
           std::abs(c.b - (from.b + t * db)) <= tolerance;
}

// Exact matches only: the grey edge of a text is not sky.
bool isSky(const Colour& c) { return c == black || c == white; }

// Gives the percentage of one side that has exactly the frame colour, or notJudged. Sides are
// numbered 0 top, 1 bottom, 2 left, 3 right, the order in which findFrames stores them.
int judgeSide(const Picture& picture, const Box& box, int side, const FrameKind& kind) {
    const bool horizontal = side < 2;
    const int lines[] = {box.top, box.bottom, box.left, box.right};
    const int line = lines[side];
    // Even sides look one pixel up or left, odd ones one pixel down or right: a top at row 40 has
    // row 39 outside, a right side at column 200 has column 201.
    const int outside = line + (side % 2 == 0 ? -1 : 1);
    const int from = horizontal ? box.left : box.top;
    const int to = horizontal ? box.right : box.bottom;
    // The picture is cut at the layout's edge, against a bar or the screen's edge: a side there
    // shows where the cut is, not how the side was drawn. One pixel in, the game may have
    // rounded the edge the other way.
    const Area area = layoutArea(picture);
    const int first = horizontal ? area.y : area.x;
    const int last = first + (horizontal ? area.h : area.w) - 1;
    // In a layout of columns 0 to 1919, a left side at column 1 has column 0 outside and is not
    // judged, while one at column 2 is. Passing this test also keeps the reads of the outside line
    // within the picture.
    if (outside <= first || outside >= last) {
        return notJudged;
    }
    int drawn = 0;
    int sky = 0;
    for (int i = from; i <= to; ++i) {
        const Colour& on = horizontal ? picture.at(i, line) : picture.at(line, i);
        const Colour& beyond = horizontal ? picture.at(i, outside) : picture.at(outside, i);
        drawn += on == kind.frame ? 1 : 0;
        sky += isSky(beyond) ? 1 : 0;
    }
    const int length = to - from + 1;
    // With less than half of the outside line showing sky, something else probably lies there and
    // may cover the side too. For a side of 100 pixels, 49 of sky are too few and 50 are enough.
    // Kinds drawn last cannot be covered, so they skip this.
    if (!kind.drawnLast && 2 * sky < length) {
        return notJudged;
    }
    // The division rounds down, so 199 of 200 gives 99 and 100 means that no pixel is missing.
    return drawn * 100 / length;
}

// White text blended over black leaves greys; full white and black say nothing about how the
// text was rasterised, the grey edges do.
bool isEdgeGrey(const Colour& c) { return c.r == c.g && c.g == c.b && c.r > 0 && c.r < 255; }

}  // namespace

// The first point sets all four sides, so whatever an empty box holds in them does not enter the
// minimum and maximum.
void Box::add(int x, int y) {
    if (empty()) {
        left = right = x;
        top = bottom = y;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

// Copies the pixels row by row and drops the alpha: a transparent pixel keeps the colour stored
// under it. When the surface cannot be locked the result has no pixels, which loadPicture takes as
// a failure.
Picture pictureOf(SDL_Surface* surface) {
    Picture picture;
    if (SDL_LockSurface(surface) != 0) {
        return picture;
    }
    const int bytes = surface->format->BytesPerPixel;
    picture.width = surface->w;
    picture.height = surface->h;
    picture.pixels.reserve(static_cast<std::size_t>(surface->w) *
                           static_cast<std::size_t>(surface->h));
    for (int y = 0; y < surface->h; ++y) {
        // Rows are `pitch` bytes apart, which can be more than width times bytes per pixel because
        // of padding.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            const std::uint8_t* at = row + x * bytes;
            std::uint32_t value = 0;
            if (bytes == 3) {
                // No integer type has three bytes, so the value is put together in the machine's
                // byte order, as the format's masks expect. On a little-endian machine the bytes
                // 0x10, 0x20, 0x30 become 0x302010.
                value = SDL_BYTEORDER == SDL_LIL_ENDIAN
                            ? static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16)
                            : static_cast<std::uint32_t>(at[2] | at[1] << 8 | at[0] << 16);
            } else if (bytes == 2) {
                std::uint16_t half = 0;
                std::memcpy(&half, at, sizeof half);
                value = half;
            } else if (bytes == 4) {
                // Copied rather than read through a cast pointer, which avoids alignment and
                // aliasing trouble.
                std::memcpy(&value, at, sizeof value);
            } else {
                // In a one-byte paletted image the value is an index, which SDL_GetRGB looks up in
                // the format's palette.
                value = *at;
            }
            Colour c;
            SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
            picture.pixels.push_back(c);
        }
    }
    SDL_UnlockSurface(surface);
    return picture;
}

// Says on standard error why it fails. A picture it returns has at least one pixel, so its layout
// scale is above zero and can be divided by.
std::optional<Picture> loadPicture(const char* path) {
    const SurfacePtr loaded(IMG_Load(path));
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, IMG_GetError());
        return std::nullopt;
    }
    Picture picture = pictureOf(loaded.get());
    if (picture.pixels.empty()) {
        std::fprintf(stderr, "cannot read the pixels of %s: %s\n", path, SDL_GetError());
        return std::nullopt;
    }
    return picture;
}

// The tighter direction decides, so the whole layout fits: 2560 x 1080 gives min(1.333, 1) = 1.
double layoutScale(const Picture& picture) {
    return std::min(static_cast<double>(picture.width) / layoutWidth,
                    static_cast<double>(picture.height) / layoutHeight);
}

Area layoutArea(const Picture& picture) {
    const double scale = layoutScale(picture);
    const int w = nearestPixel(layoutWidth * scale);
    const int h = nearestPixel(layoutHeight * scale);
    // The bars share what is left over: 1920 x 1200 gives a layout at (0, 60). An odd spare pixel
    // goes to the right or the bottom: 1366 x 768 gives a width of 1365 at x = 0.
    return Area{(picture.width - w) / 2, (picture.height - h) / 2, w, h};
}

// Position and size are rounded separately, and a size stays at least 1, so a thin rectangle does
// not vanish at a small scale. The result is not cut to the picture; compareAt does that.
Area onScreen(const Picture& picture, const Area& layoutRectangle) {
    const double scale = layoutScale(picture);
    const Area area = layoutArea(picture);
    return Area{area.x + nearestPixel(layoutRectangle.x * scale),
                area.y + nearestPixel(layoutRectangle.y * scale),
                std::max(1, nearestPixel(layoutRectangle.w * scale)),
                std::max(1, nearestPixel(layoutRectangle.h * scale))};
}

StarCount countStars(const Picture& picture) {
    const double scale = layoutScale(picture);
    // A 1 x 1 star may be rounded either way: at scale 1.5 its sides are 1 or 2 pixels, at 0.5
    // just 1. The 1e-9 absorbs floating-point error, so a scale a hair above 2 does not let a side
    // of 3 through.
    const int smallest = std::max(1, static_cast<int>(std::floor(scale + 1e-9)));
    const int largest = std::max(1, static_cast<int>(std::ceil(scale - 1e-9)));
    const Area area = layoutArea(picture);
    StarCount count;
    // Starts just below the layout, so without a single star the gap is the layout's full height.
    int topmost = area.y + area.h;
    forEachRegion(
        picture, grown(picture, area, 1), [](const Colour& c) { return c == white; },
        [&](const std::vector<int>& region) {
            const Box box = boxOf(picture, region);
            // Anti-aliased text has grey around its white; a star has sky.
            if (!aloneOnBlack(picture, box)) {
                return;
            }
            // Tests that the box is filled, not that its sides are equal. Two pixels touching at a
            // corner have a 2 x 2 box but a size of 2, so they count as other.
            const bool square = static_cast<int>(region.size()) == box.width() * box.height();
            const bool starSized = box.width() >= smallest && box.width() <= largest &&
                                   box.height() >= smallest && box.height() <= largest;
            if (square && starSized) {
                ++count.stars;
                topmost = std::min(topmost, box.top);
            } else {
                ++count.other;
            }
        });
    // The search reaches one pixel beyond the layout, so a star there would give -1 without the
    // clamp. Dividing by the scale turns screen pixels into layout rows: 30 at scale 1.5 is 20.
    count.topGap = static_cast<int>(std::lround(std::max(0, topmost - area.y) / scale));
    return count;
}

// A frame is found through its background: the frame colour, the background and the text's
// blends over it hold a label together even where a side is missing, and the frame's box is
// where its colour reaches, so text of the same colour inside changes nothing.
std::vector<Frame> findFrames(const Picture& picture, const FrameKind& kind) {
    std::vector<Frame> frames;
    forEachRegion(
        picture, grown(picture, layoutArea(picture), 1),
        [&](const Colour& c) {
            // Most of the screen is sky, which no label holds: the quick answer first.
            return !isSky(c) && (c == kind.frame || isBlend(c, labelBackground, kind.frame) ||
                                 isBlend(c, labelBackground, kind.text));
        },
        [&](const std::vector<int>& region) {
            Frame frame;
            int framePixels = 0;
            for (const int index : region) {
                // Only the exact frame colour shapes the box; background and blends merely hold
                // the region together.
                if (picture.pixels[static_cast<std::size_t>(index)] == kind.frame) {
                    frame.box.add(index % picture.width, index / picture.width);
                    ++framePixels;
                }
            }
            if (framePixels < smallestFramePixels || frame.box.width() < smallestFrameWidth ||
                frame.box.height() < smallestFrameHeight) {
                return;
            }
            // The sides are judged last because each reading runs along the finished box.
            for (int side = 0; side < 4; ++side) {
                frame.sides[static_cast<std::size_t>(side)] =
                    judgeSide(picture, frame.box, side, kind);
            }
            frames.push_back(frame);
        });
    return frames;
}

// The right quarter and bottom eighth of the layout: at 1920 x 1080 it is 480 x 135 pixels at
// (1440, 945).
Area hudCorner(const Picture& picture) {
    const Area area = layoutArea(picture);
    return Area{area.x + area.w - area.w / 4, area.y + area.h - area.h / 8, area.w / 4,
                area.h / 8};
}

BlockShare measureBlocks(const Picture& picture, const Area& area) {
    BlockShare share;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            share.grey += isEdgeGrey(picture.at(x, y)) ? 1 : 0;
        }
    }
    // Without grey there is nothing to judge, and the division below would be by zero.
    if (share.grey == 0) {
        return share;
    }
    int best = 0;
    // Magnified text may begin on an odd row or column, which is why all four offsets are tried
    // and the best kept.
    for (int alignY = 0; alignY < 2; ++alignY) {
        for (int alignX = 0; alignX < 2; ++alignX) {
            int inBlocks = 0;
            for (int y = area.y + alignY; y + 1 < area.y + area.h; y += 2) {
                for (int x = area.x + alignX; x + 1 < area.x + area.w; x += 2) {
                    const Colour& c = picture.at(x, y);
                    if (isEdgeGrey(c) && picture.at(x + 1, y) == c && picture.at(x, y + 1) == c &&
                        picture.at(x + 1, y + 1) == c) {
                        // Blocks of one grid do not overlap, so a pixel counts once per grid and
                        // the share cannot pass 100: 30 blocks among 200 grey pixels give 120 *
                        // 100 / 200 = 60.
                        inBlocks += 4;
                    }
                }
            }
            best = std::max(best, inBlocks);
        }
    }
    share.percent = best * 100 / share.grey;
    return share;
}

// Gives the text as white over black, cropped to its ink with a border of one black pixel. There
// is no result when SDL_ttf or the conversion fails, or when the text leaves no ink, as with
// blanks alone.
std::optional<Picture> renderText(TTF_Font* font, const char* text) {
    const SurfacePtr rendered(TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255}));
    if (!rendered) {
        return std::nullopt;
    }
    // A fixed format puts the coverage in the top byte, where alphaAt reads it.
    const SurfacePtr argb(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        return std::nullopt;
    }
    const auto alphaAt = [&](int x, int y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        return static_cast<int>(row[x] >> 24);
    };
    Box ink;
    for (int y = 0; y < argb->h; ++y) {
        for (int x = 0; x < argb->w; ++x) {
            if (alphaAt(x, y) != 0) {
                ink.add(x, y);
            }
        }
    }
    if (ink.empty()) {
        return std::nullopt;
    }
    Picture picture;
    // Ink of 100 x 30 gives a picture of 102 x 32. The border belongs to what findText matches, so
    // the position it reports is one pixel up and left of the ink.
    picture.width = ink.width() + 2;
    picture.height = ink.height() + 2;
    picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), black);
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = ink.left; x <= ink.right; ++x) {
            // White at coverage a over black is a grey of a.
            const auto a = static_cast<std::uint8_t>(alphaAt(x, y));
            picture.pixels[static_cast<std::size_t>((y - ink.top + 1) * picture.width + x -
                                                    ink.left + 1)] = Colour{a, a, a};
        }
    }
    return picture;
}

std::optional<TextMatch> findText(const Picture& picture, const Area& area, const Picture& text) {
    constexpr int rounding = 2;
    // Up to 2 percent of the pixels may differ, for stars under the text: 102 * 32 / 50 = 65.
    const int allowed = std::max(1, text.width * text.height / 50);
    // The inked pixels first: at a wrong place they are the first to differ.
    std::vector<int> order(text.pixels.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    // The sort is stable, so equally bright pixels stay in reading order, and anchors picked at
    // even steps are spread from the top of the text to its bottom.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return text.pixels[static_cast<std::size_t>(a)].r >
               text.pixels[static_cast<std::size_t>(b)].r;
    });
    const auto differs = [&](int x, int y, int index) {
        const Colour& want = text.pixels[static_cast<std::size_t>(index)];
        const Colour& got = picture.at(x + index % text.width, y + index / text.width);
        return std::abs(got.r - want.r) > rounding || std::abs(got.g - want.g) > rounding ||
               std::abs(got.b - want.b) > rounding;
    };
    // Nothing is drawn over the HUD, so where its text stands every fully covered pixel is
    // white whatever lies under it: a few of them spread over the text rule out nearly every
    // wrong place at once.
    std::vector<int> anchors;
    // The fully white pixels are the brightest, so they are exactly the first `solid` entries of
    // `order`.
    const auto solid =
        static_cast<int>(std::count(text.pixels.begin(), text.pixels.end(), Colour{255, 255, 255}));
    // With 400 solid pixels the step is 25 and gives 16 anchors; with 10 it is 1 and takes them
    // all. Without solid pixels there are no anchors, and each place gets the full comparison.
    for (int i = 0; i < solid; i += std::max(1, solid / 16)) {
        anchors.push_back(order[static_cast<std::size_t>(i)]);
    }
    std::optional<TextMatch> best;
    // One above the limit, because a place must beat this number strictly. Later places must then
    // do better than the best so far, so the first of equals wins.
    int bestDiffering = allowed + 1;
    // Only the text's top left corner must lie in the area; the rest may reach past it, as far as
    // the picture's edge.
    for (int y = area.y; y + text.height <= picture.height && y < area.y + area.h; ++y) {
        for (int x = area.x; x + text.width <= picture.width && x < area.x + area.w; ++x) {
            if (std::any_of(anchors.begin(), anchors.end(),
                            [&](int index) { return differs(x, y, index); })) {
                continue;
            }
            int differing = 0;
            for (const int index : order) {
                differing += differs(x, y, index) ? 1 : 0;
                // This place can no longer win, and the test below turns it down since the count
                // has reached the bound.
                if (differing >= bestDiffering) {
                    break;
                }
            }
            if (differing < bestDiffering) {
                bestDiffering = differing;
                best = TextMatch{x, y, 100.0 * differing / static_cast<double>(order.size())};
            }
        }
    }
    return best;
}

Sameness compareAt(const Picture& picture, const Picture& reference, const Area& layoutRectangle) {
    Sameness sameness;
    if (picture.width != reference.width || picture.height != reference.height) {
        return sameness;
    }
    // A margin of 0 grows nothing and only cuts the part to the picture, so the mask and the loops
    // below stay within it.
    const Area part = grown(picture, onScreen(picture, layoutRectangle), 0);
    // Stars pass through every part at random: the white shapes alone on black of either
    // picture, up to the big star's size and two stars touching, are left out.
    const double scale = layoutScale(picture);
    const int largestStar = static_cast<int>(std::ceil(8 * scale));
    // One mask serves both pictures: a star in either takes its pixels out of the comparison in
    // both.
    std::vector<std::uint8_t> star(static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h),
                                   0);
    // The search reaches a star's size beyond the part. A star cut at the part's edge would have
    // its own white next to its box, fail aloneOnBlack and be counted as a difference.
    for (const Picture* one : {&picture, &reference}) {
        forEachRegion(
            *one, grown(*one, part, largestStar), [](const Colour& c) { return c == white; },
            [&](const std::vector<int>& region) {
                const Box box = boxOf(*one, region);
                if (box.width() > largestStar || box.height() > largestStar ||
                    !aloneOnBlack(*one, box)) {
                    return;
                }
                for (const int index : region) {
                    const int x = index % one->width;
                    const int y = index / one->width;
                    if (inArea(part, x, y)) {
                        star[static_cast<std::size_t>(y - part.y) * static_cast<std::size_t>(part.w) +
                             static_cast<std::size_t>(x - part.x)] = 1;
                    }
                }
            });
    }
    constexpr int rounding = 2;
    for (int y = part.y; y < part.y + part.h; ++y) {
        for (int x = part.x; x < part.x + part.w; ++x) {
            const Colour& mine = picture.at(x, y);
            const Colour& theirs = reference.at(x, y);
            // Pixels black in both are left out, so a large empty background cannot water down the
            // percentage.
            if ((mine == black && theirs == black) ||
                star[static_cast<std::size_t>(y - part.y) * static_cast<std::size_t>(part.w) +
                     static_cast<std::size_t>(x - part.x)] != 0) {
                continue;
            }
            ++sameness.inked;
            if (std::abs(mine.r - theirs.r) > rounding || std::abs(mine.g - theirs.g) > rounding ||
                std::abs(mine.b - theirs.b) > rounding) {
                ++sameness.differing;
            }
        }
    }
    // Three differing pixels of 400 inked give 0.75. With nothing inked the percentage keeps its
    // initial value instead of being divided by zero.
    if (sameness.inked > 0) {
        sameness.percent = 100.0 * sameness.differing / sameness.inked;
    }
    return sameness;
}

}  // namespace screenreader
