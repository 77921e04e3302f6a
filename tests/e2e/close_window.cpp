// Asks an X window to close, as a window manager's close button does: a WM_DELETE_WINDOW
// message from the WM_PROTOCOLS its client takes part in. wlroots' X11 backend unplugs the
// output whose window gets it, which is how the tests unplug a monitor of a nested sway.
// Usage: meteorkeys_close_window WINDOW-ID (decimal or 0x hexadecimal)
//        meteorkeys_close_window --intern
// wlroots 0.15 looks the message's atoms up only if they exist when it starts, as they do in any
// X session but not on a fresh Xvfb: --intern makes them exist, and is run before it.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 1;
    }
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (std::strcmp(argv[1], "--intern") == 0) {
        XCloseDisplay(display);
        return 0;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0 ? 0 : 1;
}
