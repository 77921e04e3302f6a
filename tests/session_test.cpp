// Starting a game, losing Earth, and starting again.

#include "session.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app.h"
#include "fatal.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "state.h"
#include "support.h"
#include "typing.h"

namespace meteorkeys::testing {
namespace {

// Fixture that plays the real game without its main loop. Tests queue keys, then either call
// handleEvents alone, which passes no time, or call frame, which handles the keys and also
// advances and draws the game. Time comes from now, not from a real clock, so timer values can be
// checked to the millisecond.
class SessionTest : public GameTest {
protected:
    // One frame of the game loop with the starfield left out, so that only the game view is
    // drawn on black.
    void frame(float deltaMs) {
        // Frame takes an absolute time, so deltas add up in now. The cast drops fractions: pass
        // whole milliseconds.
        now += static_cast<std::uint32_t>(deltaMs);
        application.Frame(now);
    }

    void SetUp() override {
        GameTest::SetUp();
        application = NewApplication();
        application.background1.stars.clear();
        application.background2.stars.clear();
        application.background3.stars.clear();
        // Makes the first frame last exactly the delta the test passes. With any other start time,
        // expectations such as 2500 - 16 would be off.
        application.lastTime = now;
        createMainMenu();
        mainMenu = true;
        applicationRunning = true;
    }

    // Where the level announcement and "GAME OVER" stand.
    int whitePixelsAroundTheOverlayRow() {
        // Counts pure white pixels in rows 260 to 459 across the full width. The level text and
        // "GAME OVER" share this band, so a count above 0 doesn't tell which of them was drawn.
        return screen().countPixels(SDL_Rect{0, 260, ScreenWidth, 200},
                                    SDL_Color{255, 255, 255, 255});
    }

    Application application;
    std::uint32_t now = 5000;
};

// Remembers the addresses of fonts, textures, player and game after one start, goes through the
// menu to a second start, and expects the same addresses again.
TEST_F(SessionTest, SecondStartReusesEverythingTheFirstCreated) {
    startNewGame();
    TTF_Font* const wordFont = currentWordFont.layout();
    TTF_Font* const labelFontOfAsteroids = asteroidFont.layout();
    TTF_Font* const earthFont = hudEarth->font.layout();
    TTF_Font* const scoreFont = hudScore->font.layout();
    TTF_Font* const levelFont = overlayLevel->font.layout();
    TTF_Font* const gameOverFont = overlayGameOver->font.layout();
    TTF_Font* const finalScoreFont = overlayScore->font.layout();
    SDL_Texture* const shipTexture = currentPlayer->texture.get();
    SDL_Texture* const rockTexture = asteroidTexture.get();
    const Player* const player = &*currentPlayer;
    const Game* const game = &*currentGame;

    // Escape has to be handled before Return is queued, because the second start is a choice made
    // in the menu.
    pushKey(SDLK_ESCAPE);
    handleEvents();
    ASSERT_TRUE(mainMenu);
    pushKey(SDLK_RETURN);
    handleEvents();
    ASSERT_FALSE(mainMenu);

    EXPECT_EQ(currentWordFont.layout(), wordFont);
    EXPECT_EQ(asteroidFont.layout(), labelFontOfAsteroids);
    EXPECT_EQ(hudEarth->font.layout(), earthFont);
    EXPECT_EQ(hudScore->font.layout(), scoreFont);
    EXPECT_EQ(overlayLevel->font.layout(), levelFont);
    EXPECT_EQ(overlayGameOver->font.layout(), gameOverFont);
    EXPECT_EQ(overlayScore->font.layout(), finalScoreFont);
    EXPECT_EQ(currentPlayer->texture.get(), shipTexture) << "the ship image is loaded once";
    EXPECT_EQ(asteroidTexture.get(), rockTexture) << "the asteroid image is loaded once";
    EXPECT_EQ(&*currentPlayer, player);
    EXPECT_EQ(&*currentGame, game);
}

TEST_F(SessionTest, StartingAGameResetsHealthScoreLevelAndLabels) {
    startNewGame();
    EXPECT_FALSE(gameOver);
    EXPECT_FALSE(mainMenu);
    EXPECT_EQ(currentPlayer->CurrentHealth(), 100);
    EXPECT_EQ(playerScore, 0);
    EXPECT_EQ(currentGame->level, 1);
    EXPECT_TRUE(currentGame->asteroids.empty());
    // No frame has run yet, so the timer still holds its full length. One 16 ms frame later it
    // would read 2484.
    EXPECT_FLOAT_EQ(levelTimeLeft, 2500.0f);
    EXPECT_TRUE(labelShows(screen(), hudEarth, "Earth: 100%", hudFontSize));
    EXPECT_TRUE(labelShows(screen(), hudScore, "Score: 0", hudFontSize));
    EXPECT_TRUE(labelShows(screen(), overlayLevel, "Level 1", levelFontSize));
    EXPECT_TRUE(labelShows(screen(), overlayGameOver, "GAME OVER", levelFontSize));
    ASSERT_TRUE(overlayScore.has_value());
    EXPECT_EQ(overlayScore->texture, nullptr) << "the final score is rendered only at game over";
}

// One row of the damage table. healthAfter is never below 0: 3 health with 9 damage gives 0, not
// -6. endsTheGame is set in exactly the rows where healthAfter is 0.
struct DamageCase {
    const char* name;
    std::int64_t healthBefore;
    std::int64_t damage;
    std::int64_t healthAfter;
    bool endsTheGame;
};

// GoogleTest finds this through the argument's namespace and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamageToEarth : public SessionTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageToEarth, LowersHealthAndEndsTheGameAtZero) {
    const DamageCase& c = GetParam();
    startNewGame();
    // Set after startNewGame, which would put health back to 100. The score and the running timer
    // get values of their own too, so that the final score text and the zeroed timer can be told
    // from defaults.
    currentPlayer->health = c.healthBefore;
    playerScore = 1230;
    levelTimeLeft = 1800.0f;

    handleAsteroidNotDestroyed(c.damage);

    EXPECT_EQ(currentPlayer->CurrentHealth(), c.healthAfter);
    EXPECT_TRUE(labelShows(screen(), hudEarth, "Earth: " + std::to_string(c.healthAfter) + "%",
                           hudFontSize));
    EXPECT_EQ(gameOver, c.endsTheGame);
    if (c.endsTheGame) {
        EXPECT_FLOAT_EQ(levelTimeLeft, 0.0f) << "a level announcement still showing goes at once";
        EXPECT_TRUE(labelShows(screen(), overlayScore, "Your score: 1230", levelFontSize));
    } else {
        EXPECT_FLOAT_EQ(levelTimeLeft, 1800.0f);
        EXPECT_EQ(overlayScore->texture, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageToEarth,
                         ::testing::Values(DamageCase{"NoDamage", 100, 0, 100, false},
                                           DamageCase{"LeavesSomeHealth", 100, 7, 93, false},
                                           DamageCase{"LeavesOnePercent", 10, 9, 1, false},
                                           DamageCase{"ReachesExactlyZero", 9, 9, 0, true},
                                           DamageCase{"GoesBelowZero", 3, 9, 0, true},
                                           DamageCase{"AtZeroAlready", 0, 5, 0, true}),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                             // GoogleTest appends this to the test's name, so each case name must
                             // be unique and made of letters, digits or underscores.
                             return std::string(param.param.name);
                         });

TEST_F(SessionTest, SeveralAsteroidsEscapingInOneFrameEndTheGameOnce) {
    startNewGame();
    // Nothing more spawns, so the wave holds just the asteroids added below.
    currentGame->asteroidsLeftToSpawn = 0;
    // One asteroid more than needed stays on its way, so the wave is not cleared.
    for (const char* word : {"car", "net", "gun", "hug"}) {
        currentGame->asteroids.push_back(makeAsteroid(word, 300.0f, 1075.0f, 1.0f));
    }
    currentGame->asteroids.push_back(makeAsteroid("war", 900.0f, 100.0f, 0.1f));
    // Low enough for the four escaping asteroids to use up within one frame.
    currentPlayer->health = 12;
    playerScore = 470;
    levelTimeLeft = 900.0f;

    frame(16.0f);

    EXPECT_TRUE(gameOver);
    EXPECT_EQ(currentPlayer->CurrentHealth(), 0);
    EXPECT_FLOAT_EQ(levelTimeLeft, 0.0f);
    // A cleared wave would have raised the level to 2, as happens when the last asteroid ends the
    // game.
    EXPECT_EQ(currentGame->level, 1);
    EXPECT_TRUE(labelShows(screen(), hudEarth, "Earth: 0%", hudFontSize));
    EXPECT_TRUE(labelShows(screen(), overlayScore, "Your score: 470", levelFontSize));

    // Further escapes keep Earth at 0 and show the same final score.
    handleAsteroidNotDestroyed(9);
    EXPECT_EQ(currentPlayer->CurrentHealth(), 0);
    EXPECT_TRUE(gameOver);
    EXPECT_EQ(playerScore, 470);
    EXPECT_TRUE(labelShows(screen(), hudEarth, "Earth: 0%", hudFontSize));
    EXPECT_TRUE(labelShows(screen(), overlayScore, "Your score: 470", levelFontSize));

    // Frozen: the wave controller is no longer updated.
    const float warY = currentGame->asteroids.back()->y;
    // Half a second is long enough for even this slow asteroid to move measurably if it were still
    // updated.
    frame(500.0f);
    EXPECT_FLOAT_EQ(currentGame->asteroids.back()->y, warY);
}

// How the previous game was left before the next "New Game".
enum class Left { AfterGameOver, WithEscape };

class NextGame : public SessionTest, public ::testing::WithParamInterface<Left> {};

// Changes level, score, health and labels away from their starting values, leaves the game in one
// of two ways, and expects the next start to undo every change.
TEST_P(NextGame, StartsFromFullHealthNoScoreAndLevelOne) {
    pushKey(SDLK_RETURN);
    frame(16.0f);
    ASSERT_FALSE(mainMenu);
    currentGame->level = 4;
    handleNextLevel(4);
    playerScore = 880;
    // Takes Earth from 100 to 80, so the further 100 below is sure to end the game.
    handleAsteroidNotDestroyed(20);
    // The score was assigned directly, so the label is brought in line by hand. Otherwise it could
    // still read "Score: 0" and the check after the restart would prove nothing.
    hudScore->Update("Score: 880", applicationRenderer);
    if (GetParam() == Left::AfterGameOver) {
        handleAsteroidNotDestroyed(100);
        ASSERT_TRUE(gameOver);
    }
    frame(700.0f);
    pushKey(SDLK_ESCAPE);
    frame(16.0f);
    ASSERT_TRUE(mainMenu);
    // Going back to the menu already clears the game-over state, before any new game starts.
    EXPECT_FALSE(gameOver);

    pushKey(SDLK_RETURN);
    frame(16.0f);

    EXPECT_FALSE(mainMenu);
    EXPECT_FALSE(gameOver);
    EXPECT_EQ(currentPlayer->CurrentHealth(), 100);
    EXPECT_EQ(playerScore, 0);
    EXPECT_EQ(currentGame->level, 1);
    EXPECT_EQ(currentGame->numberOfAsteroidsToSpawn, startNumberOfAsteroids);
    EXPECT_FLOAT_EQ(currentGame->asteroidVelocity, startAsteroidVelocity);
    // Return is handled before the view is drawn, so the frame that starts the game also takes its
    // 16 ms off.
    EXPECT_FLOAT_EQ(levelTimeLeft, 2500.0f - 16.0f) << "the first frame of the game counts down";
    EXPECT_GT(whitePixelsAroundTheOverlayRow(), 0) << "the level overlay shows";
    EXPECT_TRUE(labelShows(screen(), hudEarth, "Earth: 100%", hudFontSize));
    EXPECT_TRUE(labelShows(screen(), hudScore, "Score: 0", hudFontSize));
    EXPECT_TRUE(labelShows(screen(), overlayLevel, "Level 1", levelFontSize));
}

INSTANTIATE_TEST_SUITE_P(Restart, NextGame,
                         ::testing::Values(Left::AfterGameOver, Left::WithEscape),
                         [](const ::testing::TestParamInfo<Left>& param) {
                             return std::string(param.param == Left::AfterGameOver
                                                    ? "AfterGameOver"
                                                    : "AfterEscapeToTheMenu");
                         });

TEST_F(SessionTest, TypedWordAndTargetCarryIntoTheNextGame) {
    startNewGame();
    currentGame->asteroidsLeftToSpawn = 0;
    // Keeps a handle of its own, so the target can still be compared after the wave is emptied.
    const auto car = makeAsteroid("car", 300.0f, 300.0f);
    currentGame->asteroids.push_back(car);
    pushKey(SDLK_ESCAPE);
    handleEvents();
    ASSERT_TRUE(mainMenu);
    // Typed in the menu, against the abandoned game.
    ::testing::internal::CaptureStdout();
    pushKey(SDLK_c);
    handleEvents();
    EXPECT_EQ(currentWord, "c");

    pushKey(SDLK_RETURN);
    handleEvents();
    EXPECT_FALSE(mainMenu);
    EXPECT_EQ(currentWord, "c");
    // The target is now an asteroid that is no longer in the wave, and typing still has to work on
    // it.
    EXPECT_EQ(currentAsteroid, car);
    EXPECT_TRUE(currentGame->asteroids.empty()) << "the new game starts with an empty wave";
    // The box shows the typed letters followed by an underscore, hence the width of "c_".
    EXPECT_EQ(currentWordTextureWidth, textWidth(currentWordFont.layout(), "c_"))
        << "the box shows the carried word from the start";

    pushKey(SDLK_a);
    pushKey(SDLK_r);
    handleEvents();
    // One line for each accepted letter. Finishing the word empties it without printing a further
    // line.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "current word: c\ncurrent word: ca\ncurrent word: car\n");
    EXPECT_EQ(playerScore, 30) << "the carried target is typed to the end for points";
    EXPECT_EQ(currentWord, "");
    EXPECT_EQ(currentAsteroid, nullptr);
}

// Whether the overlay shows is decided by the time left before the frame's delta is taken off:
// 2500 becomes 2484, then 1484, then -300, each still drawn. The next frame begins at -300, so it
// neither draws nor counts.
TEST_F(SessionTest, LevelOverlayShowsInEveryFrameThatBeginsWithTimeLeft) {
    pushKey(SDLK_RETURN);
    frame(16.0f);
    EXPECT_FLOAT_EQ(levelTimeLeft, 2484.0f);
    EXPECT_GT(whitePixelsAroundTheOverlayRow(), 0);

    frame(1000.0f);
    EXPECT_FLOAT_EQ(levelTimeLeft, 1484.0f);
    EXPECT_GT(whitePixelsAroundTheOverlayRow(), 0);

    // More time passes than is left: still shown in this frame, and the timer goes below 0.
    frame(1484.0f + 300.0f);
    EXPECT_FLOAT_EQ(levelTimeLeft, -300.0f);
    EXPECT_GT(whitePixelsAroundTheOverlayRow(), 0) << "shown in the frame the time runs out";

    frame(16.0f);
    EXPECT_FLOAT_EQ(levelTimeLeft, -300.0f) << "the timer stops below 0";
    EXPECT_EQ(whitePixelsAroundTheOverlayRow(), 0);
}

TEST_F(SessionTest, LevelOverlayTimerStandsStillInTheMenu) {
    pushKey(SDLK_RETURN);
    frame(16.0f);
    frame(1000.0f);
    ASSERT_FLOAT_EQ(levelTimeLeft, 1484.0f);
    pushKey(SDLK_ESCAPE);
    // The menu is open by the time this frame would count down, so its 16 ms are not taken off
    // either.
    frame(16.0f);
    ASSERT_TRUE(mainMenu);
    // Five seconds is far more than the 1484 ms left, so a timer running in the menu would be
    // noticed.
    for (int i = 0; i < 5; ++i) {
        frame(1000.0f);
    }
    EXPECT_FLOAT_EQ(levelTimeLeft, 1484.0f);

    pushKey(SDLK_RETURN);
    frame(16.0f);
    EXPECT_FLOAT_EQ(levelTimeLeft, 2484.0f) << "a new game shows the overlay for 2500 ms again";
}

TEST_F(SessionTest, GameOverRemovesTheLevelOverlayAtOnce) {
    pushKey(SDLK_RETURN);
    frame(16.0f);
    ASSERT_GT(levelTimeLeft, 0.0f);
    frame(16.0f);
    handleAsteroidNotDestroyed(100);
    EXPECT_FLOAT_EQ(levelTimeLeft, 0.0f);
    // Both texts stand in the counted band, so "GAME OVER" has to go before a count of 0 can mean
    // that the level text is gone.
    overlayGameOver->texture.reset();  // leave only what the level overlay would draw
    frame(16.0f);
    EXPECT_EQ(whitePixelsAroundTheOverlayRow(), 0);
}

// The last asteroid both ends the game and clears the wave. Game over sets the timer to 0 and the
// next level then sets it to 2500, so the overlay survives; in the reverse order it would be gone.
TEST_F(SessionTest, LastAsteroidEndingTheGameShowsTheNextLevelUnderGameOver) {
    pushKey(SDLK_RETURN);
    frame(16.0f);
    // Runs the timer from 2484 to -16, so time left later on can come only from level 2.
    frame(2500.0f);
    ASSERT_LE(levelTimeLeft, 0.0f);
    // Removes whatever the long frame may have spawned, so that the one asteroid added below is
    // the last.
    currentGame->asteroids.clear();
    currentGame->asteroidsLeftToSpawn = 0;
    currentGame->asteroids.push_back(makeAsteroid("car", 300.0f, 1079.0f, 1.0f));
    currentPlayer->health = 4;

    frame(16.0f);

    ASSERT_TRUE(gameOver);
    EXPECT_EQ(currentGame->level, 2);
    EXPECT_FLOAT_EQ(levelTimeLeft, 2500.0f - 16.0f)
        << "the overlay of the level that began in the same update is drawn";
    EXPECT_TRUE(labelShows(screen(), overlayLevel, "Level 2", levelFontSize));

    // Drawn under "GAME OVER": the picture differs from the one without the level overlay.
    frame(16.0f);
    const SurfacePtr withLevel = screen().snapshot();
    EXPECT_FLOAT_EQ(levelTimeLeft, 2500.0f - 32.0f) << "counted down in game-over frames";
    const float timeLeft = levelTimeLeft;
    // Switches off the level text alone. "GAME OVER" stays in both pictures, so any difference
    // between them comes from the overlay.
    levelTimeLeft = 0.0f;
    frame(16.0f);
    const SurfacePtr withoutLevel = screen().snapshot();
    EXPECT_GT(differingPixels(withLevel.get(), withoutLevel.get()), 0);
    levelTimeLeft = timeLeft;
}

TEST_F(SessionTest, MissingShipImageStopsTheGameNamingTheFile) {
    // The font and the asteroid image are supplied, which leaves the ship image as the missing
    // file.
    const ScratchDirectory directory({fontPath, asteroidTexturePath});
    try {
        startGame();
        ADD_FAILURE() << "a game started without the ship image";
    } catch (const FatalError& error) {
        // The message must name the path. An exception of another type passes this handler and
        // GoogleTest reports it as a failure.
        EXPECT_NE(std::string(error.what()).find("resources/player.png"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace meteorkeys::testing
