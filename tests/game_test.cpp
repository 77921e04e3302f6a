#include "game.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fatal.h"
#include "painter.h"
#include "random.h"
#include "session.h"
#include "state.h"
#include "support.h"
#include "text.h"

namespace meteorkeys::testing {
namespace {

constexpr SDL_Color black{0, 0, 0, 255};
// The next three values are also the label, target and background colours in
// tests/e2e/screen_reading.h; a change of palette has to reach both places.
constexpr SDL_Color regularRed{220, 50, 47, 255};
constexpr SDL_Color targetedGreen{133, 153, 0, 255};
constexpr SDL_Color labelBackground{0, 43, 54, 255};
constexpr SDL_Color magenta{255, 0, 255, 255};

// Where Draw puts the word, from the rectangle it last drew at.
SDL_Rect textRectangle(const Asteroid& asteroid) {
    // The offset 74 is the 64-pixel image, a gap of 8, one pixel of frame and one of background.
    // The height is halved in whole numbers: for a 40 x 23 label on an image at (100, -10), the
    // text starts at x 174 and y -10 + 32 - 11 = 11.
    return SDL_Rect{asteroid.rectangle.x + 74,
                    asteroid.rectangle.y + 32 - asteroid.wordTextureHeight / 2,
                    asteroid.wordTextureWidth, asteroid.wordTextureHeight};
}

// The position of a word in the game's list; -1 for a word that is not in it.
std::int64_t indexOfWord(const std::string& word) {
    // The -1 lies below every pool's lowest index, so an unknown word also fails the checks on
    // where a pool begins.
    const auto found = std::find(wordList.begin(), wordList.end(), word);
    return found == wordList.end() ? -1 : found - wordList.begin();
}

// True for "damage 5" to "damage 9" followed by `rest`: an escape's report with a fresh damage.
bool isDamageReport(const std::string& event, const std::string& rest = "") {
    // The damage is random, so any of the five values is accepted, but the whole string has to
    // match: "damage 7 second alive" counts only when `rest` is " second alive".
    for (int damage = 5; damage <= 9; ++damage) {
        if (event == "damage " + std::to_string(damage) + rest) {
            return true;
        }
    }
    return false;
}

// ---- Words ----

using WordTest = GameTest;

// The order of the list matters as well as its contents, since the pools of higher levels are cut
// off by index from the front.
TEST_F(WordTest, FiftyFourDistinctWordsThatCanBeTypedFromCarToComplicated) {
    ASSERT_EQ(wordList.size(), 54u);
    EXPECT_EQ(std::set<std::string>(wordList.begin(), wordList.end()).size(), 54u)
        << "a repeated word would be drawn twice as often";
    EXPECT_EQ(wordList.front(), "car");
    EXPECT_EQ(wordList.back(), "complicated");
    // No word begins with one of these letters, so a search by such a first letter finds nothing,
    // whichever asteroids are out.
    const std::string neverFirst = "ijkouvxyz";
    for (const std::string& word : wordList) {
        EXPECT_GE(word.size(), 3u) << word;
        EXPECT_LE(word.size(), 11u) << word;
        // SDL's key codes for letters are the lower-case ASCII codes, so a capital or an accented
        // letter in a word would match no letter key.
        for (char letter : word) {
            EXPECT_TRUE(letter >= 'a' && letter <= 'z') << word;
        }
        EXPECT_EQ(neverFirst.find(word.front()), std::string::npos) << word;
    }
}

// The level asked for and the index of the first word that may still come out at it.
struct PoolCase {
    std::int64_t level;
    std::size_t lowestIndex;
};

TEST_F(WordTest, HigherLevelsLeaveOutTheShortEndOfTheListUpToTwentyWords) {
    // The lowest index is the level less one, held at 20. Level 21 gives 20, level 22 would give
    // 21 but stays at 20, and so 34 of the 54 words remain however high the level goes.
    const PoolCase cases[] = {{1, 0}, {2, 1}, {3, 2}, {11, 10}, {21, 20}, {22, 20}, {500, 20}};
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        const std::size_t poolSize = 54 - c.lowestIndex;
        const int drawsPerWord = 300;
        std::map<std::string, int> counts;
        // The number of draws grows with the pool, which keeps the expected count per word at 300:
        // 16200 draws for 54 words, 10200 for 34.
        for (std::size_t i = 0; i < poolSize * drawsPerWord; ++i) {
            ++counts[randomWord(c.level)];
        }
        EXPECT_EQ(counts.size(), poolSize) << "every word of the pool comes out";
        for (std::size_t index = 0; index < wordList.size(); ++index) {
            // Looked up with count first, so that asking about a word that never came out does not
            // add an entry for it.
            const int count = counts.count(wordList[index]) ? counts[wordList[index]] : 0;
            if (index < c.lowestIndex) {
                EXPECT_EQ(count, 0) << "\"" << wordList[index] << "\" is left out at this level";
            } else {
                // Uniform: about 300 each; 35 % either way is more than five standard deviations.
                EXPECT_GT(count, drawsPerWord * 65 / 100) << wordList[index];
                EXPECT_LT(count, drawsPerWord * 135 / 100) << wordList[index];
            }
        }
    }
}

// ---- Asteroid ----

class AsteroidTest : public GameTest {
protected:
    // The base set-up comes first because the loading below already uses applicationRenderer. A
    // failed ASSERT here makes GoogleTest skip the test body, so no test runs without the image.
    void SetUp() override {
        GameTest::SetUp();
        asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
        ASSERT_NE(asteroidTexture, nullptr) << IMG_GetError();
        asteroidFont = openFont(fontPath, asteroidFontSize);
    }

    // A label of one plain colour and a known size, so the layout can be read exactly.
    static void giveSolidLabel(Asteroid& asteroid, int width, int height, SDL_Color colour) {
        SurfacePtr surface(
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        // The format is read from the surface here, before release() below hands the surface over
        // and leaves this pointer null.
        SDL_FillRect(surface.get(), nullptr,
                     SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255));
        asteroid.wordTexture.Hold(SurfacePtr(surface.release()), applicationRenderer,
                                  applicationViewport);
        asteroid.wordTextureWidth = width;
        asteroid.wordTextureHeight = height;
    }
};

TEST_F(AsteroidTest, NewAsteroidStartsAliveUntargetedWithALabelInTheRegularColour) {
    const auto asteroid = NewAsteroid(123.5f, -64.0f, 0.25f, 3);
    // Level 3 leaves out indices 0 and 1. The check also catches a word that is not in the list,
    // which gives -1.
    EXPECT_GE(indexOfWord(asteroid->Word()), 2) << asteroid->Word() << " is from the level-3 pool";
    EXPECT_TRUE(asteroid->IsAlive());
    EXPECT_FALSE(asteroid->targeted);
    // The three numbers have exact binary forms, so equality holds only if they were stored
    // without any arithmetic.
    EXPECT_EQ(asteroid->x, 123.5f);
    EXPECT_EQ(asteroid->y, -64.0f);
    EXPECT_EQ(asteroid->velocity, 0.25f);
    EXPECT_FALSE(asteroid->explosion.has_value());
    EXPECT_EQ(asteroid->rectangle.w, 0) << "the rectangle is only set by drawing";
    EXPECT_NE(asteroid->wordTexture, nullptr);
    EXPECT_GT(asteroid->wordTextureWidth, 0);
    EXPECT_GT(asteroid->wordTextureHeight, 0);
}

struct LabelCase {
    const char* name;
    bool targeted;
    SDL_Color frame;
};

TEST_F(AsteroidTest, WorkedExampleFramedLabelLandsOnTheExpectedPixels) {
    for (const LabelCase& c :
         {LabelCase{"regular", false, regularRed}, LabelCase{"targeted", true, targetedGreen}}) {
        SCOPED_TRACE(c.name);
        // Both coordinates are cut towards zero: 100.7 becomes 100 and -10.5 becomes -10, where
        // rounding down would give -11.
        auto asteroid = makeAsteroid("smite", 100.7f, -10.5f);
        // Only the flag is set. Target() would also render a new label, and the flag alone is
        // enough to choose the frame's colour.
        asteroid->targeted = c.targeted;
        giveSolidLabel(*asteroid, 40, 23, magenta);
        screen().clear();
        asteroid->Draw(screen().renderer());

        EXPECT_EQ(asteroid->rectangle.x, 100);
        EXPECT_EQ(asteroid->rectangle.y, -10);
        EXPECT_EQ(asteroid->rectangle.w, 64);
        EXPECT_EQ(asteroid->rectangle.h, 64);

        // Starts at 100 + 64, just past the image, so none of the rock's own pixels can be counted
        // as label.
        const SDL_Rect rightOfImage{164, 0, 120, 60};
        // Frame (172, 9, 44, 27): a one-pixel ring around the background.
        EXPECT_EQ(screen().countPixels(rightOfImage, c.frame), 44 * 27 - 42 * 25);
        // The same 138 pixels as in the wider area: the whole ring lies in this rectangle and no
        // pixel of its colour strays outside it.
        EXPECT_EQ(screen().countPixels({172, 9, 44, 27}, c.frame), 44 * 27 - 42 * 25);
        EXPECT_EQ(screen().pixel(172, 9), c.frame) << "label frame at (172, 9)";
        EXPECT_EQ(screen().pixel(215, 35), c.frame) << "label frame at (215, 35)";
        // One pixel outside the frame's top-left and bottom-right corners on each axis, which
        // fixes its position and size from both ends.
        EXPECT_EQ(screen().pixel(171, 9), black);
        EXPECT_EQ(screen().pixel(172, 8), black);
        EXPECT_EQ(screen().pixel(216, 35), black);
        EXPECT_EQ(screen().pixel(215, 36), black);
        // Background (173, 10, 42, 25): a one-pixel ring around the text.
        EXPECT_EQ(screen().countPixels(rightOfImage, labelBackground), 42 * 25 - 40 * 23);
        EXPECT_EQ(screen().pixel(173, 10), labelBackground) << "label background at (173, 10)";
        EXPECT_EQ(screen().pixel(214, 34), labelBackground) << "label background at (214, 34)";
        // Text (174, 11, 40, 23).
        EXPECT_EQ(screen().countPixels(rightOfImage, magenta), 40 * 23);
        // With 40 * 23 here and in the wider area, the text fills its rectangle completely and is
        // neither stretched nor shifted.
        EXPECT_EQ(screen().countPixels({174, 11, 40, 23}, magenta), 40 * 23);
    }
}

TEST_F(AsteroidTest, ImageIsDrawnAt64By64AtTheTruncatedPosition) {
    auto asteroid = makeAsteroid("smite", 100.7f, -10.5f);
    asteroid->wordTexture.reset();  // the image alone
    asteroid->Draw(screen().renderer());
    const SurfacePtr drawn = screen().snapshot();
    screen().clear();
    // The reference is the same texture copied straight to the place Draw should have chosen, so
    // any scaling or offset shows up as differing pixels.
    const SDL_Rect expected{100, -10, 64, 64};
    SDL_RenderCopy(screen().renderer(), asteroidTexture.get(), nullptr, &expected);
    const SurfacePtr reference = screen().snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), reference.get()), 0);
    // Ten of the 64 rows are above the screen, which leaves 54. Without this check two empty
    // pictures would pass as equal.
    EXPECT_GT(64 * 54 - screen().countPixels({100, 0, 64, 54}, black), 0) << "the image shows";
}

struct WindowCase {
    const char* name;
    float x, y;
    bool drawn;
    int rectangleX, rectangleY;
};

TEST_F(AsteroidTest, DrawsOnlyInsideTheVisibilityWindowBoundsIncluded) {
    // The window is compared with the position before it is cut to whole pixels: -64.5 would
    // become -64 and 1080.5 would become 1080, both inside. On a bound the image itself is wholly
    // off the screen, so the rectangle is what tells that Draw ran.
    const WindowCase cases[] = {
        {"left bound", -64.0f, 100.0f, true, -64, 100},
        {"right bound", 1920.0f, 100.0f, true, 1920, 100},
        {"top bound", 100.0f, -64.0f, true, 100, -64},
        {"bottom bound", 100.0f, 1080.0f, true, 100, 1080},
        {"just inside the top", 100.0f, -63.9f, true, 100, -63},
        {"past the left", -64.5f, 100.0f, false, 0, 0},
        {"past the right", 1920.5f, 100.0f, false, 0, 0},
        {"above the top", 100.0f, -64.5f, false, 0, 0},
        {"below the bottom", 100.0f, 1080.5f, false, 0, 0},
    };
    const SurfacePtr blank = screen().snapshot();
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new asteroid for each case, since the rectangle keeps the values of the last draw and
        // a skipped draw would otherwise show the old ones.
        auto asteroid = makeAsteroid("smite", c.x, c.y);
        screen().clear();
        asteroid->Draw(screen().renderer());
        EXPECT_EQ(asteroid->rectangle.x, c.rectangleX);
        EXPECT_EQ(asteroid->rectangle.y, c.rectangleY);
        EXPECT_EQ(asteroid->rectangle.w, c.drawn ? 64 : 0);
        if (!c.drawn) {
            const SurfacePtr after = screen().snapshot();
            EXPECT_EQ(differingPixels(after.get(), blank.get()), 0) << "drew outside the window";
        }
    }
}

TEST_F(AsteroidTest, OnlyAPositionPastTheBottomRowEndsItsFall) {
    // 1000 + 0.5 * 160 lands exactly on 1080, the last position that still counts as falling. The
    // empty update after it shows that time has to move the rock past the limit, and 2 ms more
    // take it to 1081.
    auto landing = makeAsteroid("smite", 300.0f, 1000.0f, 0.5f);
    landing->Update(160.0f);
    EXPECT_EQ(landing->y, 1080.0f);
    EXPECT_TRUE(landing->IsAlive()) << "exactly 1080 is still on its way";
    landing->Update(0.0f);
    EXPECT_TRUE(landing->IsAlive());
    landing->Update(2.0f);
    EXPECT_FALSE(landing->IsAlive());
    EXPECT_EQ(landing->y, 1081.0f);
    landing->Update(100.0f);
    EXPECT_EQ(landing->y, 1081.0f) << "a fallen asteroid does not move";

    // 1079.5 + 0.1 * 10 gives 1080.5, which is past the limit although it would be 1080 as a whole
    // pixel.
    auto past = makeAsteroid("smite", 300.0f, 1079.5f, 0.1f);
    past->Update(10.0f);
    EXPECT_EQ(past->y, 1080.5f);
    EXPECT_FALSE(past->IsAlive());
    past->Draw(screen().renderer());
    EXPECT_EQ(past->rectangle.w, 0) << "not drawn at y 1080.5";
}

TEST_F(AsteroidTest, MovesByVelocityTimesDelta) {
    auto asteroid = makeAsteroid("smite", 300.0f, -64.0f, 0.1f);
    asteroid->Update(16.0f);
    // Written as the same 32-bit arithmetic the game does, so both sides round alike; the decimal
    // -62.4 as a double would not compare equal.
    EXPECT_EQ(asteroid->y, 0.1f * 16.0f + -64.0f);
    EXPECT_EQ(asteroid->x, 300.0f);
}

TEST_F(AsteroidTest, DamageIsFiveToNineFreshlyDrawnEachCall) {
    auto asteroid = makeAsteroid("smite");
    std::map<std::int64_t, int> counts;
    // About 1000 of each value are expected with a standard deviation near 28, so the limit of 800
    // below is about seven deviations away.
    for (int call = 0; call < 5000; ++call) {
        ++counts[asteroid->Damage()];
    }
    // Five distinct values with 5 the smallest and 9 the largest: together the three checks leave
    // no other set of whole numbers.
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts.begin()->first, 5);
    EXPECT_EQ(counts.rbegin()->first, 9) << "never 10";
    for (const auto& [damage, count] : counts) {
        EXPECT_GT(count, 800) << "damage " << damage;
    }
    EXPECT_TRUE(asteroid->IsAlive());
}

TEST_F(AsteroidTest, TargetingReRendersTheLabelInItsColourAndReleasesTheOldTexture) {
    auto asteroid = makeAsteroid("queue", 300.0f, 300.0f);
    asteroid->Draw(screen().renderer());  // its text on the page of labels
    const std::int64_t textures = liveTextureCount();
    struct Step {
        const char* name;
        void (Asteroid::*action)();
        SDL_Color shown;
        SDL_Color other;
    };
    // Each action runs twice because the second call leaves the flag as it was and must still
    // render the label again.
    for (const Step& step :
         {Step{"target", &Asteroid::Target, targetedGreen, regularRed},
          Step{"target again", &Asteroid::Target, targetedGreen, regularRed},
          Step{"untarget", &Asteroid::Untarget, regularRed, targetedGreen},
          Step{"untarget again", &Asteroid::Untarget, regularRed, targetedGreen}}) {
        SCOPED_TRACE(step.name);
        // A stand-in label shows whether the step rendered a new one, even without a change.
        giveSolidLabel(*asteroid, 30, 20, magenta);
        ((*asteroid).*(step.action))();
        EXPECT_EQ(asteroid->targeted, step.shown == targetedGreen);
        EXPECT_EQ(liveTextureCount(), textures + 1) << "one label texture at a time";
        screen().clear();
        // Draw has to come before textRectangle, which reads the position the asteroid was last
        // drawn at.
        asteroid->Draw(screen().renderer());
        const SDL_Rect text = textRectangle(*asteroid);
        EXPECT_EQ(screen().countPixels(text, magenta), 0) << "the label was not re-rendered";
        // Only some pixels are asked for, since how many a glyph fills with the pure colour
        // depends on the font and its smoothed edges.
        EXPECT_GT(screen().countPixels(text, step.shown), 0) << "text colour";
        EXPECT_EQ(screen().countPixels(text, step.other), 0);
        // Two pixels out from the text's corner: the first is background, the second is the corner
        // of the frame.
        EXPECT_EQ(screen().pixel(text.x - 2, text.y - 2), step.shown) << "frame colour";
    }
}

// Whichever way its label is drawn, an asteroid leaves the draw colour at the background's, as
// the fills of a frame leave it.
TEST_F(AsteroidTest, EveryWayOfDrawingALabelLeavesTheBackgroundColour) {
    struct Way {
        const char* name;
        std::function<void(Asteroid&)> make;
    };
    // The three states a label can be in: text and frame in matching colours, text left behind by
    // a changed flag, and text put in without its own rendering.
    const Way ways[] = {
        {"painted", [](Asteroid&) {}},
        {"painted, frame colour changed since",
         [](Asteroid& asteroid) {
             asteroidFont.reset();  // the text cannot follow
             asteroid.Target();
         }},
        {"bare text framed by fills",
         [](Asteroid& asteroid) { giveSolidLabel(asteroid, 30, 20, magenta); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Opened again for each way because the second one drops the font, and the asteroid made
        // next needs it for its text.
        asteroidFont = openFont(fontPath, asteroidFontSize);
        auto asteroid = makeAsteroid("queue", 300.0f, 300.0f);
        way.make(*asteroid);
        // A colour that nothing here draws with, so the background colour read back afterwards can
        // only have been set by Draw.
        SDL_SetRenderDrawColor(screen().renderer(), 1, 2, 3, 4);
        asteroid->Draw(screen().renderer());
        SDL_Color left{};
        SDL_GetRenderDrawColor(screen().renderer(), &left.r, &left.g, &left.b, &left.a);
        EXPECT_EQ(left, labelBackground);
    }
}

// A label shows all of its text in its frame, also where the text came out wider and taller than
// its layout size says, and after a re-render that failed, framed in the new colour: the text's
// rightmost column and bottom row, in a colour of their own, still show, texel for pixel.
TEST_F(AsteroidTest, TextLargerThanItsLayoutSizeShowsWholeInItsFrame) {
    auto asteroid = makeAsteroid("queue", 300.0f, 300.0f);
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 40, 23, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 255, 0, 255, 255));
    // The column and the row share one corner pixel, so the marked edge is 40 + 23 - 1 = 62 pixels
    // and 39 * 22 = 858 stay magenta.
    const SDL_Rect lastColumn{39, 0, 1, 23};
    const SDL_Rect lastRow{0, 22, 40, 1};
    SDL_FillRect(surface.get(), &lastColumn, SDL_MapRGBA(surface->format, 0, 255, 255, 255));
    SDL_FillRect(surface.get(), &lastRow, SDL_MapRGBA(surface->format, 0, 255, 255, 255));
    asteroid->wordTexture.Hold(std::move(surface), applicationRenderer, applicationViewport);
    asteroid->wordTextureWidth = 30;  // the layout's size, smaller than the text came out
    asteroid->wordTextureHeight = 20;
    screen().clear();
    asteroid->Draw(screen().renderer());  // on its page
    asteroid->targeted = true;            // as after a re-render that failed
    screen().clear();
    asteroid->Draw(screen().renderer());
    const SDL_Rect text = textRectangle(*asteroid);
    // The place follows the layout's size and the extent follows the real one: the text starts at
    // y 300 + 32 - 20 / 2 = 322, where its real height of 23 would give 321.
    const SDL_Rect whole{text.x, text.y, 40, 23};
    EXPECT_EQ(screen().countPixels(whole, magenta), 39 * 22);
    EXPECT_EQ(screen().countPixels(whole, SDL_Color{0, 255, 255, 255}), 40 + 23 - 1);
    EXPECT_EQ(screen().pixel(whole.x - 2, whole.y - 2), targetedGreen) << "frame colour";
    // The text's last pixel is at +39, +22, the background's at +40, +23, and so the frame's
    // corner is here: the frame has grown round the real size, not round 30 x 20.
    EXPECT_EQ(screen().pixel(whole.x + 41, whole.y + 24), targetedGreen) << "frame colour";
}

TEST_F(AsteroidTest, DestroyStartsTheExplosionAtTheCurrentPositionEvenBelowTheScreen) {
    // 1079 + 1 * 21 is 1100, so the rock has already fallen when Destroy is called and the burst
    // must not depend on it being alive.
    auto asteroid = makeAsteroid("war", 300.5f, 1079.0f, 1.0f);
    asteroid->Target();
    asteroid->Update(21.0f);
    ASSERT_FALSE(asteroid->IsAlive());
    ASSERT_EQ(asteroid->y, 1100.0f);

    asteroid->Destroy();

    EXPECT_FALSE(asteroid->IsAlive());
    EXPECT_TRUE(asteroid->targeted) << "destroying leaves the target flag alone";
    ASSERT_TRUE(asteroid->explosion.has_value());
    // The burst is centred on the image's centre (332.5, 1132): start points 316 to 347 across
    // and 1116 to 1147 down, both ends reached over the 2000 orange squares.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // Both ends of the range are collected, so a burst centred one pixel off, or spread too
    // narrowly, fails on at least one side.
    for (const Particle& particle : asteroid->explosion->orangeParticles) {
        left = std::min(left, particle.originX);
        right = std::max(right, particle.originX);
        top = std::min(top, particle.originY);
        bottom = std::max(bottom, particle.originY);
    }
    EXPECT_EQ(left, 316.0f);
    EXPECT_EQ(right, 347.0f);
    EXPECT_EQ(top, 1116.0f);
    EXPECT_EQ(bottom, 1147.0f);
}

// ---- Wave controller ----

class WaveTest : public GameTest {
protected:
    // The font is opened before the game starts, so that asteroids spawned later can render their
    // words. The damage callback goes through a virtual method, which lets a derived fixture
    // record more than the number.
    void SetUp() override {
        GameTest::SetUp();
        asteroidFont = openFont(fontPath, asteroidFontSize);
        game.emplace(NewGame());
        game->Start(
            [this](std::int64_t damage) { reportDamage(damage); },
            [this](std::int64_t level) { events.push_back("level " + std::to_string(level)); });
    }
    void TearDown() override {
        game.reset();  // the asteroids' textures go before the renderer
        GameTest::TearDown();
    }

    virtual void reportDamage(std::int64_t damage) {
        events.push_back("damage " + std::to_string(damage));
    }

    // An asteroid of the wave that will not come from the spawn timer.
    std::shared_ptr<Asteroid> addAsteroid(const std::string& word, float x, float y,
                                          float velocity) {
        return GameTest::addAsteroid(*game, word, x, y, velocity);
    }

    // Keeps the spawn timer out of the way.
    void holdSpawns() { game->timeUntilNextAsteroidSpawn = 1.0e6f; }

    // Optional, so that TearDown can end the game before the base fixture takes its own things
    // down.
    std::optional<Game> game;
    // Both callbacks write here, which keeps the order between a damage report and a level change.
    std::vector<std::string> events;
};

TEST_F(WaveTest, NewGameLoadsTheAsteroidImageAndShowsNothingUntilStarted) {
    // A second game that is never started; the fixture's own has already had its Start.
    Game idle = NewGame();
    ASSERT_NE(asteroidTexture, nullptr);
    int width = 0;
    int height = 0;
    // The file's size equals the 64 x 64 an asteroid is drawn at, so on a layout shown at full
    // size one texel covers one pixel.
    SDL_QueryTexture(asteroidTexture.get(), nullptr, nullptr, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    const SurfacePtr blank = screen().snapshot();
    idle.Draw(screen().renderer());
    const SurfacePtr drawn = screen().snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), blank.get()), 0);
}

TEST_F(WaveTest, NewGameWithoutTheAsteroidImageIsFatal) {
    const ScratchDirectory nowhere;
    try {
        NewGame();
        ADD_FAILURE() << "a game began without its asteroid image";
    } catch (const FatalError& error) {
        // The message has to name the file, since that is what tells a player which resource is
        // gone.
        EXPECT_NE(std::string(error.what()).find("Resources/asteroid.png"), std::string::npos)
            << error.what();
    }
}

TEST_F(WaveTest, StartBeginsLevelOneWithoutAnnouncingIt) {
    EXPECT_EQ(game->level, 1);
    EXPECT_EQ(game->numberOfAsteroidsToSpawn, 5);
    EXPECT_EQ(game->asteroidsLeftToSpawn, 5);
    EXPECT_EQ(game->delayBetweenAsteroids, 2000.0f);
    // The first asteroid also waits a full delay; a wave does not open with one.
    EXPECT_EQ(game->timeUntilNextAsteroidSpawn, 2000.0f);
    EXPECT_EQ(game->asteroidVelocity, 0.1f);
    EXPECT_TRUE(game->asteroids.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(WaveTest, SixteenMillisecondFramesSpawnTheFirstAsteroidInThe125thUpdate) {
    // 124 updates take 1984 ms off the 2000 and leave 16, so the next one reaches exactly zero.
    // Zero is enough to spawn, and the full delay is then added to it.
    for (int frame = 1; frame <= 124; ++frame) {
        game->Update(16.0f);
        ASSERT_TRUE(game->asteroids.empty()) << "spawned early, in update " << frame;
    }
    game->Update(16.0f);
    ASSERT_EQ(game->asteroids.size(), 1u);
    EXPECT_EQ(game->timeUntilNextAsteroidSpawn, 2000.0f);
    EXPECT_EQ(game->asteroidsLeftToSpawn, 4);
    const Asteroid& first = *game->asteroids.front();
    EXPECT_EQ(first.y, 0.1f * 16.0f + -64.0f) << "a new asteroid moves in its spawn update";
    EXPECT_EQ(first.velocity, 0.1f);
    EXPECT_TRUE(first.IsAlive());
}

struct CountdownCase {
    const char* name;
    std::vector<float> deltas;
    std::size_t spawned;
    float countdown;
};

TEST_F(WaveTest, SpawnTimerCarriesTheOvershootAndSpawnsAtMostOncePerUpdate) {
    // Each update takes the delta off the countdown and, at zero or below, spawns one asteroid and
    // adds 2000. So 2500 ms gives -500 and then 1500, while 5000 ms gives -3000 and then -1000:
    // still overdue, which is why an update of 0 ms spawns the second. The uneven frames go 500,
    // -200 to 1800, -100 to 1900.
    const CountdownCase cases[] = {
        {"1999 ms", {1999.0f}, 0, 1.0f},
        {"exactly 2000 ms", {2000.0f}, 1, 2000.0f},
        {"2500 ms", {2500.0f}, 1, 1500.0f},
        {"5000 ms", {5000.0f}, 1, -1000.0f},
        {"5000 ms then nothing", {5000.0f, 0.0f}, 2, 1000.0f},
        {"uneven frames", {1500.0f, 700.0f, 1900.0f}, 2, 1900.0f},
    };
    for (const CountdownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again gives each case an empty list and a full countdown.
        game->Start({}, {});
        for (float delta : c.deltas) {
            game->Update(delta);
        }
        EXPECT_EQ(game->asteroids.size(), c.spawned);
        EXPECT_EQ(game->timeUntilNextAsteroidSpawn, c.countdown);
        EXPECT_EQ(game->asteroidsLeftToSpawn, static_cast<std::int64_t>(5 - c.spawned));
    }
}

TEST_F(WaveTest, SpawnColumnsRunFrom64To1471AndWordsComeFromTheLevelsPool) {
    asteroidFont.reset();  // labels do not matter here and cost time
    game->level = 4;
    std::set<float> columns;
    std::set<std::int64_t> words;
    for (int spawn = 0; spawn < 30000; ++spawn) {
        // Called directly, which goes round the timer and the number left in the wave, so 30000
        // asteroids can come at one level.
        game->spawnNextAsteroid();
        columns.insert(game->asteroids.back()->x);
        words.insert(indexOfWord(game->asteroids.back()->Word()));
        ASSERT_EQ(game->asteroids.back()->y, -64.0f);
    }
    for (float x : columns) {
        // With whole numbers only, the first, the last and the count below prove that each column
        // from 64 to 1471 occurs: 1471 - 64 + 1 = 1408.
        ASSERT_EQ(x, std::floor(x)) << "columns are whole pixels";
    }
    // 1408 columns, each missed by 30000 draws with odds of about e^-21.
    EXPECT_EQ(*columns.begin(), 64.0f);
    EXPECT_EQ(*columns.rbegin(), 1471.0f);
    EXPECT_EQ(columns.size(), 1408u);
    ASSERT_EQ(words.size(), 51u) << "level 4 leaves out the first three words, and only those";
    // 51 distinct indices between 3 and 53 are exactly that range, and an unknown word would show
    // up here as -1.
    EXPECT_EQ(*words.begin(), 3);
    EXPECT_EQ(*words.rbegin(), 53);
}

// What a player meets in a wave: where each asteroid comes down and with which word.
std::vector<std::string> playedWave(Game& game, std::uint64_t seed) {
    // Seeded before Start, so that everything random in the wave comes after the seed.
    seedRandom(seed);
    game.Start({}, {});
    // 700 frames are 11200 ms. The five asteroids come in updates 125, 250, 375, 500 and 625, and
    // the first has then fallen about 922 pixels, to y 858, so none has escaped and the wave is
    // still level 1.
    for (int frame = 0; frame < 700; ++frame) {
        game.Update(16.0f);
    }
    std::vector<std::string> seen;
    for (const auto& asteroid : game.asteroids) {
        seen.push_back(asteroid->Word() + " at " + std::to_string(asteroid->x));
    }
    return seen;
}

TEST_F(WaveTest, OneSeedGivesTheSameWaveTwiceAndAnotherSeedAnother) {
    const std::vector<std::string> first = playedWave(*game, testSeed);
    ASSERT_EQ(first.size(), 5u) << "the whole first wave is on the screen";
    // The game itself is reused, so this also shows that Start leaves nothing of the earlier wave
    // that could change the next.
    EXPECT_EQ(playedWave(*game, testSeed), first);
    EXPECT_NE(playedWave(*game, testSeed + 1), first);
}

class EscapeOrderTest : public WaveTest {
protected:
    void reportDamage(std::int64_t damage) override {
        // Which of the two escaping asteroids the walk has reached when the report comes.
        events.push_back("damage " + std::to_string(damage) +
                         (first->IsAlive() ? " first alive" : "") +
                         (second->IsAlive() ? " second alive" : ""));
    }
    // Both have to be set before the first update that lets an asteroid escape, because
    // reportDamage looks into them.
    std::shared_ptr<Asteroid> first;
    std::shared_ptr<Asteroid> second;
};

TEST_F(EscapeOrderTest, EscapesAreReportedOnceEachInListOrderWithAFreshDamage) {
    holdSpawns();
    // 10 ms take this one to 1085 and the second to 1088, so both pass 1080 in the same update,
    // with a rock between them that stays.
    first = addAsteroid("eat", 300.0f, 1075.0f, 1.0f);
    auto staying = addAsteroid("war", 300.0f, 100.0f, 1.0f);
    second = addAsteroid("net", 300.0f, 1078.0f, 1.0f);

    game->Update(10.0f);
    ASSERT_EQ(events.size(), 2u);
    // The first is already dead and the second still alive at this report: each escape is reported
    // as the walk reaches it, not after all have moved.
    EXPECT_TRUE(isDamageReport(events[0], " second alive")) << events[0];
    EXPECT_TRUE(isDamageReport(events[1])) << events[1];
    // The damages are random, so the events as recorded serve as the expectation for the later
    // updates.
    const std::vector<std::string> expected = events;

    game->Update(10.0f);
    game->Update(10.0f);
    EXPECT_EQ(events, expected) << "an escape is reported only once";
    EXPECT_TRUE(staying->IsAlive());
    EXPECT_EQ(game->level, 1);
}

TEST_F(WaveTest, LevelsGrowBiggerFasterAndMoreCrowdedUntilTheSpacingFloor) {
    float speed = 0.1f;
    for (std::int64_t level = 2; level <= 30; ++level) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        game->goToNextLevel();
        // Added up step by step in 32 bits like the game's own speed; multiplying by the level
        // would round differently and fail the exact comparison.
        speed += 0.01f;
        // The spacing shrinks by 100 ms a level: 1900 at level 2, and 2000 - 100 * 10 = 1000 at
        // level 11, where it stays.
        const float spacing =
            level >= 11 ? 1000.0f : 2000.0f - 100.0f * static_cast<float>(level - 1);
        EXPECT_EQ(game->level, level);
        EXPECT_EQ(game->numberOfAsteroidsToSpawn, level + 4);
        EXPECT_EQ(game->asteroidsLeftToSpawn, level + 4);
        EXPECT_EQ(game->delayBetweenAsteroids, spacing);
        EXPECT_EQ(game->timeUntilNextAsteroidSpawn, spacing);
        EXPECT_EQ(game->asteroidVelocity, speed) << "speeds are running 32-bit sums";
        // The exact check alone would accept a sum that drifts, so this one bounds the drift
        // against the value in double precision.
        EXPECT_NEAR(game->asteroidVelocity, 0.1 + 0.01 * static_cast<double>(level - 1), 1e-5);
        EXPECT_EQ(events.back(), "level " + std::to_string(level));
    }
    // One announcement for each of levels 2 to 30.
    EXPECT_EQ(events.size(), 29u);
}

TEST_F(WaveTest, LevelChangeComesAfterTheDamageReportWhenTheLastAsteroidEscapes) {
    // With none left to spawn, the wave ends as soon as no asteroid in the list is alive.
    game->asteroidsLeftToSpawn = 0;
    addAsteroid("eat", 300.0f, 1079.0f, 1.0f);
    game->Update(10.0f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(isDamageReport(events[0])) << events[0];
    EXPECT_EQ(events[1], "level 2");
    EXPECT_EQ(game->level, 2);
    EXPECT_TRUE(game->asteroids.empty());
    EXPECT_EQ(game->asteroidsLeftToSpawn, 6);
    // The 10 ms of this update are not taken off the new countdown, which starts at level 2's
    // spacing of 2000 - 100.
    EXPECT_EQ(game->timeUntilNextAsteroidSpawn, 1900.0f) << "a full delay, no carry-over";
}

TEST_F(WaveTest, ClearingTheScreenEarlyDoesNotEndTheWave) {
    game->Update(2000.0f);
    ASSERT_EQ(game->asteroids.size(), 1u);
    game->asteroids[0]->Destroy();
    game->Update(16.0f);
    EXPECT_EQ(game->level, 1);
    // A destroyed asteroid stays in the list, where its burst is still drawn, so the size does not
    // drop.
    EXPECT_EQ(game->asteroids.size(), 1u);
    // The countdown goes from 2000 to 1984 with the 16 ms above, to 1 here, and to zero with the
    // next millisecond.
    game->Update(1983.0f);
    EXPECT_EQ(game->asteroids.size(), 1u);
    game->Update(1.0f);
    EXPECT_EQ(game->asteroids.size(), 2u) << "the rest still come on the timer";
    EXPECT_TRUE(events.empty());
}

TEST_F(WaveTest, DestroyingTheLastAsteroidChangesLevelBeforeItsExplosionIsDrawn) {
    game->asteroidsLeftToSpawn = 1;
    game->Update(2000.0f);
    ASSERT_EQ(game->asteroids.size(), 1u);
    // Held here as well, because the level change empties the game's list.
    const std::shared_ptr<Asteroid> last = game->asteroids[0];
    const auto earlier = addAsteroid("bear", 800.0f, 700.0f, 1.0f);
    earlier->Destroy();
    game->Update(16.0f);
    screen().clear();
    game->Draw(screen().renderer());
    // Proves that a burst is visible before the change; otherwise the blank picture at the end
    // would prove nothing.
    ASSERT_GT(screen().countPixels({780, 700, 100, 100}, SDL_Color{255, 255, 255, 255}), 0)
        << "the earlier burst is running";

    last->Destroy();
    // The update, not Destroy itself, notices that none is left alive and moves to the next level,
    // which clears the list before anything is drawn.
    game->Update(16.0f);
    EXPECT_EQ(events, std::vector<std::string>{"level 2"});
    EXPECT_TRUE(game->asteroids.empty());
    screen().clear();
    const SurfacePtr blank = screen().snapshot();
    game->Draw(screen().renderer());
    const SurfacePtr drawn = screen().snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), blank.get()), 0) << "a burst of the cleared wave showed";
}

TEST_F(WaveTest, DrawShowsLiveAsteroidsAndRunningBurstsInListOrder) {
    holdSpawns();
    const auto back = addAsteroid("bear", 300.0f, 300.0f, 0.1f);
    const auto destroyed = addAsteroid("war", 330.0f, 310.0f, 0.1f);
    destroyed->Destroy();
    const auto fallen = addAsteroid("eat", 600.0f, 1079.0f, 1.0f);
    const auto front = addAsteroid("net", 350.0f, 320.0f, 0.1f);
    // Targeted without a new label, as a failed render leaves it: its label is framed by fills
    // in the target's colour, over what came before it in the list and lies under it.
    front->targeted = true;
    // Takes the fallen one from 1079 to 1089 and moves the others by a pixel, so the list holds
    // all three states at once.
    game->Update(10.0f);
    ASSERT_FALSE(fallen->IsAlive());

    game->Draw(screen().renderer());
    const SurfacePtr drawn = screen().snapshot();
    EXPECT_EQ(destroyed->rectangle.w, 0) << "a destroyed asteroid shows its burst, not itself";
    EXPECT_EQ(fallen->rectangle.w, 0);

    // The expected picture is drawn piece by piece with no update in between, so the burst's
    // particles are where they were. The pieces overlap, so another order would change pixels.
    screen().clear();
    back->Draw(screen().renderer());
    destroyed->explosion->Draw(screen().renderer());
    front->Draw(screen().renderer());
    const SurfacePtr expected = screen().snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), expected.get()), 0);
}

TEST_F(WaveTest, MatchingAsteroidIsTheFirstLiveOneWithThatFirstLetter) {
    holdSpawns();
    const auto bear = addAsteroid("bear", 300.0f, 100.0f, 1.0f);
    const auto car = addAsteroid("car", 300.0f, 100.0f, 1.0f);
    car->Destroy();
    const auto corrupt = addAsteroid("corrupt", 300.0f, 1079.0f, 1.0f);
    const auto cought = addAsteroid("cought", 300.0f, 100.0f, 1.0f);
    cought->Target();
    const auto contains = addAsteroid("contains", 300.0f, 100.0f, 1.0f);
    const auto eat = addAsteroid("eat", 300.0f, 100.0f, 1.0f);
    const auto eight = addAsteroid("eight", 300.0f, 100.0f, 1.0f);
    // Needed for its effect on "corrupt", which falls past 1080 here and stops being a candidate.
    game->Update(10.0f);
    ASSERT_FALSE(corrupt->IsAlive());

    EXPECT_EQ(game->GetMatchingAsteroid("b"), bear);
    EXPECT_EQ(game->GetMatchingAsteroid("c"), cought)
        << "skips the destroyed and the fallen one; a targeted one can be picked";
    EXPECT_EQ(game->GetMatchingAsteroid("e"), eat) << "the earlier spawned of two";
    EXPECT_EQ(game->GetMatchingAsteroid("q"), nullptr);
    EXPECT_EQ(game->GetMatchingAsteroid("z"), nullptr);

    cought->Destroy();
    // The search goes on past destroyed ones to the next in the list, not back to the start of the
    // alphabet.
    EXPECT_EQ(game->GetMatchingAsteroid("c"), contains);
    EXPECT_TRUE(eight->IsAlive()) << "asking changes nothing";
}

TEST_F(WaveTest, UnsetCallbacksAreSkipped) {
    // Calling an empty std::function throws std::bad_function_call, so the game has to test each
    // callback first. This wave's end would use both: an escape and then a level change.
    game->Start({}, {});
    game->asteroidsLeftToSpawn = 0;
    addAsteroid("eat", 300.0f, 1079.0f, 1.0f);
    game->Update(10.0f);
    EXPECT_EQ(game->level, 2);
    EXPECT_TRUE(game->asteroids.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(WaveTest, AnAsteroidHeldOutsideOutlivesTheListThatReplacedIt) {
    struct Replacement {
        const char* name;
        std::function<void(Game&)> replace;
    };
    for (const Replacement& r :
         {Replacement{"a new game", [](Game& g) { g.Start({}, {}); }},
          Replacement{"the next level", [](Game& g) { g.goToNextLevel(); }}}) {
        SCOPED_TRACE(r.name);
        game->Start({}, {});
        game->Update(2000.0f);
        ASSERT_EQ(game->asteroids.size(), 1u);
        // The second owner next to the list, as when a player's target outlives the wave it came
        // from.
        std::shared_ptr<Asteroid> target = game->asteroids[0];
        target->Target();
        // Tells whether the asteroid still exists without keeping it alive.
        const std::weak_ptr<Asteroid> watch = target;
        // Drawn once before counting, so that its label already has its slot on a page and later
        // draws should add neither slot nor texture.
        target->Draw(screen().renderer());
        const Atlas& pages = painterFor(screen().renderer()).textPages;
        const std::int64_t textures = liveTextureCount();
        const std::size_t labels = pages.slotCount();

        r.replace(*game);
        EXPECT_TRUE(game->asteroids.empty());
        ASSERT_FALSE(watch.expired());
        EXPECT_EQ(liveTextureCount(), textures) << "the held asteroid kept its label";
        screen().clear();
        target->Draw(screen().renderer());
        const SDL_Rect text = textRectangle(*target);
        EXPECT_GT(screen().countPixels(text, targetedGreen), 0) << "its label still draws";
        // Renders the label anew, and the draw puts it on a page again; an unchanged slot count
        // means the old slot was given back.
        target->Untarget();
        target->Draw(screen().renderer());
        EXPECT_EQ(liveTextureCount(), textures);
        EXPECT_EQ(pages.slotCount(), labels);

        // The list has already let go, so this ends the last ownership and the label's slot has to
        // be freed with it.
        target.reset();
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(pages.slotCount(), labels - 1) << "the label goes exactly once";
        EXPECT_EQ(liveTextureCount(), textures) << "its page stays for the next labels";
    }
}

TEST_F(WaveTest, StartEmptiesTheListAndTheFirstAsteroidComesAFullDelayLater) {
    game->Update(2000.0f);
    game->Update(2000.0f);
    ASSERT_EQ(game->asteroids.size(), 2u);
    game->Start({}, {});
    EXPECT_TRUE(game->asteroids.empty());
    // Leaves one millisecond on the countdown, so the next update shows the spawn to the
    // millisecond.
    game->Update(1999.0f);
    EXPECT_TRUE(game->asteroids.empty());
    game->Update(1.0f);
    EXPECT_EQ(game->asteroids.size(), 1u);
}

}  // namespace
}  // namespace meteorkeys::testing
