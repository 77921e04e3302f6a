#include "app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "fatal.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "random.h"
#include "session.h"
#include "state.h"
#include "typing.h"
#include "video_driver.h"
#include "wayland.h"
#include "x11_screen.h"

namespace meteorkeys {

void resetAllState() {
    resetTypingState();
    resetSessionState();
    resetMenuState();
    resetHudState();
    asteroidTexture.reset();
    resetDrawingState();
    resetApplicationState();
}

namespace {

// With no output to show it on, nothing can be played: the world waits, and nothing is drawn.
// SDL 2 before 2.30.2 would also crash presenting with vertical sync (SDL_RENDER_VSYNC=1) where
// no display remains: it reads the display's refresh rate (SDL issue 9323).
bool noDisplayRemains() { return SDL_GetNumVideoDisplays() <= 0; }

// The display of the run, which follows the outputs that come and go.
Display* openDisplay = nullptr;

// Whether the renderer's pixels are no longer those the picture was laid out for.
bool screenChangedSize() {
    int width = 0;
    int height = 0;
    if (applicationRenderer == nullptr ||
        SDL_GetRendererOutputSize(applicationRenderer, &width, &height) != 0) {
        return false;
    }
    return width != applicationViewport.screenWidth || height != applicationViewport.screenHeight;
}

}  // namespace

bool dispatchKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            if (mainMenu) {
                applicationRunning = false;
            } else {
                handleEscape();
            }
            return true;
        case SDLK_BACKSPACE:
            handleBackspace();
            return true;
        case SDLK_UP:
        case SDLK_DOWN:
            if (mainMenu) {
                toggleMenuSelection();
            }
            return true;
        case SDLK_RETURN:
            if (mainMenu) {
                activateMenuItem();
            }
            return true;
        default:
            break;
    }
    // Game over takes one other key per frame and drops it; the rest waits in the queue.
    if (gameOver) {
        return false;
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        handleLetter(key);
    }
    return true;
}

void handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            applicationRunning = false;
        } else if (event.type == SDL_DISPLAYEVENT && openDisplay != nullptr) {
            openDisplay->FollowDisplays();
        } else if (event.type == SDL_WINDOWEVENT && screenChangedSize()) {
            // A resize, a new output scale or another monitor: any window event can bring new
            // pixels, and not every such change comes as a change of the window's size.
            fitToScreen();
        } else if (event.type == SDL_KEYDOWN) {
            // Auto-repeats count as presses and modifiers are not looked at.
            if (!dispatchKey(event.key.keysym.sym)) {
                return;
            }
        }
    }
}

Application NewApplication() {
    Application application;
    application.background1 = NewBackground(100, 1, 1, 0.2f);
    application.background2 = NewBackground(10, 1, 1, 0.3f);
    application.background3 = NewBackground(1, 4, 4, 0.4f);
    return application;
}

void Application::Frame(std::uint32_t now) {
    Advance(now);
    // The last output may have gone among this frame's events.
    if (!noDisplayRemains()) {
        Render();
    }
}

void Application::Advance(std::uint32_t now) {
    // Unsigned subtraction keeps the delta right across the counter's wrap.
    deltaTime = static_cast<float>(static_cast<std::uint32_t>(now - lastTime));
    lastTime = now;

    handleEvents();

    if (!gameOver) {
        background1.Update(deltaTime);
        background2.Update(deltaTime);
        background3.Update(deltaTime);
    }
    if (!mainMenu && !gameOver && currentPlayer && currentGame) {
        currentPlayer->Update(deltaTime);
        currentGame->Update(deltaTime);
    }
}

void Application::Wait() {
    SDL_WaitEventTimeout(nullptr, 100);
    handleEvents();
    lastTime = SDL_GetTicks();
}

void Application::DrawStars() {
    background1.Draw(applicationRenderer);
    background2.Draw(applicationRenderer);
    background3.Draw(applicationRenderer);
}

void Application::Render() {
    const Canvas canvas(applicationRenderer);
    canvas.Clear(SDL_Color{0, 0, 0, 255});
    DrawStars();
    if (mainMenu) {
        drawMainMenu();
    } else {
        if (currentPlayer) {
            currentPlayer->Draw(applicationRenderer);
        }
        if (currentGame) {
            currentGame->Draw(applicationRenderer);
        }
        drawLevel(deltaTime);
        drawGameOver();
        drawHUD();
        drawCurrentWord();
    }
    canvas.Present();
}

Libraries::Libraries() {
    requestVideoDriver();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK |
             SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
}

Libraries::~Libraries() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

namespace {

// With no X or Wayland display, SDL 2 falls back to a video driver that draws nowhere: its window
// and renderer "work", and the game would run unseen, a core at full speed, until killed. SDL 3
// starts no video at all then. SDL_Init stops at the first subsystem that fails and shuts down
// those it started, so video may also be down for want of a sound device: only video started
// alone tells.
void requireRealDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw FatalError("no display to open the window on (SDL video driver: none)",
                         SDL_GetError());
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (name == "offscreen" || name == "dummy") {
        throw FatalError("no display to open the window on (SDL video driver: " + name + ")");
    }
}

}  // namespace

namespace {

bool onDriver(std::string_view name) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && name == driver;
}

// Whether the linked SDL 2 is at least 2.`minor`.`patch` (sdl2-compat counts as 2.32.50 and
// later).
// A black picture: a Wayland surface is mapped, and the compositor places it, only once it has
// a picture.
void presentBlack(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

// Waits, two seconds at most, until the desktop has put the new window on an output: on Wayland
// SDL learns the output when the compositor says the surface entered it (after its first
// picture), and moves the window to that output's corner; on X11 the window manager has placed
// the window by the time it shows it, which SDL tells by an expose. The events stay queued for
// the game.
void awaitPlacement(SDL_Window* window) {
    const Uint8 placed = onDriver("wayland") ? SDL_WINDOWEVENT_MOVED : SDL_WINDOWEVENT_EXPOSED;
    const Uint32 id = SDL_GetWindowID(window);
    const Uint32 start = SDL_GetTicks();
    std::vector<SDL_Event> events(256);
    while (SDL_GetTicks() - start < 2000) {
        SDL_PumpEvents();
        const int count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()),
                                         SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < count; ++i) {
            if (events[i].window.windowID == id && events[i].window.event == placed) {
                return;
            }
        }
        SDL_Delay(5);
    }
}

// The plain window's size: two pixels short of SDL's first display each way, so that SDL, which
// centres it there, has it one pixel off every output's corner, and the move to the corner of
// the output it enters is an event (SDL drops a move to where a window already is).
SDL_Point plainWindowSize() {
    SDL_Rect first;
    if (SDL_GetDisplayBounds(0, &first) != 0 || first.w <= 2 || first.h <= 2) {
        return SDL_Point{ScreenWidth, ScreenHeight};
    }
    return SDL_Point{first.w - 2, first.h - 2};
}

}  // namespace

// With SDL_WINDOWPOS_UNDEFINED SDL 2.26 and 3.2 count a window as on their first display, and
// a window made full screen at once asks to be so on that display's output (Wayland), or is
// placed on its monitor (X11): sway and KWin honour it, and the game opened on the first
// monitor wherever the player was, with the keyboard left on the other. So the window is made
// as a plain window, which the desktop places where the player is (on the output with the
// focus), and made full screen on that output once the desktop has put it there.
//
// Where nothing manages windows on an X server, nothing places a window or makes it full screen:
// SDL 2.26 and 3.2 list the screen's outputs as displays, not its RandR monitors, and a window
// made full screen at once covers SDL's first display, the whole screen when it holds two
// monitors (4480 x 1440, the picture straddling both). The window is made borderless over one
// monitor instead.
WindowPtr Display::openWindow() {
    const std::uint32_t kind = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL;
    if (const std::optional<SDL_Rect> monitor = unmanagedMonitor()) {
        return WindowPtr(SDL_CreateWindow("Meteorkeys", monitor->x, monitor->y, monitor->w,
                                          monitor->h, kind | SDL_WINDOW_BORDERLESS));
    }
    // Hidden until the window manager has been told that the place is its to choose.
    const SDL_Point size = plainWindowSize();
    WindowPtr window(SDL_CreateWindow("Meteorkeys", SDL_WINDOWPOS_UNDEFINED,
                                      SDL_WINDOWPOS_UNDEFINED, size.x, size.y,
                                      kind | SDL_WINDOW_HIDDEN));
    if (window) {
        leavePlaceToWindowManager(window.get());
    }
    return window;
}

void Display::showFullScreen() {
    if (!managed_) {
        return;
    }
    SDL_ShowWindow(window_.get());
    presentBlack(renderer_.get());
    awaitPlacement(window_.get());
    SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// SDL 2 before 2.28.2 reads the display of a Wayland window whenever the compositor configures
// it, and every SDL call that hides, destroys or unmakes a full-screen window reads it too: with
// the last output unplugged there is none, and when an output came back (a monitor switched off
// and on, a dock, a KVM switch) the compositor's first configure crashed the game (SDL issue
// 7961, fixed in 2.28.2 by pull request 7984). Unmapped, the window gets no configure; once a
// display is there again SDL can hide it and show it, full screen on that output.
void Display::FollowDisplays() {
    // Asked once: the release cannot change while the game runs, and this runs every frame.
    static const bool beforeFix = sdlRelease() < SdlRelease{2, 28, 2};
    if (!beforeFix || !onDriver("wayland")) {
        return;
    }
    if (noDisplayRemains() && !unmapped_) {
        unmapped_ = unmapWaylandSurface(window_.get());
    } else if (!noDisplayRemains() && unmapped_) {
        unmapped_ = false;
        // Shown again as a plain window, placed and made full screen as at start-up.
        SDL_HideWindow(window_.get());
        SDL_SetWindowFullscreen(window_.get(), 0);
        SDL_ShowWindow(window_.get());
        // SDL 2 waits for the configure of the first surface it shows, not of one shown again:
        // a picture before it is a protocol error, which ends the game.
        awaitWaylandCompositor(window_.get());
        showFullScreen();
    }
}

namespace {

// The game plays on key codes and never reads text, but SDL 2 turns text input on as its video
// starts, and sdl2-compat turns it on for every window it makes while it is on. While it is on,
// SDL on X11 hands every key to the D-Bus input method (IBus, fcitx5) and a Wayland compositor
// with text-input-v3 routes the keys to its own; a composing engine (pinyin, anthy in hiragana)
// then keeps the letters, no key-down comes for them, and its candidate panel opens over the
// game. With text input off every key reaches the game, and the player's keyboard layout still
// decides its key code. Taken as a step of making the window, so that a window made again gets
// it too. Upstream: sdl2-compat issue 465 (2.32.54 on SDL 3.2: an SDL 2 program that wants every
// key calls SDL_StopTextInput after starting video), SDL issue 14195 (SDL 3 on KDE Plasma 6.4
// with IBus as its input method: no letter reaches the program).
// On a compositor without text-input-v3 (weston) SDL 2, up to 2.32 at least, hands every key to
// the D-Bus input method whether text input is on or not, and no hint turns that off; SDL 3 does
// it only while text input is on.
void takeKeysNotText() { SDL_StopTextInput(); }

}  // namespace

Display::Display() {
    requireRealDisplay();
    // The renderer draws in two dimensions and never tests depth. A window without a depth
    // buffer lets Mesa's llvmpipe draw rectangles by its linear rasteriser (see canvas.cpp), and
    // spares the memory of a buffer the size of the screen (33 MB at 3840 x 2160).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // Made for OpenGL from the start: the accelerated renderer would make the window again, and
    // SDL 3.2.10 as a Wayland client of sway 1.10 loses its full-screen state then (the picture
    // stays a window of the size asked for, with the desktop's title bar).
    window_ = openWindow();
    if (!window_) {
        throw FatalError("cannot create the window", SDL_GetError());
    }
    takeKeysNotText();
    managed_ = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_BORDERLESS) == 0;
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer_) {
        throw FatalError("cannot create an accelerated renderer", SDL_GetError());
    }
    // The game is played with the keys alone: the desktop's pointer, wherever the mouse was left,
    // would only hide part of the picture. Hidden while it is over the window, shown elsewhere,
    // from the window's first picture on.
    SDL_ShowCursor(SDL_DISABLE);
    showFullScreen();
    openDisplay = this;
}

Display::~Display() {
    if (openDisplay == this) {
        openDisplay = nullptr;
    }
}

namespace {

// Publishes the renderer for the run, laid out for its screen, and, on the way out, makes every
// object that holds a texture or a font let go of it while the renderer and the libraries still
// exist.
struct RendererBinding {
    explicit RendererBinding(SDL_Renderer* renderer) {
        applicationRenderer = renderer;
        fitToScreen();
    }
    ~RendererBinding() {
        resetAllState();
        applicationRenderer = nullptr;
    }
    RendererBinding(const RendererBinding&) = delete;
    RendererBinding& operator=(const RendererBinding&) = delete;
};

std::uint64_t wallClockNanoseconds() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count());
}

}  // namespace

int run() {
    // The log of typed words is for whoever cares to read it: a reader that goes away, as
    // `meteorkeys | head` does, must not end the game. Its writes then fail, and are ignored.
    std::signal(SIGPIPE, SIG_IGN);
    seedRandom(wallClockNanoseconds());
    try {
        // Declaration order is teardown order, reversed: state, then the display.
        Display display;
        const RendererBinding binding(display.renderer());

        Application application = NewApplication();
        createMainMenu();
        application.lastTime = SDL_GetTicks();
        mainMenu = true;
        applicationRunning = true;
        while (applicationRunning) {
            if (noDisplayRemains()) {
                application.Wait();
            } else {
                application.Frame(SDL_GetTicks());
            }
        }
        return 0;
    } catch (const FatalError& error) {
        std::cerr << "meteorkeys: " << error.what() << '\n';
        return 1;
    }
}

}  // namespace meteorkeys
