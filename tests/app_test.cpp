/*
 * The tests run the application one frame or one event pump at a time: they push SDL events into
 * the queue, call app.Frame, app.Advance or handleEvents, then check the game's globals, what is
 * left in the queue, and the pixels of a software screen. The AppTest fixture starts in the menu
 * with the clock at 1000, so the time passed to a frame fixes its delta: Frame(1016) is a 16 ms
 * frame and Frame(1000) an empty one. The modes are reached through the game's own functions, and
 * mainMenu, gameOver, currentGame and currentWord are shared by a test and the code it drives. The
 * last test swaps the application's renderer for a smaller screen, so it must measure the
 * full-size menu before the swap.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "hud.h"
#include "menu.h"
#include "random.h"
#include "session.h"
#include "state.h"
#include "support.h"
#include "typing.h"

namespace meteorkeys::testing {
namespace {

constexpr SDL_Color white{255, 255, 255, 255};
// Fills the screen before a frame, so that pixels the frame failed to repaint can be told from
// what it drew.
constexpr SDL_Color red{255, 0, 0, 255};

// Not a type of the game, which keeps two flags: Menu is mainMenu set, GameOver is gameOver set
// with mainMenu clear, Playing is both clear.
enum class Mode { Menu, Playing, GameOver };

// The result becomes the last part of a parameterised test's name, where GoogleTest takes letters,
// digits and underscores and wants each name once per suite.
const char* nameOf(Mode mode) {
    switch (mode) {
        case Mode::Menu:
            return "Menu";
        case Mode::Playing:
            return "Playing";
        case Mode::GameOver:
            return "GameOver";
    }
    return "?";
}

// With no buffer to fill, SDL_PeepEvents just counts the events that match and takes none out. It
// does not pump the system for more, so the count is what is queued at this moment.
int queuedEvents() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The layers are read in a fixed order, so two results can be compared element by element. Stars
// that stood still give exactly equal vectors, as no arithmetic touched their rows.
std::vector<float> rowsOf(const Application& app) {
    std::vector<float> rows;
    for (const Background* layer : {&app.background1, &app.background2, &app.background3}) {
        for (const Star& star : layer->stars) {
            rows.push_back(star.y);
        }
    }
    return rows;
}

class AppTest : public GameTest {
protected:
    // Leaves the menu open with no game started. lastTime is set by hand, which makes the first
    // delta independent of the real clock.
    void SetUp() override {
        GameTest::SetUp();
        app = NewApplication();
        createMainMenu();
        mainMenu = true;
        applicationRunning = true;
        app.lastTime = 1000;
    }

    // Game over is reached by way of a running game, so currentGame and currentPlayer exist in
    // both modes other than Menu. A failed ASSERT in here returns from this helper alone; the
    // calling test goes on.
    void enter(Mode mode) {
        if (mode == Mode::Menu) {
            return;
        }
        startNewGame();
        ASSERT_FALSE(mainMenu);
        if (mode == Mode::GameOver) {
            // Damage equal to the whole of the current health ends the game in one call, whatever
            // health a new player starts with.
            handleAsteroidNotDestroyed(currentPlayer->CurrentHealth());
            ASSERT_TRUE(gameOver);
        }
    }

    // An asteroid high on the screen with a chosen word, in the running wave.
    std::shared_ptr<Asteroid> addAsteroid(const std::string& word) {
        return GameTest::addAsteroid(*currentGame, word, 400.0f, 100.0f, 0.1f);
    }

    // Goes through the event pump and not straight to handleLetter, so the pump's rules apply and
    // events queued earlier are handled too. In game over the first letter would stop the pump,
    // which is why tests type their words before ending the game.
    static void type(const std::string& letters) {
        pushLetters(letters);
        handleEvents();
    }

    Application app;
};

// ---- Quit ----

class QuitTest : public AppTest, public ::testing::WithParamInterface<Mode> {};

// The quit comes first in the queue, so the key behind it is handled only if the pump goes on
// after a quit. Whichever mode the test began in, the frame ends in the menu, which is why the
// star and title checks hold for all three.
TEST_P(QuitTest, QuitFinishesTheFrameAndHandlesTheEventsBehindIt) {
    enter(GetParam());
    // In the menu Down toggles; in a game Escape with nothing typed goes back to the menu.
    pushQuit();
    pushKey(GetParam() == Mode::Menu ? SDLK_DOWN : SDLK_ESCAPE);
    screen().clear(red);
    // The row and its copy are set together. The layer moves 0.2 pixels per millisecond, so after
    // 16 ms the star should stand at 303.2.
    const float starRow = app.background1.stars[0].y = 300.0f;

    app.Frame(1016);

    EXPECT_FALSE(applicationRunning);
    EXPECT_EQ(queuedEvents(), 0);
    if (GetParam() == Mode::Menu) {
        EXPECT_EQ(menuItemSelected, 1) << "the Down behind the quit was handled";
    } else {
        EXPECT_TRUE(mainMenu) << "the Escape behind the quit was handled";
        EXPECT_FALSE(gameOver);
    }
    EXPECT_FLOAT_EQ(app.background1.stars[0].y, starRow + 0.2f * 16.0f) << "the frame was updated";
    EXPECT_EQ(screen().countPixels(SDL_Rect{0, 0, 100, 100}, red), 0) << "the frame was drawn";
    // Stars cannot reach this count alone: the three layers hold 100 and 10 stars of one pixel and
    // one of 16 pixels, 126 in all, against the 500 asked for.
    EXPECT_GT(screen().countPixels(SDL_Rect{0, 128, ScreenWidth, 200}, white), 500)
        << "the menu title was drawn in the last frame";
}

INSTANTIATE_TEST_SUITE_P(InEveryMode, QuitTest,
                         ::testing::Values(Mode::Menu, Mode::Playing, Mode::GameOver),
                         [](const ::testing::TestParamInfo<Mode>& mode) {
                             return std::string(nameOf(mode.param));
                         });

// With no Escape behind the quit the game stays the current mode, so this covers the last frame of
// a game where the parameterised test ends in the menu.
TEST_F(AppTest, QuitDuringPlayStillUpdatesAndDrawsTheGame) {
    enter(Mode::Playing);
    const float countdown = currentGame->timeUntilNextAsteroidSpawn;
    pushQuit();

    app.Frame(1016);

    EXPECT_FALSE(applicationRunning);
    EXPECT_FALSE(mainMenu);
    EXPECT_FLOAT_EQ(currentGame->timeUntilNextAsteroidSpawn, countdown - 16.0f);
    // The box is 64 pixels square and centred across the screen, from column 928 and row 888. A
    // single star straying into it is at most 4 pixels wide, short of the 20 asked for.
    const SDL_Rect ship =
        screen().litBounds(SDL_Rect{ScreenWidth / 2 - 32, ScreenHeight - 192, 64, 64});
    EXPECT_GT(ship.w, 20) << "the ship was drawn: " << describe(ship);
}

// ---- Escape ----

struct EscapeCase {
    const char* name;
    Mode mode;
    // Whether "co" of "comet" is typed first, in which case it takes two Escapes to reach the
    // menu.
    bool typed;
};

class EscapeInGameTest : public AppTest, public ::testing::WithParamInterface<EscapeCase> {};

// Every case starts in a running game, and game over is brought on only after the typing, because
// letters have no effect once the game is over.
TEST_P(EscapeInGameTest, EscapeInAGameNeverEndsTheRun) {
    const EscapeCase& c = GetParam();
    enter(Mode::Playing);
    if (c.typed) {
        addAsteroid("comet");
        type("co");
        ASSERT_EQ(currentWord, "co");
    }
    if (c.mode == Mode::GameOver) {
        handleAsteroidNotDestroyed(currentPlayer->CurrentHealth());
        ASSERT_TRUE(gameOver);
    }

    pushKey(SDLK_ESCAPE);
    app.Frame(1016);
    EXPECT_TRUE(applicationRunning);
    if (c.typed) {
        EXPECT_EQ(currentWord, "") << "the first Escape drops the typed word";
        EXPECT_FALSE(mainMenu);
        // Dropping the word must not disturb the mode: a finished game is still finished after the
        // first Escape, and a running one still runs.
        EXPECT_EQ(gameOver, c.mode == Mode::GameOver);
        pushKey(SDLK_ESCAPE);
        app.Frame(1032);
        EXPECT_TRUE(applicationRunning);
    }
    EXPECT_TRUE(mainMenu) << "Escape with nothing typed goes back to the menu";
    EXPECT_FALSE(gameOver);
}

INSTANTIATE_TEST_SUITE_P(Escapes, EscapeInGameTest,
                         ::testing::Values(EscapeCase{"PlayingNothingTyped", Mode::Playing, false},
                                           EscapeCase{"PlayingWordTyped", Mode::Playing, true},
                                           EscapeCase{"GameOverNothingTyped", Mode::GameOver,
                                                      false},
                                           EscapeCase{"GameOverWordTyped", Mode::GameOver, true}),
                         [](const ::testing::TestParamInfo<EscapeCase>& escape) {
                             return std::string(escape.param.name);
                         });

// ---- Menu keys outside the menu ----

class MenuKeysInGameTest : public AppTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(MenuKeysInGameTest, UpDownAndReturnDoNothingOutsideTheMenu) {
    enter(GetParam());
    // Level and score are given values that can be told from a new game's, so a restart by Return
    // would show in them.
    currentGame->level = 3;
    playerScore = 120;
    auto asteroid = addAsteroid("comet");
    // Taken before the keys, since rendering a label again replaces its texture.
    SDL_Texture* const start = menuItemStart->texture.get();
    const bool wasOver = gameOver;

    pushKey(SDLK_UP);
    pushKey(SDLK_DOWN);
    pushKey(SDLK_RETURN);
    // A repeat, as from a key held down, has to be ignored like the first press.
    pushKey(SDLK_DOWN, true);
    handleEvents();

    EXPECT_EQ(queuedEvents(), 0) << "none of them stops the draining";
    EXPECT_EQ(menuItemSelected, 0);
    EXPECT_EQ(menuItemStart->texture.get(), start) << "the menu was not rendered again";
    EXPECT_FALSE(mainMenu);
    EXPECT_EQ(gameOver, wasOver);
    EXPECT_EQ(currentGame->level, 3) << "Return started a new game";
    EXPECT_EQ(playerScore, 120);
    // Calling back() on an empty list is undefined, so an empty one must end the test here.
    ASSERT_FALSE(currentGame->asteroids.empty());
    // Compares the pointers, not the words: the list must still hold this very asteroid, which a
    // new game's list would not.
    EXPECT_EQ(currentGame->asteroids.back(), asteroid);
    EXPECT_TRUE(applicationRunning);

    // Behind them, in the same pump, Escape is still reached.
    pushKey(SDLK_RETURN);
    // Return stands before the Escape on purpose. Behind it, the menu would be open again and
    // Return could start a game.
    pushKey(SDLK_UP);
    pushKey(SDLK_ESCAPE);
    handleEvents();
    EXPECT_TRUE(mainMenu);
    EXPECT_TRUE(applicationRunning);
}

// Menu is left out: the keys act there, and the test reads currentGame, which is empty until a
// game starts.
INSTANTIATE_TEST_SUITE_P(InAGame, MenuKeysInGameTest,
                         ::testing::Values(Mode::Playing, Mode::GameOver),
                         [](const ::testing::TestParamInfo<Mode>& mode) {
                             return std::string(nameOf(mode.param));
                         });

// ---- Game over stops draining ----

struct StopCase {
    const char* name;
    SDL_Keycode key;
};

class GameOverDrainTest : public AppTest, public ::testing::WithParamInterface<StopCase> {};

// The two asteroids begin with the letters of the LetterA and LetterZ cases, so an empty word
// there means the key was ignored and not that nothing matched it.
TEST_P(GameOverDrainTest, OtherKeysStopThePumpAndLeaveTheRestQueued) {
    enter(Mode::GameOver);
    addAsteroid("apple");
    addAsteroid("zebra");
    pushKeyUp(SDLK_a);
    pushKey(GetParam().key);
    pushKey(SDLK_ESCAPE);

    handleEvents();

    // Three events were queued. The key-up is passed over, the key is taken and stops the pump,
    // and one is left.
    EXPECT_EQ(queuedEvents(), 1) << "the Escape behind the key waits for the next frame";
    EXPECT_TRUE(gameOver);
    EXPECT_FALSE(mainMenu);
    EXPECT_EQ(currentWord, "") << "a key in game over has no effect";
    EXPECT_EQ(currentAsteroid, nullptr);

    handleEvents();
    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_TRUE(mainMenu) << "the Escape is handled by the next pump";
    EXPECT_FALSE(gameOver);
    EXPECT_TRUE(applicationRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GameOverDrainTest,
    ::testing::Values(StopCase{"LetterA", SDLK_a}, StopCase{"LetterZ", SDLK_z},
                      StopCase{"LeftShift", SDLK_LSHIFT}, StopCase{"RightControl", SDLK_RCTRL},
                      StopCase{"Space", SDLK_SPACE}, StopCase{"Digit", SDLK_1},
                      StopCase{"FunctionKey", SDLK_F1}, StopCase{"Delete", SDLK_DELETE}),
    [](const ::testing::TestParamInfo<StopCase>& stop) { return std::string(stop.param.name); });

// A repeat and a modifier count as keys here too, so three key-downs last three frames and leave
// 2, 1 and 0 events behind.
TEST_F(AppTest, GameOverTakesOneOtherKeyPerFrame) {
    enter(Mode::GameOver);
    pushKey(SDLK_a);
    pushKey(SDLK_b, true);
    pushKey(SDLK_LSHIFT);
    for (int left = 2; left >= 0; --left) {
        // Each frame sets lastTime to the time it was given, so every pass is another 16 ms frame.
        app.Frame(app.lastTime + 16);
        EXPECT_EQ(queuedEvents(), left);
        EXPECT_TRUE(gameOver);
    }
}

TEST_F(AppTest, GameOverLetterHoldsBackTheBackspaceBehindItAndKeepsTheTypedWord) {
    enter(Mode::Playing);
    const auto car = addAsteroid("car");
    type("ca");
    handleAsteroidNotDestroyed(currentPlayer->CurrentHealth());
    ASSERT_TRUE(gameOver);

    ::testing::internal::CaptureStdout();
    // The very letter that would complete "car", so if it were accepted the word would be finished
    // and the asteroid destroyed.
    pushKey(SDLK_r);
    pushKey(SDLK_BACKSPACE);
    handleEvents();
    // Every change made by a letter or Backspace prints a "current word" line, so empty output
    // shows that neither key acted.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "")
        << "the letter ends the frame's draining before the Backspace";
    EXPECT_EQ(currentWord, "ca");
    EXPECT_TRUE(car->IsAlive());

    ::testing::internal::CaptureStdout();
    handleEvents();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "current word: c\n")
        << "the Backspace waits for the next frame";
    EXPECT_EQ(currentWord, "c");
}

TEST_F(AppTest, GameOverLetterThenEscapeReachesTheMenuOneFrameLater) {
    enter(Mode::GameOver);
    pushKey(SDLK_q);
    pushKey(SDLK_ESCAPE);
    // Taken before the first frame, so it serves both checks: equal after the frame that stays in
    // game over, different after the one that returns to the menu.
    const std::vector<float> frozen = rowsOf(app);

    app.Frame(1016);
    EXPECT_TRUE(gameOver);
    EXPECT_EQ(rowsOf(app), frozen) << "the stars stand still while the game is over";

    app.Frame(1032);
    EXPECT_TRUE(mainMenu);
    EXPECT_FALSE(gameOver);
    // Events are handled before the stars are moved, so the Escape already counts for the movement
    // of its own frame.
    EXPECT_NE(rowsOf(app), frozen) << "back in the menu the stars move in that same frame";
}

TEST_F(AppTest, GameOverDoesNotStopForBackspaceOrKeyUps) {
    enter(Mode::Playing);
    addAsteroid("comet");
    type("com");
    handleAsteroidNotDestroyed(currentPlayer->CurrentHealth());
    ASSERT_TRUE(gameOver);

    pushKeyUp(SDLK_x);
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_BACKSPACE, true);
    pushKeyUp(SDLK_BACKSPACE);
    // The letter comes last because it stops the pump and would leave anything behind it queued.
    // Before it, two key-downs of Backspace take "com" to "co" and then "c"; the key-up between
    // them and the letter takes nothing.
    pushKey(SDLK_x);
    handleEvents();

    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_EQ(currentWord, "c") << "Backspace works in game over, one letter per key-down";
}

// ---- Key-ups, repeats, other events ----

TEST_F(AppTest, KeyUpsAndOtherEventsNeverAct) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    pushEvent(motion);
    // As key-downs these would each show: Down would move the selection and Return would start a
    // game.
    pushKeyUp(SDLK_DOWN);
    pushKeyUp(SDLK_ESCAPE);
    pushKeyUp(SDLK_RETURN);
    ASSERT_TRUE(pushTextInput("q"));
    // What the game's event pump will read: the text input as SDL 2 gives it, on either library.
    SDL_Event text{};
    // Peeking leaves the event in the queue, so the frame below still has to deal with it.
    ASSERT_EQ(SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT), 1);
    EXPECT_STREQ(text.text.text, "q");

    app.Frame(1016);

    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_EQ(menuItemSelected, 0);
    EXPECT_TRUE(applicationRunning);
    EXPECT_TRUE(mainMenu);
    EXPECT_FALSE(currentGame.has_value());
}

// One press and two repeats take three of the four letters, and the key-up takes none.
TEST_F(AppTest, HeldBackspaceDeletesOneLetterPerRepeat) {
    enter(Mode::Playing);
    addAsteroid("comet");
    type("come");
    ASSERT_EQ(currentWord, "come");
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_BACKSPACE, true);
    pushKey(SDLK_BACKSPACE, true);
    pushKeyUp(SDLK_BACKSPACE);
    handleEvents();
    EXPECT_EQ(currentWord, "c");
}

TEST_F(AppTest, LettersInTheMenuBeforeAnyGameDoNothing) {
    ::testing::internal::CaptureStdout();
    // SDL's letter key codes are the ASCII ones and follow each other without a gap, so the loop
    // covers the whole alphabet.
    for (SDL_Keycode key = SDLK_a; key <= SDLK_z; ++key) {
        pushKey(key);
    }
    pushKey(SDLK_BACKSPACE);
    app.Frame(1016);
    const std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_EQ(currentWord, "");
    EXPECT_EQ(output, "") << "no typed-word line";
    EXPECT_EQ(currentAsteroid, nullptr);
    // handleLetter returns when there is no game, and handleBackspace when nothing is typed, both
    // before the box would be rendered.
    EXPECT_EQ(currentWordTexture, nullptr) << "nothing re-rendered the typed-word box";
    EXPECT_FALSE(currentGame.has_value());
    EXPECT_EQ(menuItemSelected, 0);
    EXPECT_TRUE(mainMenu);
    EXPECT_TRUE(applicationRunning);
}

// ---- The clock ----

struct ClockCase {
    const char* name;
    std::uint32_t lastTime;
    std::uint32_t now;
    float deltaTime;
};

class FrameClockTest : public AppTest, public ::testing::WithParamInterface<ClockCase> {};

// The first star of each layer is put on row 100, so its new row depends on the delta and the
// layer's speed alone.
TEST_P(FrameClockTest, DeltaIsTheUnsignedDifferenceOfTheTickCounts) {
    const ClockCase& c = GetParam();
    app.lastTime = c.lastTime;
    for (Background* layer : {&app.background1, &app.background2, &app.background3}) {
        layer->stars[0].y = 100.0f;
    }

    app.Advance(c.now);

    // Exact comparison is sound here: the deltas are whole milliseconds up to 60000, and a float
    // holds every whole number up to 2^24 exactly.
    EXPECT_EQ(app.deltaTime, c.deltaTime);
    EXPECT_EQ(app.lastTime, c.now);
    // A long pause sends the stars past the bottom: they start again just above the top.
    const auto expectedRow = [&](float velocity) {
        // For the ordinary tick the far layer's star goes to 100 + 0.2 * 16 = 103.2. For the long
        // pause it would reach 12100, past 1080, so it is expected at -1.
        const float row = 100.0f + velocity * c.deltaTime;
        return row > 1080.0f ? -1.0f : row;
    };
    EXPECT_FLOAT_EQ(app.background1.stars[0].y, expectedRow(0.2f));
    EXPECT_FLOAT_EQ(app.background2.stars[0].y, expectedRow(0.3f));
    EXPECT_FLOAT_EQ(app.background3.stars[0].y, expectedRow(0.4f));
}

// The parallax: many small slow stars far away, a few nearer, one big fast one.
TEST_F(AppTest, ThreeStarLayersOfTheirOwnCountSizeAndSpeed) {
    struct Layer {
        const char* name;
        const Background* layer;
        std::size_t stars;
        int size;
        float velocity;
    };
    for (const Layer& l : {Layer{"far", &app.background1, 100, 1, 0.2f},
                           Layer{"middle", &app.background2, 10, 1, 0.3f},
                           Layer{"near", &app.background3, 1, 4, 0.4f}}) {
        // Names the layer in any failure below, as the checks are the same for all three.
        SCOPED_TRACE(l.name);
        ASSERT_EQ(l.layer->stars.size(), l.stars);
        for (const Star& star : l.layer->stars) {
            EXPECT_EQ(star.rectangle.w, l.size);
            EXPECT_EQ(star.rectangle.h, l.size);
            EXPECT_EQ(star.velocity, l.velocity);
        }
    }
    // The near star as a player sees it: a white 4 x 4 square where it stands.
    app.background3.stars[0].x = 500.0f;
    app.background3.stars[0].y = 300.0f;
    // The clock already stands at 1000, so the delta is 0 and the star is drawn exactly where it
    // was put.
    app.Frame(1000);
    EXPECT_EQ(screen().countPixels(SDL_Rect{500, 300, 4, 4}, white), 16);
    // The same count in a box one pixel larger on every side shows that the square does not spill
    // over its 4 x 4 place.
    EXPECT_EQ(screen().countPixels(SDL_Rect{499, 299, 6, 6}, white), 16);
}

// In CounterWraps the counter has 16 ticks to go from 0xFFFFFFF0 to zero and 5 more after it,
// hence 21. PastTheSignedLimit is one tick in unsigned arithmetic, though read as signed numbers
// the count jumps from the largest to the smallest.
INSTANTIATE_TEST_SUITE_P(
    Ticks, FrameClockTest,
    ::testing::Values(ClockCase{"Ordinary", 1000u, 1016u, 16.0f},
                      ClockCase{"CounterWraps", 0xFFFFFFF0u, 5u, 21.0f},
                      ClockCase{"CounterWrapsToZero", 0xFFFFFFFFu, 0u, 1.0f},
                      ClockCase{"PastTheSignedLimit", 0x7FFFFFFFu, 0x80000000u, 1.0f},
                      ClockCase{"SameMillisecond", 4242u, 4242u, 0.0f},
                      ClockCase{"LongPause", 0u, 60000u, 60000.0f}),
    [](const ::testing::TestParamInfo<ClockCase>& clock) { return std::string(clock.param.name); });

TEST_F(AppTest, ZeroLengthFrameMovesNothing) {
    enter(Mode::Playing);
    auto asteroid = addAsteroid("comet");
    app.Frame(1100);  // a frame with time, to have the game running
    const std::vector<float> rows = rowsOf(app);
    const float asteroidRow = asteroid->y;
    const float countdown = currentGame->timeUntilNextAsteroidSpawn;
    const float levelShown = levelTimeLeft;
    // With a time above zero the comparison at the end means something; two zeros would be equal
    // even if nothing had been running.
    ASSERT_GT(levelShown, 0.0f);

    app.Frame(1100);

    EXPECT_EQ(app.deltaTime, 0.0f);
    EXPECT_EQ(rowsOf(app), rows);
    EXPECT_EQ(asteroid->y, asteroidRow);
    EXPECT_EQ(currentGame->timeUntilNextAsteroidSpawn, countdown);
    EXPECT_EQ(levelTimeLeft, levelShown);
}

TEST_F(AppTest, ZeroLengthFrameInTheMenuDrawsNoRandomNumber) {
    for (Background* layer : {&app.background1, &app.background2, &app.background3}) {
        // A star wraps only when its row is greater than 1080, so at exactly 1080 a delta of 0
        // leaves it in place.
        layer->stars[0].y = 1080.0f;  // on the edge: any movement would wrap it
    }
    // A copy of the engine's whole state, against which drawsSince counts the numbers drawn
    // afterwards.
    const std::mt19937_64 before = randomEngine();
    app.Frame(1000);
    EXPECT_EQ(drawsSince(before), 0);
}

TEST_F(AppTest, StarsStandStillInGameOverAndMoveAgainInTheMenu) {
    enter(Mode::GameOver);
    // Placed clear of the overlays and far from the bottom, so that every check below applies.
    Star& big = app.background3.stars[0];
    big.x = 300.0f;
    big.y = 700.0f;
    Star& first = app.background1.stars[0];
    first.y = 100.0f;
    const std::vector<float> frozen = rowsOf(app);
    app.Frame(1100);
    app.Frame(1200);
    EXPECT_EQ(rowsOf(app), frozen);
    EXPECT_EQ(screen().countPixels(SDL_Rect{300, 700, 4, 4}, white), 16) << "still drawn";

    pushKey(SDLK_ESCAPE);
    app.Frame(1300);
    ASSERT_TRUE(mainMenu);
    // The delta is 100, not 300, because the clock keeps running in game over. Otherwise the time
    // spent there would reach the stars in one jump: this one is expected at 120, and the big one
    // at 740.
    EXPECT_FLOAT_EQ(first.y, 100.0f + 0.2f * 100.0f);
    EXPECT_FLOAT_EQ(big.y, 700.0f + 0.4f * 100.0f);
}

TEST_F(AppTest, NewGameIsUpdatedAndDrawnInTheFrameThatStartsIt) {
    // Without stars every white pixel in the title's rows would be the title.
    app.background1.stars.clear();
    app.background2.stars.clear();
    app.background3.stars.clear();
    pushKey(SDLK_RETURN);
    app.Frame(1016);
    ASSERT_FALSE(mainMenu);
    ASSERT_TRUE(currentGame.has_value());
    // Return is handled before the game is updated, so the new game's first countdown has already
    // lost this frame's 16 ms.
    EXPECT_FLOAT_EQ(currentGame->timeUntilNextAsteroidSpawn, startDelayBetweenAsteroids - 16.0f)
        << "the game got the delta measured before it started";
    EXPECT_EQ(screen().countPixels(SDL_Rect{0, 128, ScreenWidth, 150}, white), 0)
        << "the menu is no longer drawn";
    const SDL_Rect ship =
        screen().litBounds(SDL_Rect{ScreenWidth / 2 - 32, ScreenHeight - 192, 64, 64});
    EXPECT_GT(ship.w, 20) << "the ship was drawn: " << describe(ship);
}

// ---- Scaling the picture to the desktop ----

class ScaledScreenTest : public AppTest {
protected:
    // The bounding boxes of the three labels' lit pixels, in pixels of the screen they were drawn
    // on and not of the layout.
    struct MenuInk {
        SDL_Rect title;
        SDL_Rect start;
        SDL_Rect quit;
    };

    // The menu drawn alone on `target`, its ink split into three bands at rows given in the
    // game's 1920 x 1080 layout and mapped to the target by `scale`.
    static MenuInk drawMenuOn(SoftwareScreen& target, float scale) {
        // drawMainMenu takes no target and draws on the application's renderer, so `target` must
        // be the screen that renderer belongs to. No stars are drawn, so every lit pixel is a
        // label's.
        target.clear();
        drawMainMenu();
        const int middle = ScreenHeight / 2;
        const int startTop = middle - menuItemStart->Height();
        const int titleBottom = 128 + menuLogo->Height();
        // The first cut runs half-way between the bottom of the title and the top of the start
        // label, the second along the middle of the layout, where the start label ends. Label
        // heights are the layout's on every screen, so both screens are cut at matching rows: row
        // 540 becomes 384 at a scale of 768 / 1080.
        const int cut1 = static_cast<int>(std::lround((titleBottom + startTop) / 2 * scale));
        const int cut2 = static_cast<int>(std::lround(middle * scale));
        return MenuInk{
            target.litBounds(SDL_Rect{0, 0, target.width(), cut1}),
            target.litBounds(SDL_Rect{0, cut1, target.width(), cut2 - cut1}),
            target.litBounds(SDL_Rect{0, cut2, target.width(), target.height() - cut2}),
        };
    }

    // The text is rasterised at the screen's size, where each letter's advance is rounded to a
    // whole pixel on its own: the far edges may move by up to half a pixel per letter.
    static void expectScaled(const std::string& what, SDL_Rect full, SDL_Rect scaled, float scale,
                             int offsetX) {
        const auto at = [&](int value) { return static_cast<double>(value) * scale; };
        // Two pixels and half a pixel per character: 4 for "Quit", 7 for "Meteorkeys" and 8 for "*
        // New Game *", whose spaces count too.
        const double farEdge = 2.0 + static_cast<double>(what.size()) / 2.0;
        EXPECT_NEAR(scaled.x, at(full.x) + offsetX, 2.0) << what << " " << describe(scaled);
        // No vertical offset is added, so this holds only for screens without bars at the top and
        // bottom.
        EXPECT_NEAR(scaled.y, at(full.y), 2.0) << what << " " << describe(scaled);
        EXPECT_NEAR(scaled.x + scaled.w, at(full.x + full.w) + offsetX, farEdge)
            << what << " " << describe(scaled);
        EXPECT_NEAR(scaled.y + scaled.h, at(full.y + full.h), 2.0)
            << what << " " << describe(scaled);
    }

    // Makes `target` the application's renderer, laid out for its size, with the menu labels
    // created on it.
    static void switchTo(SoftwareScreen& target) {
        // The order matters. The old labels go first, as their textures belong to the old
        // renderer; the new renderer is set before the layout is fitted to it; and the labels are
        // made last, so that they are rasterised at the new scale.
        resetMenuState();
        applicationRenderer = target.renderer();
        fitToScreen();
        createMainMenu();
    }

    // A member, so that it outlives the labels made on it: those go in TearDown.
    SoftwareScreen laptop{1366, 768};
};

TEST_F(ScaledScreenTest, MenuOnALaptopScreenComesOutWholeAndCentred) {
    // Must come before the switch, while the labels and the application's renderer still belong to
    // the full-size screen.
    const MenuInk full = drawMenuOn(screen(), 1.0f);

    switchTo(laptop);

    // 1366 x 768 is a hair wider than 16:9, so the height sets the scale.
    const float scale = 768.0f / 1080.0f;
    // The height gives 768 / 1080 = 0.7111 and the width 1366 / 1920 = 0.7115; the smaller one is
    // the scale that fits both.
    const MenuInk small = drawMenuOn(laptop, scale);
    for (const SDL_Rect& part : {small.title, small.start, small.quit}) {
        ASSERT_GT(part.w, 0) << "a menu label is missing on the small screen";
        EXPECT_GT(part.x, 0) << describe(part);
        EXPECT_LT(part.x + part.w, 1366) << describe(part);
        EXPECT_LT(part.y + part.h, 768) << describe(part);
        // 683 is half of 1366. The 8 pixels leave room for letters whose ink is not centred in the
        // label and for rounded advances.
        EXPECT_NEAR(part.x + part.w / 2.0, 683.0, 8.0) << "centred: " << describe(part);
    }
    // The scaled layout is 1365.33 pixels wide, cut to 1365. Half of the one pixel left over is 0
    // in whole numbers, so the picture starts at the left edge.
    const int offsetX = (1366 - static_cast<int>(ScreenWidth * scale)) / 2;
    expectScaled("Meteorkeys", full.title, small.title, scale, offsetX);
    expectScaled("* New Game *", full.start, small.start, scale, offsetX);
    expectScaled("Quit", full.quit, small.quit, scale, offsetX);
}

}  // namespace
}  // namespace meteorkeys::testing
