/*
 * Hands a text event to the copy of SDL 3 already loaded in the process, looking up its push
 * function at run time, so the tests need no link to SDL 3. Without the headers, a stub just
 * returns the reason.
 */
#include "sdl3_queue.h"

#if __has_include(<SDL3/SDL_events.h>)
#include <SDL3/SDL_events.h>
#include <dlfcn.h>
#define METEORKEYS_HAVE_SDL3_HEADERS 1
#endif

namespace meteorkeys::testing {

const char* pushSdl3TextInput(const char* text) {
#ifdef METEORKEYS_HAVE_SDL3_HEADERS
    // sdl2-compat has loaded SDL 3 already; this finds that copy and loads nothing.
    void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl3 == nullptr) {
        return "SDL 3 (libSDL3.so.0) is not loaded in this process";
    }
    const auto push = reinterpret_cast<decltype(&SDL_PushEvent)>(dlsym(sdl3, "SDL_PushEvent"));
    SDL_Event event{};
    event.type = SDL_EVENT_TEXT_INPUT;
    event.text.text = text;
    // A failed lookup leaves push null, and the short circuit reports that like a refused event.
    const bool queued = push != nullptr && push(&event);
    dlclose(sdl3);
    return queued ? nullptr : "SDL 3's SDL_PushEvent did not queue the event";
#else
    static_cast<void>(text);
    return "the tests were built without SDL 3's headers (Debian: libsdl3-dev)";
#endif
}

}  // namespace meteorkeys::testing
