#pragma once

// Start-up, the frame loop and the event pump: the top of the game, which drives every other
// module.

#include <SDL_keycode.h>
#include <SDL_rect.h>

#include <cstdint>

#include "background.h"
#include "canvas.h"
#include "common.h"
#include "x11_errors.h"

namespace meteorkeys {

// Lets every texture and font go and puts all process-wide state back as it was at start-up.
// Runs before the renderer is destroyed, and between tests.
void resetAllState();

// Drains this frame's events; in game-over mode a key other than Escape, Backspace, Up, Down
// and Return ends the draining early and leaves the rest queued for the next frame. A window
// event after which the renderer has other pixels lays the picture out again.
void handleEvents();

// Acts on one key-down; false means stop draining.
bool dispatchKey(SDL_Keycode key);

// SDL, SDL_image and SDL_ttf for the lifetime of this object. Their results are not checked:
// a failed start shows up when the window is created.
class Libraries {
public:
    Libraries();
    ~Libraries();
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
};

// The libraries, the desktop full-screen window and its accelerated renderer, opened the way the
// game opens them. Throws FatalError when there is no real display, no window or no renderer.
// Members go in reverse order: renderer, window, X errors as they were, then the libraries.
class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    // Keeps the window whole through outputs that go and come; called on every display event.
    void FollowDisplays();
    SDL_Window* window() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }

private:
    // The window as the game makes it, not yet full screen.
    static WindowPtr openWindow();
    // Full screen on the output the desktop placed the window on.
    void showFullScreen();

    Libraries libraries_;
    VanishedWindowsTolerated x11Errors_;
    WindowPtr window_;
    RendererPtr renderer_;
    // Whether a desktop places the window and makes it full screen; without one it is made
    // over a monitor.
    bool managed_ = true;
    // Whether the window's picture was taken off its surface while no display remained.
    bool unmapped_ = false;
};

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
    // A frame with no output to draw on: waits a while for events and handles them; the world
    // does not move, and the next frame's delta starts here.
    void Wait();
    // Draws the frame and presents it.
    void Render();
    // The three star layers, in their order.
    void DrawStars();
};

// Builds the three star layers; the clock starts when the first frame's tick count is known.
Application NewApplication();

// The entry operation: the whole program, returning its exit status.
int run();

}  // namespace meteorkeys
