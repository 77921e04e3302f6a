// Preloaded into a program under measurement: wraps SDL_RenderPresent so that the moment the
// first frame has been presented is written, as CLOCK_MONOTONIC nanoseconds, to the file named by
// PRESENT_PROBE_FILE. With PRESENT_PROBE_RETURN set, a Return key press is queued after that
// first frame, so the game leaves its menu for a new game the way a player would. With
// PRESENT_PROBE_RATE set to a file, the frames presented from two seconds after the first on are
// counted, and about once a second the count, the nanoseconds it took and the processor time the
// whole process (every thread, llvmpipe's too) used in them, in nanoseconds, are written there.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using PresentFunction = void (*)(SDL_Renderer*);

bool firstFrameSeen = false;

long long monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long processorTime() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec;
}

void writeAtomically(const char* path, long long first, long long second, long long third) {
    // Written under another name and renamed, so a reader never sees half a line.
    char temporary[4096];
    std::snprintf(temporary, sizeof temporary, "%s.part", path);
    if (FILE* file = std::fopen(temporary, "w")) {
        std::fprintf(file, "%lld %lld %lld\n", first, second, third);
        std::fclose(file);
        std::rename(temporary, path);
    }
}

// Frames a second, once the program has settled.
void noteFrame() {
    static const char* const path = std::getenv("PRESENT_PROBE_RATE");
    static long long start = 0;
    static long long frames = -1;  // until the start of counting
    static long long written = 0;
    static long long startUsed = 0;
    if (path == nullptr) {
        return;
    }
    const long long now = monotonic();
    if (start == 0) {
        start = now + 2000000000LL;
        return;
    }
    if (now < start) {
        return;
    }
    if (frames < 0) {
        frames = 0;
        start = now;
        written = now;
        startUsed = processorTime();
        return;
    }
    ++frames;
    if (now - written >= 1000000000LL) {
        written = now;
        writeAtomically(path, frames, now - start, processorTime() - startUsed);
    }
}

void noteFirstFrame() {
    const long long now = monotonic();
    const char* path = std::getenv("PRESENT_PROBE_FILE");
    if (path != nullptr) {
        // Written under another name and renamed, so a reader never sees half a number.
        char temporary[4096];
        std::snprintf(temporary, sizeof temporary, "%s.part", path);
        if (FILE* file = std::fopen(temporary, "w")) {
            std::fprintf(file, "%lld\n", now);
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
    noteFrame();
    if (!firstFrameSeen) {
        firstFrameSeen = true;
        noteFirstFrame();
    }
}
