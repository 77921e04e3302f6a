#pragma once

// Shared fixtures: a software renderer over an in-memory screen, pixel readers, a seeded
// generator and fresh process-wide state for every test.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "app.h"
#include "common.h"
#include "game.h"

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

// While it lives, the process runs from a fresh empty directory, where none of the game's
// relative asset paths resolve; it returns to the previous directory afterwards.
class EmptyWorkingDirectory {
public:
    EmptyWorkingDirectory();
    ~EmptyWorkingDirectory();
    EmptyWorkingDirectory(const EmptyWorkingDirectory&) = delete;
    EmptyWorkingDirectory& operator=(const EmptyWorkingDirectory&) = delete;

private:
    std::string previous_;
    std::string scratch_;
};

// Every test of the game starts from the state the program has at start-up, on a fresh
// software screen that is the application's renderer, with the generator seeded.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SoftwareScreen& screen() { return *screen_; }

    // Pushes one key-down (or key-up) into SDL's real event queue.
    static void pushKey(SDL_Keycode key, bool repeat = false);
    static void pushKeyUp(SDL_Keycode key);
    static void pushQuit();
    static void pushEvent(SDL_Event event);

    // Clicks through the menu into a new game, the way the Return key does.
    static void startNewGame();

    // An asteroid with a chosen word, as the wave controller would spawn it.
    static std::shared_ptr<Asteroid> makeAsteroid(const std::string& word, float x = 100.0f,
                                                  float y = 100.0f, float velocity = 0.1f);

private:
    std::unique_ptr<SoftwareScreen> screen_;
};

}  // namespace meteorkeys::testing
