// The screen reader that the end-to-end scripts judge the picture by, on pictures drawn here the
// right way and the ways the picture breaks, full-screen and between black bars: if it misses a
// lost side, counts a wrong-sized star or reads the bars as sky, the scripts pass a broken
// picture or fail a right one.

#include "e2e/screen_reading.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common.h"
#include "session.h"
#include "text.h"

namespace meteorkeys::testing {
namespace {

using screenreader::Colour;
using screenreader::Frame;
using screenreader::FrameKind;
using screenreader::notJudged;
using screenreader::Picture;

constexpr Colour labelRed{220, 50, 47};
constexpr Colour targetGreen{133, 153, 0};
constexpr Colour boxBlue{38, 139, 210};
constexpr Colour typedText{238, 232, 213};
constexpr Colour asteroidGrey{120, 118, 115};

FrameKind kind(const std::string& name) {
    for (const FrameKind& k : screenreader::frameKinds) {
        if (name == k.name) {
            return k;
        }
    }
    throw std::invalid_argument("no frame kind " + name);
}

struct ScreenSize {
    int width;
    int height;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

double scaleOf(const ScreenSize& size) {
    return std::min(size.width / 1920.0, size.height / 1080.0);
}

// The layout scaled to fit and centred, as the game lays it out.
SDL_Rect layoutOn(const ScreenSize& size) {
    const double scale = scaleOf(size);
    const int w = static_cast<int>(std::lround(1920 * scale));
    const int h = static_cast<int>(std::lround(1080 * scale));
    return SDL_Rect{(size.width - w) / 2, (size.height - h) / 2, w, h};
}

// At least one pixel, as a picture that keeps its thin lines draws a one-pixel line.
int pixelsFor(double layoutPixels) {
    return std::max(1, static_cast<int>(std::lround(layoutPixels)));
}

// A screenshot being made: a black surface drawn on with SDL's own blits, cut at the layout's
// edges as the game cuts what sticks out of it off the bars.
class Canvas {
public:
    Canvas(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_FillRect(surface_.get(), nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
        const SDL_Rect layout = layoutOn(ScreenSize{width, height});
        SDL_SetClipRect(surface_.get(), &layout);
    }

    void fill(int x, int y, int w, int h, Colour c) {
        const SDL_Rect rect{x, y, w, h};
        SDL_FillRect(surface_.get(), &rect,
                     SDL_MapRGB(surface_->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                static_cast<Uint8>(c.b)));
    }

    // `text` as SDL_ttf renders it, blended over what is there, its surface's corner at (x, y),
    // `magnified` times its size with nearest sampling; where it landed.
    SDL_Rect write(const std::string& text, int pointSize, Colour c, int x, int y,
                   double magnified = 1.0) {
        const FontPtr font(TTF_OpenFont(fontPath, pointSize));
        EXPECT_NE(font, nullptr) << TTF_GetError();
        if (!font) {
            return {};
        }
        const SurfacePtr rendered(
            TTF_RenderUTF8_Blended(font.get(), text.c_str(),
                                   SDL_Color{static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                             static_cast<Uint8>(c.b), 255}));
        EXPECT_NE(rendered, nullptr) << TTF_GetError();
        if (!rendered) {
            return {};
        }
        SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect at{x, y, static_cast<int>(std::lround(rendered->w * magnified)),
                    static_cast<int>(std::lround(rendered->h * magnified))};
        SDL_BlitScaled(rendered.get(), nullptr, surface_.get(), &at);
        return at;
    }

    // A label or the typed-word box the way the game lays it out: a frame `thickness` pixels
    // wide around the background, text inside.
    SDL_Rect frame(int x, int y, int w, int h, int thickness, Colour frameColour, Colour textColour,
                   int pointSize) {
        fill(x, y, w, h, frameColour);
        fill(x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness,
             screenreader::labelBackground);
        write("smite", pointSize, textColour, x + 2 * thickness, y + 2 * thickness);
        return SDL_Rect{x, y, w, h};
    }

    Picture picture() const { return screenreader::pictureOf(surface_.get()); }

private:
    SurfacePtr surface_;
};

class ScreenReadingTest : public ::testing::TestWithParam<ScreenSize> {
protected:
    int width() const { return GetParam().width; }
    int height() const { return GetParam().height; }
    double scale() const { return scaleOf(GetParam()); }
    SDL_Rect layout() const { return layoutOn(GetParam()); }
    // A length of the layout on this screen.
    int at(double layout) const { return static_cast<int>(std::lround(layout * scale())); }
    // Where a column or a row of the layout lands on this screen, past the bars.
    int x(double layoutX) const { return layout().x + at(layoutX); }
    int y(double layoutY) const { return layout().y + at(layoutY); }
};

// ---- Stars ----

TEST_P(ScreenReadingTest, CountsEveryStarOfTheSizeA1x1StarTakesAndNothingElse) {
    Canvas canvas(width(), height());
    const int side = pixelsFor(scale());
    // Eleven rows of ten, apart from each other, the first on layout row 40.
    for (int row = 0; row < 11; ++row) {
        for (int column = 0; column < 10; ++column) {
            canvas.fill(x(40 + 170 * column), y(40 + 90 * row), side, side, screenreader::white);
        }
    }
    const screenreader::StarCount stars = screenreader::countStars(canvas.picture());
    EXPECT_EQ(stars.stars, 110);
    EXPECT_EQ(stars.other, 0);
    EXPECT_NEAR(stars.topGap, 40, 1);
}

TEST_P(ScreenReadingTest, LeavesOutStarsOfAnotherSizeAndWhiteTouchingText) {
    Canvas canvas(width(), height());
    const int side = pixelsFor(scale());
    canvas.fill(x(100), y(500), side, side, screenreader::white);
    // The big star, and a 1 x 1 star drawn larger than any rounding of its edges gives.
    canvas.fill(x(300), y(500), pixelsFor(4 * scale()), pixelsFor(4 * scale()),
                screenreader::white);
    const int tooLarge = static_cast<int>(std::ceil(scale())) + 1;
    canvas.fill(x(500), y(500), tooLarge, tooLarge, screenreader::white);
    // White inside anti-aliased text has grey beside it.
    canvas.fill(x(700), y(500), side, side, screenreader::white);
    canvas.fill(x(700) + side, y(500), 1, side, Colour{128, 128, 128});
    const screenreader::StarCount stars = screenreader::countStars(canvas.picture());
    EXPECT_EQ(stars.stars, 1);
    EXPECT_EQ(stars.other, 2);
    EXPECT_NEAR(stars.topGap, 500, 1);
}

TEST(ScreenReadingStars, AtTwiceTheLayoutALonePixelIsNotAStar) {
    Canvas canvas(3840, 2160);
    canvas.fill(100, 100, 1, 1, screenreader::white);
    canvas.fill(200, 100, 2, 2, screenreader::white);
    canvas.fill(300, 100, 2, 1, screenreader::white);
    const screenreader::StarCount stars = screenreader::countStars(canvas.picture());
    EXPECT_EQ(stars.stars, 1);
    EXPECT_EQ(stars.other, 2);
}

// ---- Frames ----

::testing::AssertionResult whole(const Frame& frame) {
    for (std::size_t side = 0; side < 4; ++side) {
        if (frame.sides[side] != 100) {
            return ::testing::AssertionFailure()
                   << screenreader::sideNames[side] << " side read as " << frame.sides[side];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_P(ScreenReadingTest, FindsWholeLabelsAndTheTypedWordBoxEachAsItsOwnKind) {
    Canvas canvas(width(), height());
    const int thickness = pixelsFor(scale());
    const SDL_Rect label = canvas.frame(x(400), y(300), at(120), at(28), thickness, labelRed,
                                        labelRed, pixelsFor(20 * scale()));
    const SDL_Rect target = canvas.frame(x(900), y(500), at(120), at(28), thickness, targetGreen,
                                         targetGreen, pixelsFor(20 * scale()));
    const SDL_Rect box = canvas.frame(x(779), y(1021), at(362), at(49), thickness, boxBlue,
                                      typedText, pixelsFor(32 * scale()));
    const Picture picture = canvas.picture();

    for (const auto& [name, drawn] :
         {std::pair{"label", label}, std::pair{"target", target}, std::pair{"box", box}}) {
        SCOPED_TRACE(name);
        const std::vector<Frame> frames = screenreader::findFrames(picture, kind(name));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(whole(frames[0]));
        EXPECT_EQ(frames[0].box.left, drawn.x);
        EXPECT_EQ(frames[0].box.top, drawn.y);
        EXPECT_EQ(frames[0].box.width(), drawn.w);
        EXPECT_EQ(frames[0].box.height(), drawn.h);
    }
}

// A side thinner than a pixel that covers no pixel centre leaves the background's edge where
// the frame should be: painting the background over one side is what the screen shows then.
TEST_P(ScreenReadingTest, ReadsASideThatIsNotDrawnAsAlmostNothing) {
    const int thickness = pixelsFor(scale());
    for (const char* name : {"label", "box"}) {
        SCOPED_TRACE(name);
        const FrameKind frameKind = kind(name);
        // One frame per lost side, side by side.
        Canvas canvas(width(), height());
        std::vector<int> lefts;
        for (std::size_t lost = 0; lost < 4; ++lost) {
            const SDL_Rect f =
                canvas.frame(x(100 + 400 * static_cast<int>(lost)), y(400), at(160), at(40),
                             thickness, frameKind.frame, frameKind.text, pixelsFor(20 * scale()));
            lefts.push_back(f.x);
            const SDL_Rect lines[] = {{f.x, f.y, f.w, thickness},
                                      {f.x, f.y + f.h - thickness, f.w, thickness},
                                      {f.x, f.y, thickness, f.h},
                                      {f.x + f.w - thickness, f.y, thickness, f.h}};
            SDL_Rect gone = lines[lost];
            // The background reaches where the side was, between the two sides beside it.
            if (lost < 2) {
                gone.x += thickness;
                gone.w -= 2 * thickness;
            } else {
                gone.y += thickness;
                gone.h -= 2 * thickness;
            }
            canvas.fill(gone.x, gone.y, gone.w, gone.h, screenreader::labelBackground);
        }
        const std::vector<Frame> frames = screenreader::findFrames(canvas.picture(), frameKind);
        ASSERT_EQ(frames.size(), 4u);
        for (const Frame& frame : frames) {
            const auto lost = static_cast<std::size_t>(
                std::find(lefts.begin(), lefts.end(), frame.box.left) - lefts.begin());
            ASSERT_LT(lost, 4u) << "a frame at column " << frame.box.left;
            SCOPED_TRACE(std::string(screenreader::sideNames[lost]) + " side lost");
            for (std::size_t side = 0; side < 4; ++side) {
                if (side == lost) {
                    EXPECT_GE(frame.sides[side], 0);
                    EXPECT_LE(frame.sides[side], 10);
                } else {
                    EXPECT_EQ(frame.sides[side], 100) << screenreader::sideNames[side];
                }
            }
        }
    }
}

TEST_P(ScreenReadingTest, LeavesALabelSideUnjudgedUnderAnAsteroidOrAtTheEdgeButNotTheBoxs) {
    Canvas canvas(width(), height());
    const int thickness = pixelsFor(scale());
    // An asteroid drawn later over the right end of a label.
    const SDL_Rect covered = canvas.frame(x(400), y(300), at(120), at(28), thickness, labelRed,
                                          labelRed, pixelsFor(20 * scale()));
    canvas.fill(covered.x + covered.w - at(30), covered.y - at(20), at(64), at(64), asteroidGrey);
    // A label half above the layout's top edge, and one half beyond its right edge.
    canvas.frame(x(800), y(-14), at(120), at(28), thickness, labelRed, labelRed,
                 pixelsFor(20 * scale()));
    canvas.frame(x(1860), y(600), at(120), at(28), thickness, labelRed, labelRed,
                 pixelsFor(20 * scale()));
    // Labels under the typed-word box's top, which the box covers: the line above the box is
    // mostly label, and still the box's top is judged.
    for (const int left : {785, 905, 1025}) {
        canvas.frame(x(left), y(1005), at(110), at(28), thickness, labelRed, labelRed,
                     pixelsFor(20 * scale()));
    }
    canvas.frame(x(779), y(1021), at(362), at(49), thickness, boxBlue, typedText,
                 pixelsFor(32 * scale()));
    const Picture picture = canvas.picture();

    const std::vector<Frame> labels = screenreader::findFrames(picture, kind("label"));
    ASSERT_EQ(labels.size(), 6u);
    for (const Frame& label : labels) {
        SCOPED_TRACE("label at (" + std::to_string(label.box.left) + ", " +
                     std::to_string(label.box.top) + ")");
        for (std::size_t side = 0; side < 4; ++side) {
            EXPECT_TRUE(label.sides[side] == 100 || label.sides[side] == notJudged)
                << screenreader::sideNames[side] << " side read as " << label.sides[side];
        }
    }
    const auto sideOf = [&](int left, std::size_t side) {
        for (const Frame& label : labels) {
            if (label.box.left == left) {
                return label.sides[side];
            }
        }
        return -2;
    };
    EXPECT_EQ(sideOf(covered.x, 3), notJudged);
    EXPECT_EQ(sideOf(x(800), 0), notJudged);
    EXPECT_EQ(sideOf(x(800), 1), 100);
    EXPECT_EQ(sideOf(x(1860), 3), notJudged);
    EXPECT_EQ(sideOf(x(1860), 0), 100);
    EXPECT_EQ(sideOf(x(1860), 2), 100);

    const std::vector<Frame> boxes = screenreader::findFrames(picture, kind("box"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(whole(boxes[0]));
}

// ---- Text ----

int hudPoints(double scale) { return static_cast<int>(std::lround(hudFontSize * scale)); }

std::optional<Picture> rendered(int pointSize) {
    const FontPtr font(TTF_OpenFont(fontPath, pointSize));
    if (!font) {
        ADD_FAILURE() << TTF_GetError();
        return std::nullopt;
    }
    return screenreader::renderText(font.get(), "Score: 0");
}

TEST_P(ScreenReadingTest, FindsTheHudTextRasterisedAtTheScreensSizeWhereItStands) {
    Canvas canvas(width(), height());
    const int points = hudPoints(scale());
    const SDL_Rect written =
        canvas.write("Score: 0", points, screenreader::white, x(1720), y(1030));
    Picture picture = canvas.picture();
    const screenreader::Area corner = screenreader::hudCorner(picture);
    const std::optional<Picture> text = rendered(points);
    ASSERT_TRUE(text);

    const std::optional<screenreader::TextMatch> match =
        screenreader::findText(picture, corner, *text);
    ASSERT_TRUE(match);
    EXPECT_GE(match->x, written.x - 1);
    EXPECT_LE(match->x + text->width, written.x + written.w + 1);
    EXPECT_GE(match->y, written.y - 1);
    EXPECT_LE(match->y + text->height, written.y + written.h + 1);
    EXPECT_EQ(match->differingPercent, 0.0);
    EXPECT_LT(screenreader::measureBlocks(picture, corner).percent, 10);

    // A star in the text's blank space is let through.
    const auto blank =
        std::find(text->pixels.begin() + text->width + 1, text->pixels.end(), screenreader::black);
    ASSERT_NE(blank, text->pixels.end());
    const auto index = static_cast<int>(blank - text->pixels.begin());
    picture.pixels[static_cast<std::size_t>((match->y + index / text->width) * width() + match->x +
                                            index % text->width)] = screenreader::white;
    const std::optional<screenreader::TextMatch> withStar =
        screenreader::findText(picture, corner, *text);
    ASSERT_TRUE(withStar);
    EXPECT_EQ(withStar->x, match->x);
    EXPECT_EQ(withStar->y, match->y);
    EXPECT_GT(withStar->differingPercent, 0.0);

    // The next size up or down is another picture.
    for (const int other : {points - 1, points + 1}) {
        const std::optional<Picture> wrong = rendered(other);
        ASSERT_TRUE(wrong);
        EXPECT_FALSE(screenreader::findText(picture, corner, *wrong)) << other << " pt";
    }
}

// On every screen but the layout's own.
class ResampledTextTest : public ScreenReadingTest {};

TEST_P(ResampledTextTest, TellsTheLayoutsTextResampledFromTheScreensOwn) {
    Canvas canvas(width(), height());
    canvas.write("Score: 0", hudFontSize, screenreader::white, x(1720), y(1030), scale());
    const Picture picture = canvas.picture();
    const std::optional<Picture> text = rendered(hudPoints(scale()));
    ASSERT_TRUE(text);
    EXPECT_FALSE(screenreader::findText(picture, screenreader::hudCorner(picture), *text));
    const screenreader::BlockShare blocks =
        screenreader::measureBlocks(picture, screenreader::hudCorner(picture));
    EXPECT_GT(blocks.grey, 20);
    if (scale() == 2.0) {
        EXPECT_EQ(blocks.percent, 100);
    }
}

// ---- The layout's area ----

TEST(ScreenReadingLayout, FindsTheLayoutBetweenTheBarsOfEveryShape) {
    struct Case {
        ScreenSize screen;
        screenreader::Area layout;
    };
    for (const Case& c :
         {Case{{1920, 1080}, {0, 0, 1920, 1080}}, Case{{1366, 768}, {0, 0, 1365, 768}},
          Case{{1280, 1024}, {0, 152, 1280, 720}}, Case{{1080, 1920}, {0, 656, 1080, 608}},
          Case{{5120, 1440}, {1280, 0, 2560, 1440}}, Case{{7680, 4320}, {0, 0, 7680, 4320}}}) {
        SCOPED_TRACE(std::to_string(c.screen.width) + " x " + std::to_string(c.screen.height));
        Picture picture;
        picture.width = c.screen.width;
        picture.height = c.screen.height;
        const screenreader::Area area = screenreader::layoutArea(picture);
        EXPECT_EQ(area.x, c.layout.x);
        EXPECT_EQ(area.y, c.layout.y);
        EXPECT_EQ(area.w, c.layout.w);
        EXPECT_EQ(area.h, c.layout.h);
    }
}

// The HUD and the stars are read in the layout, not in the bars: a screen between bars has its
// HUD corner and its top edge where the layout's are.
TEST(ScreenReadingLayout, ReadsTheHudCornerAndTheTopGapInTheLayoutNotTheBars) {
    Canvas canvas(1280, 1024);
    Picture picture = canvas.picture();
    const screenreader::Area corner = screenreader::hudCorner(picture);
    EXPECT_EQ(corner.x, 1280 - 320);
    EXPECT_EQ(corner.y, 152 + 720 - 90);
    EXPECT_EQ(corner.w, 320);
    EXPECT_EQ(corner.h, 90);

    // A star on the layout's first row leaves no gap above it, though 152 rows of bar do.
    canvas.fill(600, 152, 1, 1, screenreader::white);
    picture = canvas.picture();
    EXPECT_EQ(screenreader::countStars(picture).stars, 1);
    EXPECT_EQ(screenreader::countStars(picture).topGap, 0);
}

// ---- Reading screenshots ----

// A screenshot is read in its own format, whatever ImageMagick or SDL_image made of it: packed
// three bytes a pixel, four with or without alpha, sixteen bits, or a palette.
TEST(ScreenReadingFormats, ReadsEveryPixelFormatToTheSameColours) {
    const std::vector<Colour> colours{labelRed,  targetGreen,         boxBlue,
                                      typedText, screenreader::white, screenreader::black};
    const int width = static_cast<int>(colours.size());
    for (const Uint32 format :
         {SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_ARGB8888,
          SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_INDEX8}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        const SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, 2, 0, format));
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        if (surface->format->palette != nullptr) {
            std::vector<SDL_Color> palette;
            for (const Colour& c : colours) {
                palette.push_back(SDL_Color{c.r, c.g, c.b, 255});
            }
            SDL_SetPaletteColors(surface->format->palette, palette.data(), 0,
                                 static_cast<int>(palette.size()));
        }
        for (int i = 0; i < width; ++i) {
            const SDL_Rect column{i, 0, 1, 2};
            const Colour& c = colours[static_cast<std::size_t>(i)];
            SDL_FillRect(surface.get(), &column, SDL_MapRGB(surface->format, c.r, c.g, c.b));
        }
        const Picture picture = screenreader::pictureOf(surface.get());
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, 2);
        for (int i = 0; i < width; ++i) {
            EXPECT_EQ(picture.at(i, 1), colours[static_cast<std::size_t>(i)]) << "column " << i;
        }
    }
}

// ---- Parts that chance does not change ----

const screenreader::Part& part(const std::string& name) {
    for (const screenreader::Part& p : screenreader::steadyParts) {
        if (name == p.name) {
            return p;
        }
    }
    throw std::invalid_argument("no part " + name);
}

// The HUD and the typed-word box the way a game starts, over stars of its own.
Picture gameStart(const ScreenSize& size, int seed, double magnified = 1.0) {
    Canvas canvas(size.width, size.height);
    const SDL_Rect layout = layoutOn(size);
    const double scale = scaleOf(size);
    const auto place = [&](double layoutX, double layoutY) {
        return SDL_Point{layout.x + static_cast<int>(std::lround(layoutX * scale)),
                         layout.y + static_cast<int>(std::lround(layoutY * scale))};
    };
    // Stars at places of their own, some in the parts compared, none touching the text.
    for (int i = 0; i < 40; ++i) {
        const SDL_Point star =
            place(1450 + (i * 37 + seed * 11) % 460, 950 + (i * 53 + seed * 7) % 2);
        canvas.fill(star.x, star.y, pixelsFor(scale), pixelsFor(scale), screenreader::white);
    }
    const int points = magnified == 1.0 ? pixelsFor(hudFontSize * scale) : hudFontSize;
    const SDL_Point score = place(1720, 1030);
    canvas.write("Score: 0", points, screenreader::white, score.x, score.y, magnified);
    const SDL_Point box = place(779, 1021);
    canvas.frame(box.x, box.y, pixelsFor(362 * scale), pixelsFor(49 * scale), pixelsFor(scale),
                 boxBlue, typedText, pixelsFor(32 * scale));
    return canvas.picture();
}

TEST_P(ScreenReadingTest, TheSamePartsOverOtherStarsAreTheSame) {
    const Picture one = gameStart(GetParam(), 1);
    const Picture other = gameStart(GetParam(), 2);
    for (const char* name : {"hud", "box"}) {
        SCOPED_TRACE(name);
        const screenreader::Sameness same = screenreader::compareAt(one, other, part(name).layout);
        EXPECT_GT(same.inked, 50);
        EXPECT_EQ(same.differing, 0);
        EXPECT_EQ(same.percent, 0.0);
    }
}

TEST_P(ScreenReadingTest, ADifferentPartIsToldApart) {
    const Picture right = gameStart(GetParam(), 1);
    Picture broken = right;
    // The box's top side lost to its background.
    const int thickness = pixelsFor(scale());
    for (int column = x(779) + thickness; column < x(779) + at(362) - thickness; ++column) {
        for (int row = y(1021); row < y(1021) + thickness; ++row) {
            broken.pixels[static_cast<std::size_t>(row * width() + column)] =
                screenreader::labelBackground;
        }
    }
    const screenreader::Sameness box = screenreader::compareAt(broken, right, part("box").layout);
    EXPECT_GT(box.differing, 0);
    EXPECT_EQ(screenreader::compareAt(broken, right, part("hud").layout).differing, 0);
}

// The layout's picture magnified by another program differs in most of its ink, not in a few
// edge pixels.
TEST_P(ResampledTextTest, TheLayoutsTextResampledDiffersInMostOfItsInk) {
    const Picture own = gameStart(GetParam(), 1);
    const Picture resampled = gameStart(GetParam(), 1, scale());
    const screenreader::Sameness hud = screenreader::compareAt(resampled, own, part("hud").layout);
    EXPECT_GT(hud.percent, 30.0) << hud.differing << " of " << hud.inked;
}

std::string sizeName(const ::testing::TestParamInfo<ScreenSize>& size) {
    return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
}

// 16:9 screens, and screens of other shapes whose layout lies between bars: above and below
// (5:4, a portrait screen) or beside it (a 32:9 ultra-wide).
INSTANTIATE_TEST_SUITE_P(Screens, ScreenReadingTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1366, 768},
                                           ScreenSize{1920, 1080}, ScreenSize{2560, 1440},
                                           ScreenSize{3840, 2160}, ScreenSize{1280, 1024},
                                           ScreenSize{1080, 1920}, ScreenSize{5120, 1440}),
                         sizeName);
INSTANTIATE_TEST_SUITE_P(Screens, ResampledTextTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1366, 768},
                                           ScreenSize{2560, 1440}, ScreenSize{3840, 2160},
                                           ScreenSize{1280, 1024}, ScreenSize{5120, 1440}),
                         sizeName);

}  // namespace
}  // namespace meteorkeys::testing
