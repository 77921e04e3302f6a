#include "screen_reading.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace screenreader {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Hands `visit` each 8-connected region of the pixels that `inside` accepts, as a list of pixel
// indices.
template <typename Inside, typename Visit>
void forEachRegion(const Picture& picture, Inside inside, Visit visit) {
    const std::size_t count = picture.pixels.size();
    std::vector<std::uint8_t> seen(count, 0);
    std::vector<int> region;
    std::vector<int> pending;
    for (std::size_t start = 0; start < count; ++start) {
        if (seen[start] != 0 || !inside(picture.pixels[start])) {
            continue;
        }
        region.clear();
        seen[start] = 1;
        pending.push_back(static_cast<int>(start));
        while (!pending.empty()) {
            const int index = pending.back();
            pending.pop_back();
            region.push_back(index);
            const int x = index % picture.width;
            const int y = index / picture.width;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!picture.contains(x + dx, y + dy)) {
                        continue;
                    }
                    const auto next = static_cast<std::size_t>((y + dy) * picture.width + x + dx);
                    if (seen[next] == 0 && inside(picture.pixels[next])) {
                        seen[next] = 1;
                        pending.push_back(static_cast<int>(next));
                    }
                }
            }
        }
        visit(region);
    }
}

// Whether every pixel around `box` (one pixel wide, off-screen ones left out) is black.
bool aloneOnBlack(const Picture& picture, const Box& box) {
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
constexpr int smallestFrameHeight = 8;
constexpr int smallestFramePixels = 8;

// Whether `c` lies, within rounding, on the straight line of blends from `from` to `to`: the
// anti-aliased edge of text drawn in `to` over a background of `from`.
bool isBlend(const Colour& c, const Colour& from, const Colour& to) {
    const double dr = to.r - from.r;
    const double dg = to.g - from.g;
    const double db = to.b - from.b;
    const double length = dr * dr + dg * dg + db * db;
    double t = ((c.r - from.r) * dr + (c.g - from.g) * dg + (c.b - from.b) * db) / length;
    t = std::clamp(t, 0.0, 1.0);
    constexpr double tolerance = 3.0;
    return std::abs(c.r - (from.r + t * dr)) <= tolerance &&
           std::abs(c.g - (from.g + t * dg)) <= tolerance &&
           std::abs(c.b - (from.b + t * db)) <= tolerance;
}

bool isSky(const Colour& c) { return c == black || c == white; }

int judgeSide(const Picture& picture, const Box& box, int side, const FrameKind& kind) {
    const bool horizontal = side < 2;
    const int lines[] = {box.top, box.bottom, box.left, box.right};
    const int line = lines[side];
    const int outside = line + (side % 2 == 0 ? -1 : 1);
    const int from = horizontal ? box.left : box.top;
    const int to = horizontal ? box.right : box.bottom;
    if (outside < 0 || outside >= (horizontal ? picture.height : picture.width)) {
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
    if (!kind.drawnLast && 2 * sky < length) {
        return notJudged;
    }
    return drawn * 100 / length;
}

// White text blended over black leaves greys; full white and black say nothing about how the
// text was rasterised, the grey edges do.
bool isEdgeGrey(const Colour& c) { return c.r == c.g && c.g == c.b && c.r > 0 && c.r < 255; }

}  // namespace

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

Picture pictureOf(SDL_Surface* surface) {
    Picture picture;
    const SurfacePtr rgb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0));
    if (!rgb) {
        return picture;
    }
    picture.width = rgb->w;
    picture.height = rgb->h;
    picture.pixels.reserve(static_cast<std::size_t>(rgb->w) * static_cast<std::size_t>(rgb->h));
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) {
            const std::uint32_t p = row[x];
            picture.pixels.push_back(Colour{static_cast<int>((p >> 16) & 0xff),
                                            static_cast<int>((p >> 8) & 0xff),
                                            static_cast<int>(p & 0xff)});
        }
    }
    return picture;
}

std::optional<Picture> loadPicture(const char* path) {
    const SurfacePtr loaded(IMG_Load(path));
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, IMG_GetError());
        return std::nullopt;
    }
    Picture picture = pictureOf(loaded.get());
    if (picture.pixels.empty()) {
        std::fprintf(stderr, "cannot convert %s: %s\n", path, SDL_GetError());
        return std::nullopt;
    }
    return picture;
}

double layoutScale(const Picture& picture) {
    return std::min(static_cast<double>(picture.width) / layoutWidth,
                    static_cast<double>(picture.height) / layoutHeight);
}

StarCount countStars(const Picture& picture) {
    const double scale = layoutScale(picture);
    const int smallest = std::max(1, static_cast<int>(std::floor(scale + 1e-9)));
    const int largest = std::max(1, static_cast<int>(std::ceil(scale - 1e-9)));
    StarCount count;
    int topmost = picture.height;
    forEachRegion(
        picture, [](const Colour& c) { return c == white; },
        [&](const std::vector<int>& region) {
            Box box;
            for (const int index : region) {
                box.add(index % picture.width, index / picture.width);
            }
            // Anti-aliased text has grey around its white; a star has sky.
            if (!aloneOnBlack(picture, box)) {
                return;
            }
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
    count.topGap = static_cast<int>(std::lround(topmost / scale));
    return count;
}

// A frame is found through its background: the frame colour, the background and the text's
// blends over it hold a label together even where a side is missing, and the frame's box is
// where its colour reaches, so text of the same colour inside changes nothing.
std::vector<Frame> findFrames(const Picture& picture, const FrameKind& kind) {
    std::vector<Frame> frames;
    forEachRegion(
        picture,
        [&](const Colour& c) {
            // Most of the screen is sky, which no label holds: the quick answer first.
            return !isSky(c) && (c == kind.frame || isBlend(c, labelBackground, kind.frame) ||
                                 isBlend(c, labelBackground, kind.text));
        },
        [&](const std::vector<int>& region) {
            Frame frame;
            int framePixels = 0;
            for (const int index : region) {
                if (picture.pixels[static_cast<std::size_t>(index)] == kind.frame) {
                    frame.box.add(index % picture.width, index / picture.width);
                    ++framePixels;
                }
            }
            if (framePixels < smallestFramePixels || frame.box.width() < smallestFrameWidth ||
                frame.box.height() < smallestFrameHeight) {
                return;
            }
            for (int side = 0; side < 4; ++side) {
                frame.sides[static_cast<std::size_t>(side)] =
                    judgeSide(picture, frame.box, side, kind);
            }
            frames.push_back(frame);
        });
    return frames;
}

Area hudCorner(const Picture& picture) {
    return Area{picture.width - picture.width / 4, picture.height - picture.height / 8,
                picture.width / 4, picture.height / 8};
}

BlockShare measureBlocks(const Picture& picture, const Area& area) {
    BlockShare share;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            share.grey += isEdgeGrey(picture.at(x, y)) ? 1 : 0;
        }
    }
    if (share.grey == 0) {
        return share;
    }
    int best = 0;
    for (int alignY = 0; alignY < 2; ++alignY) {
        for (int alignX = 0; alignX < 2; ++alignX) {
            int inBlocks = 0;
            for (int y = area.y + alignY; y + 1 < area.y + area.h; y += 2) {
                for (int x = area.x + alignX; x + 1 < area.x + area.w; x += 2) {
                    const Colour& c = picture.at(x, y);
                    if (isEdgeGrey(c) && picture.at(x + 1, y) == c && picture.at(x, y + 1) == c &&
                        picture.at(x + 1, y + 1) == c) {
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

std::optional<Picture> renderText(TTF_Font* font, const char* text) {
    const SurfacePtr rendered(TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255}));
    if (!rendered) {
        return std::nullopt;
    }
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
    picture.width = ink.width() + 2;
    picture.height = ink.height() + 2;
    picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), black);
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = ink.left; x <= ink.right; ++x) {
            // White at coverage a over black is a grey of a.
            const int a = alphaAt(x, y);
            picture.pixels[static_cast<std::size_t>((y - ink.top + 1) * picture.width + x -
                                                    ink.left + 1)] = Colour{a, a, a};
        }
    }
    return picture;
}

std::optional<TextMatch> findText(const Picture& picture, const Area& area, const Picture& text) {
    constexpr int rounding = 2;
    const int allowed = std::max(1, text.width * text.height / 50);
    // The inked pixels first: at a wrong place they are the first to differ.
    std::vector<int> order(text.pixels.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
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
    const auto solid =
        static_cast<int>(std::count(text.pixels.begin(), text.pixels.end(), Colour{255, 255, 255}));
    for (int i = 0; i < solid; i += std::max(1, solid / 16)) {
        anchors.push_back(order[static_cast<std::size_t>(i)]);
    }
    std::optional<TextMatch> best;
    int bestDiffering = allowed + 1;
    for (int y = area.y; y + text.height <= picture.height && y < area.y + area.h; ++y) {
        for (int x = area.x; x + text.width <= picture.width && x < area.x + area.w; ++x) {
            if (std::any_of(anchors.begin(), anchors.end(),
                            [&](int index) { return differs(x, y, index); })) {
                continue;
            }
            int differing = 0;
            for (const int index : order) {
                differing += differs(x, y, index) ? 1 : 0;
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

}  // namespace screenreader
