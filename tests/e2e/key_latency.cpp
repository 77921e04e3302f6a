// Presses keys through the X server's XTest extension, as xdotool does for the other scripts, and
// measures for each how long the game takes to write its line on standard output: from the
// press sent to the log file having grown. The key is let go only after that, so the time is the
// press's alone. Prints one line per key, "KEY MICROSECONDS", or "KEY none" when no line came
// within two seconds.
// Usage: meteorkeys_key_latency LOG-FILE KEY...   (KEY as X names its keysym: a, BackSpace)

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

long long sizeOf(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LOG-FILE KEY...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 1;
    }
    int unused = 0;
    if (!XTestQueryExtension(display, &unused, &unused, &unused, &unused)) {
        std::fprintf(stderr, "%s: the X server has no XTest\n", argv[0]);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const char* log = argv[1];
    for (int i = 2; i < argc; ++i) {
        const KeySym symbol = XStringToKeysym(argv[i]);
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0) {
            std::fprintf(stderr, "%s: no key for \"%s\"\n", argv[0], argv[i]);
            return 1;
        }
        const long long before = sizeOf(log);
        const auto pressed = Clock::now();
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XFlush(display);
        bool written = false;
        auto now = pressed;
        while (now - pressed < std::chrono::seconds(2)) {
            now = Clock::now();
            if (sizeOf(log) > before) {
                written = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        if (written) {
            const auto micros =
                std::chrono::duration_cast<std::chrono::microseconds>(now - pressed).count();
            std::printf("%s %lld\n", argv[i], static_cast<long long>(micros));
        } else {
            std::printf("%s none\n", argv[i]);
        }
        std::fflush(stdout);
        // The game's next frame has drawn the change before the next key.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    XCloseDisplay(display);
    return 0;
}
