#pragma once

#include <cstdint>

#include "background.h"
#include "common.h"

namespace meteorkeys {

// The application's mode: menu (mainMenu), playing (neither) or game over (gameOver).
// The two flags are never set together.
inline bool applicationRunning = false;
inline bool mainMenu = false;
inline bool gameOver = false;
// The one renderer, owned by run(); every drawing and texture-creating call goes through it.
inline SDL_Renderer* applicationRenderer = nullptr;

void resetApplicationState();

// Lets every texture and font go and puts all process-wide state back as it was at start-up.
// Runs before the renderer is destroyed, and between tests.
void resetAllState();

// Scales the picture, laid out for 1920 x 1080, to the window whatever the desktop's size.
void prepareRenderer(SDL_Renderer* renderer);

// Drains this frame's events; in game-over mode a key other than Escape, Backspace, Up, Down
// and Return ends the draining early and leaves the rest queued for the next frame.
void handleEvents();

// Acts on one key-down; false means stop draining.
bool dispatchKey(SDL_Keycode key);

// The three star layers and the frame clock of a run.
struct Application {
    Background background1;
    Background background2;
    Background background3;
    std::uint32_t lastTime = 0;
    float deltaTime = 0.0f;

    // One whole frame started at tick count `now`.
    void Frame(std::uint32_t now);
    // The frame without drawing: clock, events and world updates.
    void Advance(std::uint32_t now);
    // Draws the frame and presents it.
    void Render();
};

// Builds the three star layers; the clock starts when the first frame's tick count is known.
Application NewApplication();

// The entry operation: the whole program, returning its exit status.
int run();

}  // namespace meteorkeys
