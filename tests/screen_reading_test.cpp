// The screen reader that the end-to-end scripts judge the picture by, on pictures drawn here the
// right way and the ways the picture breaks: if it misses a lost side or counts a wrong-sized
// star, the scripts pass a broken picture.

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

const FrameKind& kind(const std::string& name) {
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

// At least one pixel, as a picture that keeps its thin lines draws a one-pixel line.
int pixelsFor(double layoutPixels) {
    return std::max(1, static_cast<int>(std::lround(layoutPixels)));
}

// A screenshot being made: a black surface drawn on with SDL's own blits.
class Canvas {
public:
    Canvas(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_FillRect(surface_.get(), nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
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
    // Where a layout position lands on this screen.
    int at(double layout) const { return static_cast<int>(std::lround(layout * scale())); }
};

// ---- Stars ----

TEST_P(ScreenReadingTest, CountsEveryStarOfTheSizeA1x1StarTakesAndNothingElse) {
    Canvas canvas(width(), height());
    const int side = pixelsFor(scale());
    // Eleven rows of ten, apart from each other, the first on layout row 40.
    for (int row = 0; row < 11; ++row) {
        for (int column = 0; column < 10; ++column) {
            canvas.fill(at(40 + 170 * column), at(40 + 90 * row), side, side, screenreader::white);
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
    canvas.fill(at(100), at(500), side, side, screenreader::white);
    // The big star, and a 1 x 1 star drawn larger than any rounding of its edges gives.
    canvas.fill(at(300), at(500), pixelsFor(4 * scale()), pixelsFor(4 * scale()),
                screenreader::white);
    const int tooLarge = static_cast<int>(std::ceil(scale())) + 1;
    canvas.fill(at(500), at(500), tooLarge, tooLarge, screenreader::white);
    // White inside anti-aliased text has grey beside it.
    canvas.fill(at(700), at(500), side, side, screenreader::white);
    canvas.fill(at(700) + side, at(500), 1, side, Colour{128, 128, 128});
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
    const SDL_Rect label = canvas.frame(at(400), at(300), at(120), at(28), thickness, labelRed,
                                        labelRed, pixelsFor(20 * scale()));
    const SDL_Rect target = canvas.frame(at(900), at(500), at(120), at(28), thickness, targetGreen,
                                         targetGreen, pixelsFor(20 * scale()));
    const SDL_Rect box = canvas.frame(at(779), at(1021), at(362), at(49), thickness, boxBlue,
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
        const FrameKind& frameKind = kind(name);
        // One frame per lost side, side by side.
        Canvas canvas(width(), height());
        std::vector<int> lefts;
        for (std::size_t lost = 0; lost < 4; ++lost) {
            const SDL_Rect f =
                canvas.frame(at(100 + 400 * static_cast<int>(lost)), at(400), at(160), at(40),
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
    const SDL_Rect covered = canvas.frame(at(400), at(300), at(120), at(28), thickness, labelRed,
                                          labelRed, pixelsFor(20 * scale()));
    canvas.fill(covered.x + covered.w - at(30), covered.y - at(20), at(64), at(64), asteroidGrey);
    // A label half above the top edge.
    canvas.frame(at(800), -at(14), at(120), at(28), thickness, labelRed, labelRed,
                 pixelsFor(20 * scale()));
    // Labels under the typed-word box's top, which the box covers: the line above the box is
    // mostly label, and still the box's top is judged.
    for (const int x : {785, 905, 1025}) {
        canvas.frame(at(x), at(1005), at(110), at(28), thickness, labelRed, labelRed,
                     pixelsFor(20 * scale()));
    }
    canvas.frame(at(779), at(1021), at(362), at(49), thickness, boxBlue, typedText,
                 pixelsFor(32 * scale()));
    const Picture picture = canvas.picture();

    const std::vector<Frame> labels = screenreader::findFrames(picture, kind("label"));
    ASSERT_EQ(labels.size(), 5u);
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
    EXPECT_EQ(sideOf(at(800), 0), notJudged);
    EXPECT_EQ(sideOf(at(800), 1), 100);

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
        canvas.write("Score: 0", points, screenreader::white, width() - at(200), height() - at(50));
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
    canvas.write("Score: 0", hudFontSize, screenreader::white, width() - at(200), height() - at(50),
                 scale());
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

std::string sizeName(const ::testing::TestParamInfo<ScreenSize>& size) {
    return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenReadingTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1366, 768},
                                           ScreenSize{1920, 1080}, ScreenSize{2560, 1440},
                                           ScreenSize{3840, 2160}),
                         sizeName);
INSTANTIATE_TEST_SUITE_P(Screens, ResampledTextTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1366, 768},
                                           ScreenSize{2560, 1440}, ScreenSize{3840, 2160}),
                         sizeName);

}  // namespace
}  // namespace meteorkeys::testing
