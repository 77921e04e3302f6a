#include "app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <string>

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
    Render();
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

void Application::DrawStars() {
    background1.Draw(applicationRenderer);
    background2.Draw(applicationRenderer);
    background3.Draw(applicationRenderer);
}

void Application::Render() {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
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
    SDL_RenderPresent(applicationRenderer);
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

// SDL 2.26.5 (Debian 12) makes a desktop full-screen X window at the size asked for, centred on
// the screen, and leaves it to the window manager to make it cover the screen
// (_NET_WM_STATE_FULLSCREEN); from then on it counts the window, and the renderer its pixels, as
// the screen's size. With no window manager (xinit or startx with the game alone, as kiosks and
// cabinets run it) nobody answers: on a 3840 x 2160 screen a 1920 x 1080 window at +960+540
// showed a quarter of a 3840 x 2160 picture. Asked for the screen's size, the window covers it
// from the start, and a window manager has nothing to change.
SDL_Point fullScreenWindowSize() {
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(0, &screen) != 0) {
        return SDL_Point{ScreenWidth, ScreenHeight};
    }
    return SDL_Point{screen.w, screen.h};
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
    const SDL_Point size = fullScreenWindowSize();
    window_.reset(SDL_CreateWindow(
        "Meteorkeys", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x, size.y,
        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL));
    if (!window_) {
        throw FatalError("cannot create the window", SDL_GetError());
    }
    takeKeysNotText();
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer_) {
        throw FatalError("cannot create an accelerated renderer", SDL_GetError());
    }
    // The game is played with the keys alone: the desktop's pointer, wherever the mouse was left,
    // would only hide part of the picture. Hidden while it is over the window, shown elsewhere.
    SDL_ShowCursor(SDL_DISABLE);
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
        const Display display;
        const RendererBinding binding(display.renderer());

        Application application = NewApplication();
        createMainMenu();
        application.lastTime = SDL_GetTicks();
        mainMenu = true;
        applicationRunning = true;
        while (applicationRunning) {
            application.Frame(SDL_GetTicks());
        }
        return 0;
    } catch (const FatalError& error) {
        std::cerr << "meteorkeys: " << error.what() << '\n';
        return 1;
    }
}

}  // namespace meteorkeys
