#pragma once

// Shared fixtures: a software renderer over an in-memory screen, pixel readers, a seeded
// generator and fresh process-wide state for every test.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app.h"
#include "common.h"
#include "game.h"
#include "particles.h"
#include "text.h"

bool operator==(const SDL_Color& a, const SDL_Color& b);
void PrintTo(const SDL_Color& color, std::ostream* out);

namespace meteorkeys::testing {

constexpr std::uint64_t testSeed = 20261216;

// SDL's software renderer drawing straight into a surface, so tests can read pixels back.
class SoftwareScreen {
public:
    explicit SoftwareScreen(int width = ScreenWidth, int height = ScreenHeight);
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;

    SDL_Renderer* renderer() const { return renderer_.get(); }
    SDL_Surface* surface() const { return surface_.get(); }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    // Flushes queued drawing, then reads one pixel (opaque colours; alpha is 255).
    SDL_Color pixel(int x, int y) const;
    // Fills the whole screen with one colour, black by default.
    void clear(SDL_Color color = {0, 0, 0, 255});
    // Counts the pixels of exactly this colour inside a rectangle (clipped to the screen).
    int countPixels(SDL_Rect area, SDL_Color color) const;
    // The smallest rectangle holding every pixel of `area` that differs from `background` (black
    // by default; clipped to the screen); w and h are 0 when there is none. Reads the surface in
    // one pass.
    SDL_Rect litBounds(SDL_Rect area, SDL_Color background = {0, 0, 0, 255}) const;
    SDL_Rect litBounds() const { return litBounds(SDL_Rect{0, 0, width(), height()}); }
    // A copy of the current picture, for comparing two ways of drawing.
    SurfacePtr snapshot() const;
    // Saves the picture as a PNG, to look at when a test fails.
    void save(const std::string& path) const;

private:
    SurfacePtr surface_;
    RendererPtr renderer_;
};

// Number of pixels that differ between two pictures of the same size.
int differingPixels(SDL_Surface* a, SDL_Surface* b);

// "(x, y, w, h)", for messages and for comparing rectangles with a readable failure.
std::string describe(SDL_Rect r);
SDL_Rect moved(SDL_Rect r, int dx, int dy);

// The width in pixels that `text` takes in `font`.
int textWidth(TTF_Font* font, const std::string& text);

// Where the ink of a label lies inside its own rectangle, drawn alone at (0, 0) on black.
// Leaves the screen black.
SDL_Rect labelInk(SoftwareScreen& screen, Text& label);

// Whether `label` holds exactly the picture that `text` gives in a fresh label of `fontSize`.
// Leaves the screen black.
::testing::AssertionResult labelShows(SoftwareScreen& screen, std::optional<Text>& label,
                                      const std::string& text, int fontSize);

// How many numbers the game's generator has given out since it stood at `before`; -1 when it
// is not `before` advanced by at most `limit` numbers.
std::int64_t drawsSince(const std::mt19937_64& before, std::int64_t limit = 100000);

// Every field of two particle lists, floats compared exactly; names the first difference.
::testing::AssertionResult sameParticles(const char* what, const std::vector<Particle>& actual,
                                         const std::vector<Particle>& expected);
::testing::AssertionResult sameExplosion(const ExplosionParticleEffect& actual,
                                         const ExplosionParticleEffect& expected);
// A burst with the same particles and time left, to be drawn the plain way beside the original.
ExplosionParticleEffect copyOfParticles(const ExplosionParticleEffect& explosion);

// The plain way of drawing effects: one Particle::Draw per square, in list order, which the
// pictures the effects paint must match pixel for pixel.
void drawParticlesOneByOne(SDL_Renderer* renderer, std::vector<Particle>& particles,
                           bool onlyAlive);
// Orange, then yellow, then white, live squares only; nothing once expired.
void drawBurstOneByOne(SDL_Renderer* renderer, ExplosionParticleEffect& explosion);
// Orange, then yellow, every square.
void drawBeamOneByOne(SDL_Renderer* renderer, JetBeamParticleEffect& beam);

// While it lives, the process runs from a fresh directory holding only the listed asset files
// (paths relative to the repository root), so that every other asset path fails to resolve. It
// returns to the previous directory afterwards.
class ScratchDirectory {
public:
    explicit ScratchDirectory(std::initializer_list<std::string> assets = {});
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::string previous_;
    std::string scratch_;
};

// While one lives, every fill the test binary asks SDL for, and every point as the fill of its
// pixel, is noted with its colour. The
// software renderer rounds every fill to whole pixels and hides what an accelerated renderer
// would lose, so a test can check the rectangles themselves.
class DrawLog {
public:
    DrawLog();
    ~DrawLog();
    DrawLog(const DrawLog&) = delete;
    DrawLog& operator=(const DrawLog&) = delete;

    // The fills of exactly this colour, in screen pixels, in the order they were asked for.
    std::vector<SDL_Rect> fills(SDL_Color color) const;
};

// While one lives, SDL_GetRendererOutputSize fails for every renderer, as it does for a
// renderer that has lost its output.
class FailingOutputSize {
public:
    FailingOutputSize();
    ~FailingOutputSize();
    FailingOutputSize(const FailingOutputSize&) = delete;
    FailingOutputSize& operator=(const FailingOutputSize&) = delete;
};

// While one lives, SDL_CreateTexture fails for every renderer, as it does when the graphics
// memory runs out.
class FailingTextures {
public:
    FailingTextures();
    ~FailingTextures();
    FailingTextures(const FailingTextures&) = delete;
    FailingTextures& operator=(const FailingTextures&) = delete;
};

// While one lives, SDL_ttf renders no text, as when it runs out of memory.
class FailingTextRendering {
public:
    FailingTextRendering();
    ~FailingTextRendering();
    FailingTextRendering(const FailingTextRendering&) = delete;
    FailingTextRendering& operator=(const FailingTextRendering&) = delete;
};

// How many texts have been rasterised since the test binary started, the game's and the tests'
// own: every label, menu item and line of the HUD is one render of its text.
std::int64_t textsRendered();

// A key press or release as SDL reports it.
SDL_Event keyDownEvent(SDL_Keycode key, bool repeat = false);
SDL_Event keyUpEvent(SDL_Keycode key);

// Pushes one event into SDL's real event queue; a full queue fails the test.
void pushEvent(SDL_Event event);
void pushKey(SDL_Keycode key, bool repeat = false);
void pushKeyUp(SDL_Keycode key);
void pushQuit();
// Pushes each letter of `letters` as a key-down.
void pushLetters(const std::string& letters);

// Whether the SDL2 API in this process is sdl2-compat, on SDL 3: it numbers its releases 2.x.50
// and up, above every release of SDL 2 itself.
bool onSdl2Compat();
// Pushes a text-input event carrying `text`, as the keyboard sends one beside each key press.
// sdl2-compat's SDL_PushEvent cannot carry one (it crashes: SDL issue 13223), so there the event
// goes into SDL 3's own queue, the way a keyboard's text comes, and reaches the game's event pump
// through sdl2-compat like any other event. Fails with the reason when it was not queued.
::testing::AssertionResult pushTextInput(const std::string& text);

// Every test of the game starts from the state the program has at start-up, on a fresh
// software screen that is the application's renderer, with the generator seeded.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SoftwareScreen& screen() { return *screen_; }

    // Clicks through the menu into a new game, the way the Return key does.
    static void startNewGame();

    // An asteroid with a chosen word, as the wave controller would spawn it.
    static std::shared_ptr<Asteroid> makeAsteroid(const std::string& word, float x = 100.0f,
                                                  float y = 100.0f, float velocity = 0.1f);
    // The same, put into a running wave's list, as if the spawn timer had brought it.
    static std::shared_ptr<Asteroid> addAsteroid(Game& game, const std::string& word,
                                                 float x = 100.0f, float y = 100.0f,
                                                 float velocity = 0.1f);

private:
    std::unique_ptr<SoftwareScreen> screen_;
};

}  // namespace meteorkeys::testing
