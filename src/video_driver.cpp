#include "video_driver.h"

#include <SDL_hints.h>
#include <SDL_version.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "wayland.h"

namespace meteorkeys {

bool VideoHints::operator==(const VideoHints& other) const {
    return withoutLibdecor == other.withoutLibdecor &&
           (videoDriver == other.videoDriver ||
            (videoDriver != nullptr && other.videoDriver != nullptr &&
             std::strcmp(videoDriver, other.videoDriver) == 0));
}

std::optional<SdlRelease> sdl3Release() {
    // sdl2-compat loads libSDL3 as the process starts, before main(); this finds that copy and
    // loads nothing. SDL 2 itself never loads it.
    void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl3 == nullptr) {
        return std::nullopt;
    }
    // SDL 3's SDL_GetVersion takes nothing and returns major * 1000000 + minor * 1000 + micro.
    using GetVersion = int (*)();
    const auto getVersion = reinterpret_cast<GetVersion>(dlsym(sdl3, "SDL_GetVersion"));
    std::optional<SdlRelease> release;
    if (getVersion != nullptr) {
        const int version = getVersion();
        release = SdlRelease{version / 1000000, version / 1000 % 1000, version % 1000};
    }
    dlclose(sdl3);
    return release;
}

SdlRelease sdlRelease() {
    if (const std::optional<SdlRelease> sdl3 = sdl3Release()) {
        return *sdl3;
    }
    SDL_version linked{};
    SDL_GetVersion(&linked);
    return SdlRelease{linked.major, linked.minor, linked.patch};
}

bool inWaylandSession(const char* waylandDisplay, const char* sessionType) {
    return (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
           (sessionType != nullptr && strcasecmp(sessionType, "wayland") == 0);
}

VideoHints videoHintsFor(const Session& session, SdlRelease sdl) {
    VideoHints hints;
    // In a Wayland session only a Wayland window is drawn at the output's own pixels: sway and
    // KWin 5 magnify an X11 window at a fractional scale, and the text blurs. SDL 2 takes X11
    // first, and SDL 3 (3.2.10 to 3.4) takes Wayland by itself only where the compositor offers
    // fifo-v1, which sway 1.10 and 1.12 do not. So on both: Wayland, then X11, then the
    // console's KMS/DRM, as in SDL's own order.
    //
    // Elsewhere Wayland is left out. SDL 2.30 and later skip it by themselves when
    // WAYLAND_DISPLAY is unset and XDG_SESSION_TYPE names another kind of session (SDL commit
    // e8c915dacc), but not when the driver is asked for by name, nor when neither variable is
    // set (su, ssh -X, a kiosk's startx): libwayland then prints "error: XDG_RUNTIME_DIR is
    // invalid or not set in the environment." where nothing is wrong.
    //
    // SDL 2 (2.26 to 2.32) and SDL 3 (3.2.10) crash as a Wayland client when the first keyboard
    // of a seat that had none is a virtual one whose keymap names no layout (wtype's, some
    // on-screen keyboards' and remote desktops') and enters the window with a key held: they look
    // the key up in the layout the compositor last named, and it has named none yet. A seat with
    // a keyboard at start has named it, and any keyboard that comes later types. So without a
    // keyboard at start the game asks for an X11 window first, which a keyboard reaches whenever
    // it comes, at the price of a magnified picture at a fractional scale.
    if (!session.wayland) {
        hints.videoDriver = "x11,kmsdrm";
    } else {
        hints.videoDriver = session.keyboardAtStart ? "wayland,x11,kmsdrm" : "x11,wayland,kmsdrm";
    }
    // When the compositor asks a new window to decorate itself, as KWin does with no decoration
    // plugin, SDL makes the window again for libdecor's decorations, and before these releases
    // the new one never shows: SDL 2 before 2.30.0 leaves it unmapped, the picture never reaching
    // the screen (SDL issue 8173, fixed by pull request 8208), and SDL 3 before 3.2.18 waits
    // forever in Wayland_ShowWindow for a configure that never comes (SDL issue 13295, fixed by
    // pull request 13326 in 3.2.18 and 3.4.0). Without libdecor SDL keeps the window it has; a
    // full-screen window shows no decorations either way. Only a compositor that negotiates
    // decorations can ask; one that does not (mutter, weston) gets libdecor's decorations from
    // the start. mutter needs them: without libdecor SDL 2.26 maps the plain window with no
    // fixed size, and mutter maximizes a window that covers most of a monitor's work area, on
    // its first monitor, whichever had the pointer, where the game then went full screen.
    hints.withoutLibdecor =
        session.wayland && session.negotiatesDecorations &&
        (sdl < SdlRelease{2, 30, 0} || (sdl.major == 3 && sdl < SdlRelease{3, 2, 18}));
    return hints;
}

// SDL 2 (2.26 to 2.32) opens Xlib's own input method ("@im=none") when XMODIFIERS names IBus or
// fcitx, whose text it reads over D-Bus. SDL 3 dropped that when it took to reading text on X11
// through the XIM server (SDL pull request 11909, 3.2.0; 3.4.14 still does), and it waits for
// the server's answer as it makes a window's input context, starts and stops text input, and
// destroys the context. fcitx5 before 5.1.13 (Debian 13 has 5.1.12) now and then leaves a
// request unanswered: one that arrives while it waits on the X server for a reply of its own is
// queued inside xcb, and its event loop sleeps until some other event comes (fcitx5 issue 1304,
// fixed by commit 5a875292 in 5.1.13). SDL 3.2.10 then waits in XSetICValues for good, and the
// game hung in SDL_CreateWindow, where sdl2-compat 2.32.54 starts text input, with the request
// still in its property on fcitx5's window. The game reads key codes, not text: with
// "@im=none", as SDL 2 sets it, Xlib's own input method serves it, the one a player without an
// input method gets, with no server to wait for.
bool keepsOutOfXimServer(SdlRelease sdl) { return sdl.major >= 3; }

void requestVideoDriver() {
    const bool waylandSession =
        inWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
    Session session;
    session.wayland = waylandSession;
    // Asked of the compositor only in a Wayland session. One that does not answer is taken to
    // have a keyboard, as nearly every seat does, and to negotiate decorations, as most do.
    if (waylandSession) {
        const WaylandCompositor compositor =
            askWaylandCompositor().value_or(WaylandCompositor{true, true});
        session.keyboardAtStart = compositor.seatHasKeyboard;
        session.negotiatesDecorations = compositor.negotiatesDecorations;
    }
    const SdlRelease sdl = sdlRelease();
    const VideoHints hints = videoHintsFor(session, sdl);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, hints.videoDriver, SDL_HINT_DEFAULT);
    if (hints.withoutLibdecor) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0", SDL_HINT_DEFAULT);
    }
    // Read by Xlib as SDL's X11 video opens its input method, in SDL_Init.
    if (keepsOutOfXimServer(sdl)) {
        setenv("XMODIFIERS", "@im=none", 1);
    }
}

}  // namespace meteorkeys
