// Preloaded into the real game by vanished_window_test.sh. A window manager destroys the frame
// around the game's window when it lets the window go, and SDL may ask the X server about that
// frame a moment after. Which comes first is down to timing; this probe makes it certain: on the
// game's first presented frame and as the game destroys its window, it asks, on SDL's own X
// connection, about a window that has just been destroyed, and says on standard error that it
// did. The X server answers BadWindow each time, and the game must carry on as if nothing had
// happened.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>

namespace {

template <typename Function>
Function real(Function, const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void askAboutAVanishedWindow(SDL_Window* window, const char* when) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        std::fprintf(stderr, "vanished window probe: no X11 window %s\n", when);
        return;
    }
    ::Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    // A request with a reply: the error reaches the handler before this returns.
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, gone, root, 0, 0, &x, &y, &child);
    std::fprintf(stderr, "vanished window probe: asked about a destroyed window %s\n", when);
}

bool presented = false;

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto next = real(&SDL_RenderPresent, "SDL_RenderPresent");
    next(renderer);
    if (!presented) {
        presented = true;
        askAboutAVanishedWindow(SDL_RenderGetWindow(renderer), "after the first frame");
    }
}

extern "C" void SDL_DestroyWindow(SDL_Window* window) {
    static const auto next = real(&SDL_DestroyWindow, "SDL_DestroyWindow");
    askAboutAVanishedWindow(window, "as the window is destroyed");
    next(window);
}
