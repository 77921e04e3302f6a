// Preloaded into a program under measurement: wraps SDL_RenderPresent so that the moment the
// first frame has been presented is written, as CLOCK_MONOTONIC nanoseconds, to the file named by
// PRESENT_PROBE_FILE. With PRESENT_PROBE_RETURN set, a Return key press is queued after that
// first frame, so the game leaves its menu for a new game the way a player would.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using PresentFunction = void (*)(SDL_Renderer*);

bool firstFrameSeen = false;

void noteFirstFrame() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* path = std::getenv("PRESENT_PROBE_FILE");
    if (path != nullptr) {
        // Written under another name and renamed, so a reader never sees half a number.
        char temporary[4096];
        std::snprintf(temporary, sizeof temporary, "%s.part", path);
        if (FILE* file = std::fopen(temporary, "w")) {
            std::fprintf(file, "%lld\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(file);
            std::rename(temporary, path);
        }
    }
    if (std::getenv("PRESENT_PROBE_RETURN") != nullptr) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&event);
    }
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto next =
        reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    next(renderer);
    if (!firstFrameSeen) {
        firstFrameSeen = true;
        noteFirstFrame();
    }
}
