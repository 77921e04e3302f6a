#pragma once

// Reads the game's picture back from a screenshot at any screen size: the stars lit, how whole
// the label frames and the typed-word box are, and whether text was rasterised for the screen.
// It knows the picture (colours, sizes, the 1920 x 1080 layout), not the game's code, so that
// the end-to-end scripts judge what a player sees.

#include <SDL_surface.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace screenreader {

constexpr int layoutWidth = 1920;
constexpr int layoutHeight = 1080;

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Colour&) const = default;
};
// Three bytes a pixel: a 7680 x 4320 screenshot is held in 100 MB.
static_assert(sizeof(Colour) == 3);

constexpr Colour black{0, 0, 0};
constexpr Colour white{255, 255, 255};
// Behind an asteroid's word and inside the typed-word box.
constexpr Colour labelBackground{0, 43, 54};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    const Colour& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The opaque colours of a surface of any format, read in place without a converted copy.
Picture pictureOf(SDL_Surface* surface);
// A PNG screenshot; prints why and gives nothing when it cannot be read.
std::optional<Picture> loadPicture(const char* path);

// min(W / 1920, H / 1080): how large the layout is drawn on this screen.
double layoutScale(const Picture& picture);

struct Area {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Where the layout lies: scaled to fit and centred, with black bars beside it where the
// screen's shape differs. The game may round its edges a pixel the other way, so what is read
// near them allows for that.
Area layoutArea(const Picture& picture);
// A rectangle of the 1920 x 1080 layout on this picture's pixels.
Area onScreen(const Picture& picture, const Area& layoutRectangle);

// Inclusive bounds; empty while right < left.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    void add(int x, int y);
};

struct StarCount {
    // White squares alone on black in the layout's area, each the size a 1 x 1 star takes at
    // this scale: one pixel on a shrunk layout, s x s on an enlarged one (floor(s) or ceil(s)
    // where s is not whole).
    int stars = 0;
    // Other white shapes alone on black: the big star, two stars touching, a wrong size.
    int other = 0;
    // Layout rows between the layout's top and the topmost star. A star that leaves at the
    // bottom comes back just above the top, so after a long frame the stars it moved past the
    // bottom are out of sight together and this band is empty.
    int topGap = layoutHeight;
};

StarCount countStars(const Picture& picture);

struct FrameKind {
    const char* name;
    Colour frame;
    // What the text inside is drawn in.
    Colour text;
    // Nothing is drawn over the typed-word box, while a label can pass under the ship, the box
    // or another asteroid: only a label's side can be hidden rather than lost.
    bool drawnLast;
};

// An asteroid's word, a targeted asteroid's word, and the typed-word box.
constexpr std::array<FrameKind, 3> frameKinds{{
    {"label", {220, 50, 47}, {220, 50, 47}, false},
    {"target", {133, 153, 0}, {133, 153, 0}, false},
    {"box", {38, 139, 210}, {238, 232, 213}, true},
}};

constexpr int notJudged = -1;
constexpr std::array<const char*, 4> sideNames{"top", "bottom", "left", "right"};

struct Frame {
    // Where the frame colour reaches.
    Box box;
    // Per side, in the order of sideNames: the whole percentage drawn in the frame colour, so
    // that 100 is every pixel; notJudged on the edge of the layout's area, where the picture is
    // cut, or where most of the line just outside a label's side is not sky (something drawn
    // later covers it).
    std::array<int, 4> sides{notJudged, notJudged, notJudged, notJudged};
};

std::vector<Frame> findFrames(const Picture& picture, const FrameKind& kind);

// Where the HUD stands: the bottom-right quarter of the layout's width and eighth of its height.
Area hudCorner(const Picture& picture);

struct BlockShare {
    // Pixels of grey (white text's anti-aliased edges over black) in the area.
    int grey = 0;
    // The whole percentage of them in uniform 2 x 2 blocks, at the best of the four ways to lay
    // the grid: text magnified twice is all blocks, text rasterised at the size almost none.
    int percent = 0;
};

BlockShare measureBlocks(const Picture& picture, const Area& area);

// `text` as SDL_ttf renders it in white, blended over black, cropped to its ink with one black
// pixel around; nothing for text without ink.
std::optional<Picture> renderText(TTF_Font* font, const char* text);

struct TextMatch {
    // The top-left corner of `text`'s picture, one pixel outside its ink.
    int x = 0;
    int y = 0;
    double differingPercent = 0.0;
};

// Where `text` stands in `area` pixel for pixel (within a blending rounding), up to one pixel in
// fifty differing for a star or two under it.
std::optional<TextMatch> findText(const Picture& picture, const Area& area, const Picture& text);

// The parts of the picture that chance does not change, in the layout's coordinates: the menu's
// title and items, the HUD, the typed-word box.
struct Part {
    const char* name;
    Area layout;
};
constexpr std::array<Part, 4> steadyParts{{
    {"title", {0, 100, 1920, 220}},
    {"items", {0, 420, 1920, 260}},
    {"hud", {1440, 945, 480, 135}},
    {"box", {775, 1017, 370, 57}},
}};

struct Sameness {
    // Pixels of the part that are not black in one picture or the other, leaving out the stars
    // (white shapes alone on black) of both.
    int inked = 0;
    // Those whose colour differs by more than a blending rounding.
    int differing = 0;
    // differing as a percentage of inked; 0 for a part without ink.
    double percent = 0.0;
};

// How far a part of `picture` differs from the same part of `reference`, a picture of the same
// size.
Sameness compareAt(const Picture& picture, const Picture& reference, const Area& layoutRectangle);

}  // namespace screenreader
