// Prints how many pixels of the X server's pointer image can be seen: the image the server draws
// where the pointer is, over whatever window it is on, as XFixes reports it. A hidden pointer is
// an image whose every pixel is transparent, so it prints 0.
//
// Usage: meteorkeys_pointer_probe   (on the display named by DISPLAY)
// Exits with status 1, saying why on standard error, when the display or XFixes cannot be had.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct ImageFreer {
    void operator()(XFixesCursorImage* image) const { XFree(image); }
};

}  // namespace

int main() {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "meteorkeys_pointer_probe: cannot open the X display\n");
        return 1;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(display.get(), &eventBase, &errorBase) == 0) {
        std::fprintf(stderr, "meteorkeys_pointer_probe: the X server has no XFixes\n");
        return 1;
    }
    const std::unique_ptr<XFixesCursorImage, ImageFreer> image(XFixesGetCursorImage(display.get()));
    if (!image) {
        std::fprintf(stderr, "meteorkeys_pointer_probe: the X server gave no pointer image\n");
        return 1;
    }
    // Each pixel is ARGB in an unsigned long, alpha in bits 24 to 31.
    long seen = 0;
    const long pixels = static_cast<long>(image->width) * image->height;
    for (long i = 0; i < pixels; ++i) {
        seen += ((image->pixels[i] >> 24U) & 0xFFU) != 0 ? 1 : 0;
    }
    std::printf("%ld\n", seen);
    return 0;
}
