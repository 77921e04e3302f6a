// The typing rules, driven by real key-down events through the event pump against a wave whose
// words the test chose.

#include "typing.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app.h"
#include "hud.h"
#include "menu.h"
#include "session.h"
#include "state.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

// The mode the keys of a case are typed in.
enum class Mode { Playing, GameOver, MenuAfterGame };

// What must hold after one key.
struct Step {
    SDL_Keycode key;
    std::string typed;      // currentWord
    int target;             // index of the placed asteroid that is the target, -1 for none
    std::int64_t score;     // playerScore
    std::string log;        // everything this key wrote to standard output
    std::string asteroids;  // per placed asteroid: r = live, regular colour; T = live,
                            // targeted colour; d = destroyed
    char mode;              // P playing, G game over, M menu
};

struct TypingCase {
    const char* name;
    std::vector<std::string> words;  // placed in this order, as if spawned in this order
    std::int64_t level = 1;
    std::int64_t scoreBefore = 0;
    std::string typedBefore{};  // typed in playing mode before the mode is entered
    Mode mode = Mode::Playing;
    std::vector<Step> steps{};
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

std::string keyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_ESCAPE:
            return "Escape";
        default:
            return std::string(1, static_cast<char>(key));
    }
}

const std::vector<TypingCase> typingCases =
    {
        {.name = "FirstLetterPicksTheEarlierSpawnedOfTwoMatches",
         .words = {"cought", "car"},
         .steps =
             {
                 {SDLK_c, "c", 0, 0, "current word: c\n", "Tr", 'P'},
                 {SDLK_a, "c", 0, 0, "", "Tr", 'P'},  // "car" is not the target, so 'a' is wrong
                 {SDLK_o, "co", 0, 0, "current word: co\n", "Tr", 'P'},
             }},
        {.name = "LetterMatchingNoAsteroidDoesNothing",
         .words = {"car", "net"},
         .steps =
             {
                 {SDLK_z, "", -1, 0, "", "rr", 'P'},
                 {SDLK_a, "", -1, 0, "", "rr", 'P'},
                 {SDLK_n, "n", 1, 0, "current word: n\n", "rT", 'P'},
             }},
        {.name = "ThreeLettersOfCarDestroyItAndScoreThirty",
         .words = {"car", "cought"},
         .steps =
             {
                 {SDLK_c, "c", 0, 0, "current word: c\n", "Tr", 'P'},
                 {SDLK_a, "ca", 0, 0, "current word: ca\n", "Tr", 'P'},
                 // The completing letter logs the whole word; the clearing after it logs nothing.
                 {SDLK_r, "", -1, 30, "current word: car\n", "dr", 'P'},
                 {SDLK_r, "", -1, 30, "", "dr", 'P'},
                 // The destroyed asteroid is no longer a candidate: 'c' now finds the live one.
                 {SDLK_c, "c", 1, 30, "current word: c\n", "dT", 'P'},
             }},
        {.name = "WrongLetterInTheMiddleIsIgnoredAndTheRightOneContinues",
         .words = {"fast"},
         .steps =
             {
                 {SDLK_f, "f", 0, 0, "current word: f\n", "T", 'P'},
                 {SDLK_x, "f", 0, 0, "", "T", 'P'},
                 {SDLK_a, "fa", 0, 0, "current word: fa\n", "T", 'P'},
                 {SDLK_s, "fas", 0, 0, "current word: fas\n", "T", 'P'},
                 {SDLK_a, "fas", 0, 0, "", "T", 'P'},
                 {SDLK_t, "", -1, 40, "current word: fast\n", "d", 'P'},
             }},
        {.name = "BackspaceOnAnEmptyWordDoesNothing",
         .words = {"car"},
         .steps =
             {
                 {SDLK_BACKSPACE, "", -1, 0, "", "r", 'P'},
             }},
        {.name = "BackspaceToEmptyLeavesAStaleTargetThatKeepsItsColour",
         .words = {"car", "net"},
         .steps =
             {
                 {SDLK_c, "c", 0, 0, "current word: c\n", "Tr", 'P'},
                 {SDLK_a, "ca", 0, 0, "current word: ca\n", "Tr", 'P'},
                 {SDLK_BACKSPACE, "c", 0, 0, "current word: c\n", "Tr", 'P'},
                 {SDLK_BACKSPACE, "", 0, 0, "current word: \n", "Tr", 'P'},
                 {SDLK_BACKSPACE, "", 0, 0, "", "Tr", 'P'},
                 // Another asteroid's first letter picks it; the stale one is not untargeted.
                 {SDLK_n, "n", 1, 0, "current word: n\n", "TT", 'P'},
                 {SDLK_e, "ne", 1, 0, "current word: ne\n", "TT", 'P'},
                 {SDLK_t, "", -1, 30, "current word: net\n", "Td", 'P'},
                 {SDLK_c, "c", 0, 30, "current word: c\n", "Td", 'P'},
             }},
        {.name = "EscapeTwiceClearsThenGoesToTheMenu",
         .words = {"car"},
         .steps =
             {
                 {SDLK_c, "c", 0, 0, "current word: c\n", "T", 'P'},
                 {SDLK_ESCAPE, "", -1, 0, "current word: \n", "r", 'P'},
                 {SDLK_ESCAPE, "", -1, 0, "", "r", 'M'},
             }},
        {.name = "EscapeWithAStaleTargetGoesToTheMenuAndKeepsTheTarget",
         .words = {"car"},
         .steps =
             {
                 {SDLK_c, "c", 0, 0, "current word: c\n", "T", 'P'},
                 {SDLK_BACKSPACE, "", 0, 0, "current word: \n", "T", 'P'},
                 {SDLK_ESCAPE, "", 0, 0, "", "T", 'M'},
             }},
        {.name = "ScoreUsesTheLevelOfTheWave",
         .words = {"four"},
         .level = 7,
         .steps =
             {
                 {SDLK_f, "f", 0, 0, "current word: f\n", "T", 'P'},
                 {SDLK_o, "fo", 0, 0, "current word: fo\n", "T", 'P'},
                 {SDLK_u, "fou", 0, 0, "current word: fou\n", "T", 'P'},
                 {SDLK_r, "", -1, 4 * 7 * 10, "current word: four\n", "d", 'P'},
             }},
        {.name = "GameOverIgnoresLettersButBackspaceAndEscapeAct",
         .words = {"car", "net"},
         .typedBefore = "ca",
         .mode = Mode::GameOver,
         .steps =
             {
                 {SDLK_r, "ca", 0, 0, "", "Tr", 'G'},
                 {SDLK_n, "ca", 0, 0, "", "Tr", 'G'},
                 {SDLK_BACKSPACE, "c", 0, 0, "current word: c\n", "Tr", 'G'},
                 {SDLK_ESCAPE, "", -1, 0, "current word: \n", "rr", 'G'},
                 {SDLK_ESCAPE, "", -1, 0, "", "rr", 'M'},
             }},
        {.name = "ScoreBeyondThirtyTwoBitsIsKeptAndShownInFull",
         .words = {"car"},
         .level = 3,
         .scoreBefore = std::int64_t{1} << 40,
         .steps =
             {
                 {SDLK_c, "c", 0, std::int64_t{1} << 40, "current word: c\n", "T", 'P'},
                 {SDLK_a, "ca", 0, std::int64_t{1} << 40, "current word: ca\n", "T", 'P'},
                 {SDLK_r, "", -1, 1099511627866, "current word: car\n", "d", 'P'},
             }},
        {.name = "LevelBeyondThirtyTwoBitsScoresInSixtyFourBits",
         .words = {"car"},
         .level = std::int64_t{1} << 33,
         .steps =
             {
                 {SDLK_c, "c", 0, 0, "current word: c\n", "T", 'P'},
                 {SDLK_a, "ca", 0, 0, "current word: ca\n", "T", 'P'},
                 {SDLK_r, "", -1, 3 * (std::int64_t{1} << 33) * 10, "current word: car\n", "d",
                  'P'},
             }},
        {.name = "MenuLettersActOnTheLastGamesAsteroids",
         .words = {"car", "net"},
         .mode = Mode::MenuAfterGame,
         .steps =
             {
                 {SDLK_n, "n", 1, 0, "current word: n\n", "rT", 'M'},
                 {SDLK_e, "ne", 1, 0, "current word: ne\n", "rT", 'M'},
                 {SDLK_t, "", -1, 30, "current word: net\n", "rd", 'M'},
                 {SDLK_BACKSPACE, "", -1, 30, "", "rd", 'M'},
             }},
};

class TypingTest : public GameTest {
protected:
    void placeWave(const std::vector<std::string>& words) {
        float x = 100.0f;
        for (const std::string& word : words) {
            placed.push_back(makeAsteroid(word, x, 200.0f));
            currentGame->asteroids.push_back(placed.back());
            x += 400.0f;
        }
    }

    // One key-down through the event pump, as the only key of its frame; returns what it wrote
    // to standard output.
    static std::string press(SDL_Keycode key) {
        ::testing::internal::CaptureStdout();
        pushKey(key);
        handleEvents();
        // A pump that stopped early leaves SDL's end-of-poll marker queued, and the next poll
        // would end on it before reaching the next key; each step is a frame of its own.
        SDL_FlushEvent(SDL_POLLSENTINEL);
        return ::testing::internal::GetCapturedStdout();
    }

    static void typeLetters(const std::string& letters) {
        for (const char letter : letters) {
            press(static_cast<SDL_Keycode>(letter));
        }
    }

    // 'T' when the label is drawn in the targeted colour only, 'r' in the regular colour only.
    char labelColour(const Asteroid& asteroid) {
        screen().clear();
        const SDL_Rect area{0, 0, asteroid.wordTextureWidth, asteroid.wordTextureHeight};
        SDL_RenderCopy(applicationRenderer, asteroid.wordTexture.get(),
                       &asteroid.wordTexture.Area(), &area);
        const int targeted = screen().countPixels(area, asteroidTargetedWordColor);
        const int regular = screen().countPixels(area, asteroidRegularWordColor);
        if (targeted > 0 && regular == 0) {
            return 'T';
        }
        if (regular > 0 && targeted == 0) {
            return 'r';
        }
        return '?';
    }

    static std::int32_t typedBoxTextWidth(const std::string& typed) {
        return textWidth(currentWordFont.layout(), typed + "_");
    }

    std::vector<std::shared_ptr<Asteroid>> placed;
};

class TypingRules : public TypingTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingRules, EachKeyChangesWhatItShould) {
    const TypingCase& c = GetParam();
    createMainMenu();
    startNewGame();
    currentGame->level = c.level;
    // No spawning: only the placed asteroids are on screen.
    currentGame->asteroidsLeftToSpawn = 0;
    placeWave(c.words);
    // As if earlier words had scored it, label included.
    playerScore = c.scoreBefore;
    hudScore->Update("Score: " + std::to_string(playerScore), applicationRenderer);
    typeLetters(c.typedBefore);
    switch (c.mode) {
        case Mode::Playing:
            break;
        case Mode::GameOver:
            handleAsteroidNotDestroyed(playerStartHealth);
            ASSERT_TRUE(gameOver);
            break;
        case Mode::MenuAfterGame:
            ASSERT_EQ(currentWord, "");
            press(SDLK_ESCAPE);
            ASSERT_TRUE(mainMenu);
            break;
    }

    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("after key " + std::to_string(i + 1) + " (" + keyName(step.key) + ")");
        const std::string log = press(step.key);

        EXPECT_EQ(currentWord, step.typed) << "typed word";
        EXPECT_EQ(log, step.log) << "log lines";
        EXPECT_EQ(playerScore, step.score) << "score";
        if (step.target < 0) {
            EXPECT_EQ(currentAsteroid, nullptr) << "there should be no target";
        } else {
            EXPECT_EQ(currentAsteroid, placed[static_cast<std::size_t>(step.target)])
                << "target should be \"" << c.words[static_cast<std::size_t>(step.target)] << "\"";
        }
        const char mode = mainMenu ? 'M' : (gameOver ? 'G' : 'P');
        EXPECT_EQ(mode, step.mode) << "mode (P playing, G game over, M menu)";

        for (std::size_t a = 0; a < placed.size(); ++a) {
            const Asteroid& asteroid = *placed[a];
            const char expected = step.asteroids[a];
            SCOPED_TRACE("asteroid \"" + asteroid.Word() + "\"");
            EXPECT_EQ(asteroid.IsAlive(), expected != 'd') << "alive";
            if (expected == 'd') {
                EXPECT_TRUE(asteroid.explosion.has_value()) << "a destroyed asteroid explodes";
                continue;
            }
            EXPECT_EQ(asteroid.targeted, expected == 'T') << "targeted flag";
            EXPECT_EQ(labelColour(asteroid), expected) << "label colour (T targeted, r regular)";
        }

        // The box always shows what is typed, followed by the underscore.
        EXPECT_NE(currentWordTexture, nullptr);
        EXPECT_EQ(currentWordTextureWidth, typedBoxTextWidth(step.typed)) << "typed-word box";
        EXPECT_TRUE(
            labelShows(screen(), hudScore, "Score: " + std::to_string(step.score), hudFontSize))
            << "score label";
    }
}

INSTANTIATE_TEST_SUITE_P(KeySequences, TypingRules, ::testing::ValuesIn(typingCases),
                         [](const ::testing::TestParamInfo<TypingCase>& param) {
                             return std::string(param.param.name);
                         });

// A target that fell past the bottom edge, with the wave going on without it or moving on to
// the next level; in the second case the typing rules are its last holder, and completing its
// word lets go of it.
struct FallenTargetCase {
    const char* name;
    std::vector<std::string> words;  // the wave; the first is the target
    std::int64_t level;              // the level "car" is completed in
    bool waveHoldsIt;                // the wave's list still holds the target
};

void PrintTo(const FallenTargetCase& c, std::ostream* out) { *out << c.name; }

class FallenTargetTest : public TypingTest,
                         public ::testing::WithParamInterface<FallenTargetCase> {};

TEST_P(FallenTargetTest, CanStillBeTypedForPointsAtTheLevelItIsCompletedIn) {
    const FallenTargetCase& c = GetParam();
    createMainMenu();
    startNewGame();
    currentGame->asteroidsLeftToSpawn = 0;
    placeWave(c.words);
    EXPECT_EQ(press(SDLK_c), "current word: c\n");

    placed[0]->y = static_cast<float>(ScreenHeight) - 1.0f;
    currentGame->Update(16.0f);
    ASSERT_FALSE(placed[0]->IsAlive()) << "the target should have fallen past the bottom";
    ASSERT_LT(currentPlayer->CurrentHealth(), playerStartHealth) << "and cost Earth its damage";
    ASSERT_EQ(currentGame->level, c.level);
    const std::int64_t health = currentPlayer->CurrentHealth();
    const Asteroid* const fallen = placed[0].get();
    placed.clear();
    ASSERT_EQ(currentAsteroid.use_count(), c.waveHoldsIt ? 2 : 1)
        << "the typing rules and, while the wave goes on, its list";

    EXPECT_EQ(press(SDLK_a), "current word: ca\n");
    EXPECT_EQ(press(SDLK_r), "current word: car\n");
    EXPECT_EQ(playerScore, 3 * c.level * 10);
    EXPECT_EQ(currentWord, "");
    EXPECT_EQ(currentAsteroid, nullptr) << "the completed target is let go";
    EXPECT_TRUE(
        labelShows(screen(), hudScore, "Score: " + std::to_string(playerScore), hudFontSize));
    EXPECT_EQ(currentPlayer->CurrentHealth(), health) << "no second damage for the same asteroid";
    if (c.waveHoldsIt) {
        EXPECT_TRUE(fallen->explosion.has_value()) << "completing the fallen target destroys it";
    }
}

INSTANTIATE_TEST_SUITE_P(Waves, FallenTargetTest,
                         ::testing::Values(FallenTargetCase{"WaveGoesOn", {"car", "net"}, 1, true},
                                           FallenTargetCase{
                                               "WaveMovesOnWithoutIt", {"car"}, 2, false}),
                         [](const ::testing::TestParamInfo<FallenTargetCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(TypingTest, CompletingTheLastAsteroidOfAWaveStartsTheNextLevelInTheSameFrame) {
    createMainMenu();
    startNewGame();
    currentGame->asteroidsLeftToSpawn = 0;
    placeWave({"car"});
    Application application = NewApplication();
    application.lastTime = 1000;
    application.Advance(1016);
    ASSERT_EQ(currentGame->level, 1) << "a live asteroid keeps the wave going";

    ::testing::internal::CaptureStdout();
    pushKey(SDLK_c);
    pushKey(SDLK_a);
    pushKey(SDLK_r);
    application.Advance(1032);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "current word: c\ncurrent word: ca\ncurrent word: car\n");
    EXPECT_EQ(playerScore, 30) << "scored at the level the word was typed in";
    EXPECT_EQ(currentGame->level, 2) << "the next level begins in the frame of the last word";
    EXPECT_TRUE(placed[0]->explosion.has_value());
    for (const auto& asteroid : currentGame->asteroids) {
        EXPECT_NE(asteroid, placed[0]) << "the exploding asteroid is still in the drawn list";
    }
    EXPECT_FLOAT_EQ(levelTimeLeft, levelTimeToShow);
    EXPECT_TRUE(labelShows(screen(), overlayLevel, "Level 2", levelFontSize));
}

}  // namespace
}  // namespace meteorkeys::testing
