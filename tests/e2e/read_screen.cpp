// Reads a screenshot of the game and prints what the end-to-end scripts judge a picture by, one
// `key value...` line each: how many stars are lit, how whole each asteroid label frame and the
// typed-word box are, and whether the HUD's text was rasterised for this screen or magnified
// from the 1920 x 1080 picture.
//
// Usage: meteorkeys_read_screen [--font FONT.ttf] SCREENSHOT.png
//
//   screen W H                   the screenshot's size
//   scale S                      min(W / 1920, H / 1080): how large the layout is drawn
//   stars N                      small white squares alone on black, each of the size a 1 x 1
//                                star takes at this scale
//   other_white N                other white shapes alone on black (the big star, two stars
//                                touching, a star of the wrong size)
//   star_top_gap N               layout rows above the topmost star: a star that leaves at the
//                                bottom comes back just above the top, so after a long frame
//                                (a stalled machine) the stars it moved past the bottom are out
//                                of sight together and leave this band empty
//   frames KIND N                frames of one kind: label (an asteroid's word), target (the
//                                targeted asteroid's word) and box (the typed-word box)
//   frame KIND X Y W H top T bottom B left L right R
//                                one frame: its box on screen and, per side, the percentage of
//                                that side drawn in the frame colour; "-" where the side cannot
//                                be judged (at the screen's edge, or under something drawn later)
//   worst KIND P SIDE X Y        the worst-drawn side of that kind ("worst KIND none" without one)
// With a font (the game's own), for the HUD in the bottom-right corner:
//   hud_grey N                   the corner's anti-aliased grey pixels (white text on black)
//   hud_blocks P                 the percentage of them inside uniform 2 x 2 blocks, at the best
//                                of the four ways to lay a 2 x 2 grid: text magnified twice is
//                                all blocks
//   reference_blocks P           the same for SDL_ttf's own "Score: 0" at 64 points
//   score_text PT found X Y D    "Score: 0" exactly as SDL_ttf renders it at PT = round(32 x S)
//                                points, white over black, stands at (X, Y) with D percent of its
//                                pixels differing (stars under it)
//   score_text PT missing        no such picture in the corner

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int layoutWidth = 1920;
constexpr int layoutHeight = 1080;

struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Colour&) const = default;
};

constexpr Colour black{0, 0, 0};
constexpr Colour white{255, 255, 255};
constexpr Colour labelBackground{0, 43, 54};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    const Colour& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

std::optional<Picture> loadPicture(const char* path) {
    const SurfacePtr loaded(IMG_Load(path));
    if (!loaded) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, IMG_GetError());
        return std::nullopt;
    }
    const SurfacePtr rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (!rgb) {
        std::fprintf(stderr, "cannot convert %s: %s\n", path, SDL_GetError());
        return std::nullopt;
    }
    Picture picture;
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

double layoutScale(const Picture& picture) {
    return std::min(static_cast<double>(picture.width) / layoutWidth,
                    static_cast<double>(picture.height) / layoutHeight);
}

struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive; empty while right < left
    int bottom = -1;

    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    void add(int x, int y) {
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
};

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
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (!picture.contains(nx, ny)) {
                        continue;
                    }
                    const int next = ny * picture.width + nx;
                    if (seen[static_cast<std::size_t>(next)] == 0 &&
                        inside(picture.pixels[static_cast<std::size_t>(next)])) {
                        seen[static_cast<std::size_t>(next)] = 1;
                        pending.push_back(next);
                    }
                }
            }
        }
        visit(region);
    }
}

// ---- Stars ----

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

void printStars(const Picture& picture) {
    // A 1 x 1 star covers one screen pixel when the layout is shrunk, and an s x s square when it
    // is enlarged; where s is not whole, rounding its edges gives floor(s) or ceil(s).
    const double scale = layoutScale(picture);
    const int smallest = std::max(1, static_cast<int>(std::floor(scale + 1e-9)));
    const int largest = std::max(1, static_cast<int>(std::ceil(scale - 1e-9)));
    int stars = 0;
    int other = 0;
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
                ++stars;
                topmost = std::min(topmost, box.top);
            } else {
                ++other;
            }
        });
    std::printf("stars %d\nother_white %d\nstar_top_gap %d\n", stars, other,
                static_cast<int>(std::lround(topmost / scale)));
}

// ---- Frames ----

struct FrameKind {
    const char* name;
    Colour frame;
    // What the text inside is drawn in; label text is the frame's colour.
    Colour text;
    // Nothing is drawn over the typed-word box, while a label can pass under the ship's box, the
    // HUD or another asteroid: only a label's sides can be hidden rather than lost.
    bool drawnLast;
};

constexpr FrameKind frameKinds[] = {
    {"label", {220, 50, 47}, {220, 50, 47}, false},
    {"target", {133, 153, 0}, {133, 153, 0}, false},
    {"box", {38, 139, 210}, {238, 232, 213}, true},
};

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

constexpr int notJudged = -1;

struct Side {
    const char* name;
    int percent = notJudged;
};

struct Frame {
    Box box;
    Side sides[4]{{"top"}, {"bottom"}, {"left"}, {"right"}};
};

bool isSky(const Colour& c) { return c == black || c == white; }

// The share of one side of `box` drawn in `colour`, in whole percent rounded down, so that 100
// means every pixel; notJudged when the side lies on the screen's edge or, for a frame that
// others can cover, when most of the line just outside it is not sky.
int judgeSide(const Picture& picture, const Box& box, int side, const FrameKind& kind) {
    const bool horizontal = side < 2;
    const int lines[] = {box.top, box.bottom, box.left, box.right};
    const int line = lines[side];
    const int outward = side % 2 == 0 ? -1 : 1;
    const int from = horizontal ? box.left : box.top;
    const int to = horizontal ? box.right : box.bottom;
    const int outside = line + outward;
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

// A frame is found through its background: the frame colour, the background and the text's
// blends over it hold a label together even where a side is missing, and the frame's box is
// where its colour reaches, so text of the same colour inside changes nothing.
std::vector<Frame> findFrames(const Picture& picture, const FrameKind& kind) {
    std::vector<Frame> frames;
    forEachRegion(
        picture,
        [&](const Colour& c) {
            return c == kind.frame || isBlend(c, labelBackground, kind.frame) ||
                   isBlend(c, labelBackground, kind.text);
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
                frame.sides[side].percent = judgeSide(picture, frame.box, side, kind);
            }
            frames.push_back(frame);
        });
    return frames;
}

void printFrames(const Picture& picture) {
    for (const FrameKind& kind : frameKinds) {
        const std::vector<Frame> frames = findFrames(picture, kind);
        std::printf("frames %s %zu\n", kind.name, frames.size());
        const Frame* worstFrame = nullptr;
        const Side* worstSide = nullptr;
        for (const Frame& frame : frames) {
            std::printf("frame %s %d %d %d %d", kind.name, frame.box.left, frame.box.top,
                        frame.box.width(), frame.box.height());
            for (const Side& side : frame.sides) {
                if (side.percent == notJudged) {
                    std::printf(" %s -", side.name);
                    continue;
                }
                std::printf(" %s %d", side.name, side.percent);
                if (worstSide == nullptr || side.percent < worstSide->percent) {
                    worstFrame = &frame;
                    worstSide = &side;
                }
            }
            std::printf("\n");
        }
        if (worstSide == nullptr) {
            std::printf("worst %s none\n", kind.name);
        } else {
            std::printf("worst %s %d %s %d %d\n", kind.name, worstSide->percent, worstSide->name,
                        worstFrame->box.left, worstFrame->box.top);
        }
    }
}

// ---- Text ----

constexpr const char* hudScoreText = "Score: 0";
constexpr int hudPointSize = 32;

struct Area {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Where the HUD stands: the bottom-right quarter of the width and eighth of the height.
Area hudCorner(const Picture& picture) {
    return Area{picture.width - picture.width / 4, picture.height - picture.height / 8,
                picture.width / 4, picture.height / 8};
}

// White text blended over black leaves greys; full white and black say nothing about how the
// text was rasterised, the grey edges do.
bool isEdgeGrey(const Colour& c) { return c.r == c.g && c.g == c.b && c.r > 0 && c.r < 255; }

struct BlockShare {
    int grey = 0;
    int percent = 0;
};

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
                    if (!isEdgeGrey(c)) {
                        continue;
                    }
                    if (picture.at(x + 1, y) == c && picture.at(x, y + 1) == c &&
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

// `text` as SDL_ttf renders it in white, blended over black, cropped to its ink with one black
// pixel around it.
std::optional<Picture> renderText(const char* fontPath, int pointSize, const char* text) {
    const FontPtr font(TTF_OpenFont(fontPath, pointSize));
    if (!font) {
        std::fprintf(stderr, "cannot open the font %s: %s\n", fontPath, TTF_GetError());
        return std::nullopt;
    }
    const SurfacePtr rendered(
        TTF_RenderUTF8_Blended(font.get(), text, SDL_Color{255, 255, 255, 255}));
    if (!rendered) {
        std::fprintf(stderr, "cannot render \"%s\": %s\n", text, TTF_GetError());
        return std::nullopt;
    }
    const SurfacePtr argb(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        std::fprintf(stderr, "cannot convert the rendered text: %s\n", SDL_GetError());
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

// Finds `text` in `area` pixel for pixel, up to one differing in fifty (a star or two under
// it); an exact copy differs from SDL_ttf's picture by a blending rounding at most.
void printTextMatch(const Picture& picture, const Area& area, const Picture& text, int pointSize) {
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
    int bestX = 0;
    int bestY = 0;
    int bestDiffering = allowed + 1;
    for (int y = area.y; y + text.height <= picture.height && y < area.y + area.h; ++y) {
        for (int x = area.x; x + text.width <= picture.width && x < area.x + area.w; ++x) {
            int differing = 0;
            for (const int index : order) {
                differing += differs(x, y, index) ? 1 : 0;
                if (differing >= bestDiffering) {
                    break;
                }
            }
            if (differing < bestDiffering) {
                bestDiffering = differing;
                bestX = x;
                bestY = y;
            }
        }
    }
    if (bestDiffering > allowed) {
        std::printf("score_text %d missing\n", pointSize);
        return;
    }
    std::printf("score_text %d found %d %d %.1f\n", pointSize, bestX, bestY,
                100.0 * bestDiffering / static_cast<double>(text.pixels.size()));
}

bool printText(const Picture& picture, const char* fontPath) {
    const Area corner = hudCorner(picture);
    const BlockShare hud = measureBlocks(picture, corner);
    std::printf("hud_grey %d\nhud_blocks %d\n", hud.grey, hud.percent);

    // What text rasterised at twice the size gives, to set a magnified picture against.
    const std::optional<Picture> reference = renderText(fontPath, 2 * hudPointSize, hudScoreText);
    if (!reference) {
        return false;
    }
    const BlockShare own =
        measureBlocks(*reference, Area{0, 0, reference->width, reference->height});
    std::printf("reference_blocks %d\n", own.percent);

    const int pointSize =
        std::max(1, static_cast<int>(std::lround(hudPointSize * layoutScale(picture))));
    const std::optional<Picture> score = renderText(fontPath, pointSize, hudScoreText);
    if (!score) {
        return false;
    }
    printTextMatch(picture, corner, *score, pointSize);
    return true;
}

struct Libraries {
    Libraries() { ok = TTF_Init() == 0 && IMG_Init(IMG_INIT_PNG) == IMG_INIT_PNG; }
    ~Libraries() {
        IMG_Quit();
        TTF_Quit();
    }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
    bool ok = false;
};

}  // namespace

int main(int argc, char** argv) {
    const char* fontPath = nullptr;
    const char* screenshot = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--font" && i + 1 < argc) {
            fontPath = argv[++i];
        } else if (screenshot == nullptr && argument.rfind("--", 0) != 0) {
            screenshot = argv[i];
        } else {
            screenshot = nullptr;
            break;
        }
    }
    if (screenshot == nullptr) {
        std::fprintf(stderr, "usage: %s [--font FONT.ttf] SCREENSHOT.png\n", argv[0]);
        return 2;
    }
    const Libraries libraries;
    if (!libraries.ok) {
        std::fprintf(stderr, "cannot start SDL_ttf or SDL_image: %s\n", SDL_GetError());
        return 2;
    }
    const std::optional<Picture> picture = loadPicture(screenshot);
    if (!picture) {
        return 2;
    }
    std::printf("screen %d %d\nscale %.4f\n", picture->width, picture->height,
                layoutScale(*picture));
    printStars(*picture);
    printFrames(*picture);
    if (fontPath != nullptr && !printText(*picture, fontPath)) {
        return 2;
    }
    return 0;
}
