// Preloaded into the real game by the scripts that look at its picture: after each frame the game
// presents, it notes how many pixels the renderer draws and how many points the window has, one
// line "output W H window W H" in the file named by METEORKEYS_OUTPUT_SIZE_FILE whenever either
// changes. So a script sees the window manager's resize or a compositor's output scale reach the
// renderer, which the game's own standard output (its typed words) never shows.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using PresentFunction = void (*)(SDL_Renderer*);

struct Sizes {
    int outputWidth = -1;
    int outputHeight = -1;
    int windowWidth = -1;
    int windowHeight = -1;
    bool operator==(const Sizes&) const = default;
};

Sizes noted;

void noteSizes(SDL_Renderer* renderer) {
    Sizes now;
    if (SDL_GetRendererOutputSize(renderer, &now.outputWidth, &now.outputHeight) != 0) {
        return;
    }
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
        SDL_GetWindowSize(window, &now.windowWidth, &now.windowHeight);
    }
    if (now == noted) {
        return;
    }
    noted = now;
    const char* path = std::getenv("METEORKEYS_OUTPUT_SIZE_FILE");
    if (path == nullptr) {
        return;
    }
    // One short line in one write: a reader never sees half of it.
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "output %d %d window %d %d\n", now.outputWidth, now.outputHeight,
                     now.windowWidth, now.windowHeight);
        std::fclose(file);
    }
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto next =
        reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    next(renderer);
    noteSizes(renderer);
}
