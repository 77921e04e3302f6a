/*
 * Two steps that settle where a window goes on X11. The first opens its own connection to the X
 * server, gives up if a window manager answers there, and otherwise picks a RandR monitor by the
 * pointer's position. The second works on SDL's own connection and removes the position flags from
 * the window's size hints, so it has to run before the window is shown.
 */
#include "x11_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <string_view>

namespace meteorkeys {

namespace {

struct DisplayCloser {
    void operator()(::Display* display) const { XCloseDisplay(display); }
};

struct MonitorsFreer {
    void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

// The window that `owner`'s _NET_SUPPORTING_WM_CHECK names, or None.
Window checkWindowOf(::Display* display, Window owner, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, so the value is
        // read as one.
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    // A property of another type or length can still bring data, so it is freed whether or not it
    // was used.
    if (data != nullptr) {
        XFree(data);
    }
    return named;
}

// A window manager that follows the desktop conventions names a window of its own on the root,
// and that window names itself the same way, for as long as the manager runs.
bool windowManagerRuns(::Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window named = checkWindowOf(display, DefaultRootWindow(display), check);
    // The second look tells a running manager from a name left behind on the root by one that
    // ended.
    return named != None && checkWindowOf(display, named, check) == named;
}

}  // namespace

std::optional<SDL_Rect> unmanagedMonitor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") {
        return std::nullopt;
    }
    // Declared before the monitors, so that it closes after they are freed.
    const std::unique_ptr<::Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display || windowManagerRuns(display.get())) {
        return std::nullopt;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Monitors came with RandR 1.5.
    if (!XRRQueryExtension(display.get(), &eventBase, &errorBase) ||
        !XRRQueryVersion(display.get(), &major, &minor) || (major == 1 && minor < 5)) {
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(display.get());
    int count = 0;
    const std::unique_ptr<XRRMonitorInfo, MonitorsFreer> monitors(
        XRRGetMonitors(display.get(), root, True, &count));
    if (!monitors || count <= 0) {
        return std::nullopt;
    }
    Window pointerRoot = None;
    Window child = None;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    const bool pointerKnown = XQueryPointer(display.get(), root, &pointerRoot, &child, &x, &y,
                                            &windowX, &windowY, &buttons) != False;
    // Stays the first monitor when the pointer is on another screen or in a gap between monitors.
    const XRRMonitorInfo* chosen = monitors.get();
    for (int i = 0; pointerKnown && i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors.get()[i];
        // The far edges are left out: with two monitors 1920 wide side by side, x = 1920 belongs
        // to the second alone.
        if (x >= monitor.x && x < monitor.x + monitor.width && y >= monitor.y &&
            y < monitor.y + monitor.height) {
            chosen = &monitor;
            break;
        }
    }
    return SDL_Rect{chosen->x, chosen->y, chosen->width, chosen->height};
}

void leavePlaceToWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    long supplied = 0;
    if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied) != 0 &&
        (hints->flags & (USPosition | PPosition)) != 0) {
        // The hints are read, changed and written back whole, so size limits and other flags stay
        // as they were.
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
        XFlush(info.info.x11.display);
    }
    XFree(hints);
}

}  // namespace meteorkeys
