#include "x11_errors.h"

#include <X11/Xlib.h>

namespace meteorkeys {

namespace {

// Xlib keeps one error handler for the whole process.
XErrorHandler previousHandler = nullptr;

int letVanishedWindowsGo(::Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) {
        return 0;
    }
    return previousHandler(display, error);
}

}  // namespace

// When no handler was set, XSetErrorHandler hands back Xlib's default one, never null.
VanishedWindowsTolerated::VanishedWindowsTolerated() {
    previousHandler = XSetErrorHandler(letVanishedWindowsGo);
}

VanishedWindowsTolerated::~VanishedWindowsTolerated() {
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
}

}  // namespace meteorkeys
