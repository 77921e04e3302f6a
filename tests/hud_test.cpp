// The typed-word box, the health and score labels and the game-over overlay, read back as
// pixels from the software screen.

#include "hud.h"

#include <sstream>
#include <string>

#include "app.h"
#include "menu.h"
#include "session.h"
#include "state.h"
#include "support.h"
#include "typing.h"

namespace meteorkeys::testing {
namespace {

// What an untouched pixel reads back as after `screen().clear()`, so black here means that nothing
// was drawn there.
constexpr SDL_Color black{0, 0, 0, 255};
constexpr SDL_Color white{255, 255, 255, 255};
constexpr SDL_Color boxFrame{38, 139, 210, 255};
constexpr SDL_Color boxBackground{0, 43, 54, 255};
constexpr SDL_Color typedText{238, 232, 213, 255};

// The background grown by one pixel on each side: x 780 - 1 = 779, width 360 + 2 = 362, height 47
// + 2 = 49. The two rectangles have to change together.
constexpr SDL_Rect frameRect{779, 1021, 362, 49};
constexpr SDL_Rect backgroundRect{780, 1022, 360, 47};

// Every test starts from a new game whose labels and typed-word texture already exist. The tests
// dereference `hudEarth`, `overlayScore` and the like without checking them, so they depend on the
// calls in `SetUp`.
class HudTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        createMainMenu();
        startNewGame();
    }

    // Every pixel of a one-pixel-wide line has this colour.
    ::testing::AssertionResult lineIs(SDL_Rect line, SDL_Color color, const char* what) {
        // One count settles the passing case. The pixel-by-pixel scan below runs only after a
        // mismatch, to name the first wrong pixel and its colour.
        const int count = screen().countPixels(line, color);
        if (count == line.w * line.h) {
            return ::testing::AssertionSuccess();
        }
        std::ostringstream first;
        for (int y = line.y; y < line.y + line.h; ++y) {
            for (int x = line.x; x < line.x + line.w; ++x) {
                if (!(screen().pixel(x, y) == color)) {
                    PrintTo(screen().pixel(x, y), &first);
                    first << " at (" << x << ", " << y << ")";
                    return ::testing::AssertionFailure()
                           << what << " " << describe(line) << ": " << line.w * line.h - count
                           << " pixels of another colour, first " << first.str();
                }
            }
        }
        // Reached only if the count and the scan disagree, that is, the count fell short but no
        // pixel read differently.
        return ::testing::AssertionFailure() << what;
    }

    // Measures the string with the font itself instead of reading the texture's size, so the width
    // checks compare two separate sources.
    static std::int32_t typedTextWidth(const std::string& text) {
        return textWidth(currentWordFont.layout(), text);
    }
};

TEST_F(HudTest, TypedWordBoxHasAOnePixelFrameAroundItsBackground) {
    screen().clear();
    drawCurrentWord();

    const int left = frameRect.x;
    const int top = frameRect.y;
    // The last column inside the frame, 779 + 362 - 1 = 1140; likewise the last row is 1021 + 49 -
    // 1 = 1069.
    const int right = frameRect.x + frameRect.w - 1;
    const int bottom = frameRect.y + frameRect.h - 1;
    EXPECT_TRUE(lineIs({left, top, frameRect.w, 1}, boxFrame, "top frame edge"));
    EXPECT_TRUE(lineIs({left, bottom, frameRect.w, 1}, boxFrame, "bottom frame edge"));
    EXPECT_TRUE(lineIs({left, top, 1, frameRect.h}, boxFrame, "left frame edge"));
    EXPECT_TRUE(lineIs({right, top, 1, frameRect.h}, boxFrame, "right frame edge"));

    // Nothing is drawn just outside the frame, corners included.
    EXPECT_TRUE(lineIs({left - 1, top - 1, frameRect.w + 2, 1}, black, "row above the frame"));
    EXPECT_TRUE(lineIs({left - 1, bottom + 1, frameRect.w + 2, 1}, black, "row below the frame"));
    EXPECT_TRUE(lineIs({left - 1, top - 1, 1, frameRect.h + 2}, black, "column left of the frame"));
    EXPECT_TRUE(
        lineIs({right + 1, top - 1, 1, frameRect.h + 2}, black, "column right of the frame"));

    // The background fills the inside; only the text area can hold other colours.
    const SDL_Rect b = backgroundRect;
    // These outermost lines must be pure background because the text starts five pixels further
    // in, at (785, 1027) against (780, 1022).
    EXPECT_TRUE(lineIs({b.x, b.y, b.w, 1}, boxBackground, "top background row"));
    EXPECT_TRUE(lineIs({b.x, b.y + b.h - 1, b.w, 1}, boxBackground, "bottom background row"));
    EXPECT_TRUE(lineIs({b.x, b.y, 1, b.h}, boxBackground, "left background column"));
    EXPECT_TRUE(lineIs({b.x + b.w - 1, b.y, 1, b.h}, boxBackground, "right background column"));
    // The whole texture is exempted, not just pixels of the text colour, because smoothed glyph
    // edges blend into shades between text and background.
    const SDL_Rect textArea{785, 1027, currentWordTextureWidth, currentWordTextureHeight};
    int strayPixels = 0;
    for (int y = b.y; y < b.y + b.h; ++y) {
        for (int x = b.x; x < b.x + b.w; ++x) {
            const SDL_Point point{x, y};
            if (!SDL_PointInRect(&point, &textArea) && !(screen().pixel(x, y) == boxBackground)) {
                ++strayPixels;
            }
        }
    }
    EXPECT_EQ(strayPixels, 0) << "pixels inside the box that are neither background nor text";
}

TEST_F(HudTest, EmptyTypedWordShowsALoneUnderscoreAtTheTextOrigin) {
    // An empty word still has a texture, since the underscore is appended to whatever has been
    // typed.
    ASSERT_EQ(currentWord, "");
    ASSERT_NE(currentWordTexture, nullptr);
    EXPECT_EQ(currentWordTextureWidth, typedTextWidth("_"));
    screen().clear();
    drawCurrentWord();

    // Passing the box colour as the background makes the box itself count as unlit, so the bounds
    // enclose only the text.
    const SDL_Rect ink = screen().litBounds(backgroundRect, boxBackground);
    ASSERT_GT(ink.w, 0) << "the box is empty";
    // Inside the texture drawn at (785, 1027) ...
    EXPECT_GE(ink.x, 785);
    EXPECT_LE(ink.x + ink.w, 785 + currentWordTextureWidth);
    EXPECT_GE(ink.y, 1027);
    EXPECT_LE(ink.y + ink.h, 1027 + currentWordTextureHeight);
    // ... starting at its left edge, as a low flat stroke: an underscore.
    EXPECT_LE(ink.x, 785 + 3) << "underscore ink " << describe(ink);
    // Position and shape together identify the character: a hyphen is flat too but sits higher,
    // and a full stop is low but not three times wider than tall.
    EXPECT_GT(ink.y, 1027 + currentWordTextureHeight / 2) << "underscore ink " << describe(ink);
    EXPECT_GT(ink.w, 3 * ink.h) << "underscore ink " << describe(ink);
    EXPECT_GT(screen().countPixels(ink, typedText), 0) << "text colour (238, 232, 213)";
}

TEST_F(HudTest, LongTypedWordRunsPastTheBoxUnclippedAndUnscaled) {
    // The word is assigned directly instead of typed, so its texture has to be rebuilt by hand
    // before it is measured or drawn.
    currentWord = "complicatedexhibitingdedication";
    updateCurrentWordTexture();
    const std::int32_t width = typedTextWidth(currentWord + "_");
    ASSERT_GT(width, 350) << "the word must be wider than the box";
    EXPECT_EQ(currentWordTextureWidth, width) << "unscaled";
    screen().clear();
    drawCurrentWord();

    // Starts at the first column past the frame, 779 + 362 = 1141, so ink found here can only be
    // text that overran the box.
    const SDL_Rect outside{frameRect.x + frameRect.w, 1027, ScreenWidth, currentWordTextureHeight};
    const SDL_Rect ink = screen().litBounds(outside);
    ASSERT_GT(ink.w, 0) << "nothing drawn to the right of the box";
    EXPECT_LE(ink.x + ink.w, 785 + width);
    // The 20 pixels allow for blank space after the last glyph. Text clipped at the box or
    // squeezed into it would end well short of this.
    EXPECT_GT(ink.x + ink.w, 785 + width - 20) << "the text ends where its texture ends";
    EXPECT_GT(screen().countPixels(ink, typedText), 0);
}

TEST_F(HudTest, HealthAndScoreStandRightAlignedInTheBottomRightCorner) {
    hudEarth->Update("Earth: 93%", applicationRenderer);
    hudScore->Update("Score: 12340", applicationRenderer);
    // `labelInk` clears the screen and draws on it, so both labels are measured before the HUD is
    // drawn for the real check.
    const SDL_Rect earthInk = labelInk(screen(), *hudEarth);
    const SDL_Rect scoreInk = labelInk(screen(), *hudScore);
    const int we = hudEarth->Width();
    const int he = hudEarth->Height();
    const int ws = hudScore->Width();
    const int hs = hudScore->Height();
    // With equal widths, left-aligned labels would land in the same places as right-aligned ones
    // and the test would prove nothing.
    ASSERT_NE(we, ws) << "labels of different widths show the right alignment";

    screen().clear();
    drawHUD();

    // Reaches down through the 8-pixel margin to the screen's edge, so stray ink below the score
    // would enlarge the bounds and fail the comparison. For labels 40 pixels high, the score
    // starts at 1080 - 8 - 40 = 1032 and the health label at 992.
    const SDL_Rect scoreBand{0, ScreenHeight - 8 - hs, ScreenWidth, hs + 8};
    const SDL_Rect earthBand{0, ScreenHeight - 8 - hs - he, ScreenWidth, he};
    const SDL_Rect scoreSeen = screen().litBounds(scoreBand);
    const SDL_Rect earthSeen = screen().litBounds(earthBand);
    // Rectangles are compared as text because `SDL_Rect` has no equality operator; a failure then
    // prints both sets of coordinates.
    EXPECT_EQ(describe(scoreSeen),
              describe(moved(scoreInk, ScreenWidth - 16 - ws, ScreenHeight - 8 - hs)))
        << "score label ink";
    EXPECT_EQ(describe(earthSeen),
              describe(moved(earthInk, ScreenWidth - 16 - we, ScreenHeight - 8 - hs - he)))
        << "health label ink";
    EXPECT_GT(screen().countPixels(scoreSeen, white), 0);
    EXPECT_EQ(screen().litBounds({0, 0, ScreenWidth, ScreenHeight - 8 - hs - he}).w, 0)
        << "nothing above the health label";
}

TEST_F(HudTest, GameOverAndFinalScoreAreCentredWithTheScore64PixelsBelow) {
    overlayScore->Update("Your score: 1230", applicationRenderer);
    const SDL_Rect gameOverInk = labelInk(screen(), *overlayGameOver);
    const SDL_Rect scoreInk = labelInk(screen(), *overlayScore);
    const int w = overlayGameOver->Width();
    const int h = overlayGameOver->Height();
    const int ws = overlayScore->Width();
    const int hs = overlayScore->Height();
    ASSERT_EQ(h, hs) << "both overlays use the same font size";

    screen().clear();
    drawGameOver();
    EXPECT_EQ(screen().litBounds({0, 0, ScreenWidth, ScreenHeight}).w, 0)
        << "drawn while the game is not over";

    // No second clear is needed, as the check above has just shown the screen to be empty.
    gameOver = true;
    drawGameOver();
    // Integer division rounds the half height down: a label 41 pixels high starts at 360 - 20 =
    // 340, and the score then at 340 + 41 + 64 = 445.
    const int top = ScreenHeight / 3 - h / 2;
    const int scoreTop = top + h + 64;
    const SDL_Rect gameOverSeen = screen().litBounds({0, top, ScreenWidth, h});
    const SDL_Rect scoreSeen = screen().litBounds({0, scoreTop, ScreenWidth, hs});
    EXPECT_EQ(describe(gameOverSeen), describe(moved(gameOverInk, ScreenWidth / 2 - w / 2, top)))
        << "\"GAME OVER\" ink";
    EXPECT_EQ(describe(scoreSeen), describe(moved(scoreInk, ScreenWidth / 2 - ws / 2, scoreTop)))
        << "final score ink";
    EXPECT_EQ(screen().litBounds({0, top + h, ScreenWidth, 64}).w, 0)
        << "the 64-pixel gap between the two lines is empty";
}

TEST_F(HudTest, LevelAnnouncementIsCentredOnTheUpperThirdExactly) {
    overlayLevel->Update("Level 12", applicationRenderer);
    const SDL_Rect ink = labelInk(screen(), *overlayLevel);
    const int w = overlayLevel->Width();
    const int h = overlayLevel->Height();
    // More than the 16.0f passed to `drawLevel`, so the announcement still has time left when it
    // is drawn.
    levelTimeLeft = 100.0f;

    screen().clear();
    drawLevel(16.0f);

    // The bounds cover the whole screen, so anything drawn besides the announcement fails the
    // comparison too.
    EXPECT_EQ(describe(screen().litBounds()),
              describe(moved(ink, ScreenWidth / 2 - w / 2, ScreenHeight / 3 - h / 2)))
        << "\"Level 12\" ink";
    EXPECT_GT(screen().countPixels(screen().litBounds(), white), 0) << "the ink is white";
}

// The game view over a starless sky, one whole frame at a time.
class GameViewFrame : public HudTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GameViewFrame, DrawsTheBoxAndTheHud) {
    const bool over = GetParam();
    Application application = NewApplication();
    // Stars left in place could supply the white pixels counted below, or light a pixel expected
    // to be black.
    application.background1.stars.clear();
    application.background2.stars.clear();
    application.background3.stars.clear();
    // Sets the clock so that `Frame(1016)` advances the game by 16 milliseconds instead of by
    // everything since zero.
    application.lastTime = 1000;
    if (over) {
        // A single miss worth 100 must end a new game; the assertion stops the test if it does
        // not.
        handleAsteroidNotDestroyed(100);
        ASSERT_TRUE(gameOver);
    }
    application.Frame(1016);

    // One corner pixel of each rectangle is enough here, since the box's full geometry has its own
    // test.
    EXPECT_EQ(screen().pixel(779, 1021), boxFrame);
    EXPECT_EQ(screen().pixel(780, 1022), boxBackground);
    EXPECT_GT(screen().countPixels({1500, 960, 420, 120}, white), 0) << "HUD labels";
    EXPECT_GT(screen().countPixels({785, 1027, 350, 37}, typedText), 0) << "underscore";
    if (over) {
        // Rows 260 to 459 surround the line a third of the way down, 360, on which the overlay is
        // centred.
        EXPECT_GT(screen().countPixels({0, 260, ScreenWidth, 200}, white), 0) << "GAME OVER";
    }

    // The menu hides the game view.
    pushKey(SDLK_ESCAPE);
    application.Frame(1032);
    ASSERT_TRUE(mainMenu);
    EXPECT_EQ(screen().pixel(779, 1021), black);
    EXPECT_EQ(screen().countPixels({1500, 960, 420, 120}, white), 0);
}

// `Bool()` runs the test for false and true; the lambda replaces the numeric suffixes with
// readable names, which GoogleTest requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Modes, GameViewFrame, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "AfterGameOver" : "WhilePlaying");
                         });

}  // namespace
}  // namespace meteorkeys::testing
