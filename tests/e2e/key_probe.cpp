// Preloaded into the real game by the scripts that run it on Wayland desktops: it notes which
// video driver SDL chose, "driver NAME", the version of the SDL2 library, "sdl X.Y.Z", and on
// sdl2-compat that of the SDL 3 under it, "sdl3 X.Y.Z", once the first events are read, every
// key-down that SDL hands the game, "down SYM SCANCODE" (SDL's key code and scan code, in
// decimal), and any text event, "text UTF-8" (the game turns text input off: none should come),
// in the file named by METEORKEYS_KEY_FILE. So a script tells a key that never reached the game
// from one the game received and did nothing with, and sees what a keyboard layout makes of a
// key.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using PollFunction = int (*)(SDL_Event*);

// One short line in one write: a reader never sees half of it.
void note(const char* format, const char* name, int first, int second) {
    const char* path = std::getenv("METEORKEYS_KEY_FILE");
    if (path == nullptr) {
        return;
    }
    if (FILE* file = std::fopen(path, "a")) {
        if (name != nullptr) {
            std::fprintf(file, format, name);
        } else {
            std::fprintf(file, format, first, second);
        }
        std::fclose(file);
    }
}

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    static const auto next = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    static bool driverNoted = false;
    if (!driverNoted) {
        driverNoted = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        note("driver %s\n", driver != nullptr ? driver : "none", 0, 0);
        SDL_version linked;
        SDL_GetVersion(&linked);
        char version[32];
        std::snprintf(version, sizeof version, "%d.%d.%d", linked.major, linked.minor,
                      linked.patch);
        note("sdl %s\n", version, 0, 0);
        // sdl2-compat has loaded SDL 3 already; this finds that copy and loads nothing.
        if (void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
            if (const auto getVersion =
                    reinterpret_cast<int (*)()>(dlsym(sdl3, "SDL_GetVersion"))) {
                const int release = getVersion();
                std::snprintf(version, sizeof version, "%d.%d.%d", release / 1000000,
                              release / 1000 % 1000, release % 1000);
                note("sdl3 %s\n", version, 0, 0);
            }
            dlclose(sdl3);
        }
    }
    const int result = next(event);
    if (result != 0 && event != nullptr && event->type == SDL_KEYDOWN) {
        note("down %d %d\n", nullptr, static_cast<int>(event->key.keysym.sym),
             static_cast<int>(event->key.keysym.scancode));
    } else if (result != 0 && event != nullptr && event->type == SDL_TEXTINPUT) {
        note("text %s\n", event->text.text, 0, 0);
    }
    return result;
}
