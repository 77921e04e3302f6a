#pragma once

// Which of SDL's video drivers the game asks for, and what else SDL needs to be told on the way.

#include <compare>
#include <optional>

namespace meteorkeys {

// A release of SDL: 3.2.10 is {3, 2, 10}.
struct SdlRelease {
    int major = 0;
    int minor = 0;
    int patch = 0;
    auto operator<=>(const SdlRelease&) const = default;
};

// The SDL 3 that sdl2-compat runs the game's SDL2 API on, as SDL 3 itself reports it; none on
// SDL 2 itself. Through the SDL2 API sdl2-compat reports its own version (2.32.x), which does not
// tell which SDL 3 is underneath.
std::optional<SdlRelease> sdl3Release();

// The SDL the game runs on: SDL 3's release under sdl2-compat, SDL 2's own otherwise.
SdlRelease sdlRelease();

// Whether the game runs in a Wayland session, by the environment SDL itself reads: a Wayland
// display named, or a session of type "wayland". Either may be null (unset).
bool inWaylandSession(const char* waylandDisplay, const char* sessionType);

// What the game asks SDL for before SDL_Init, at default priority (the player's own
// SDL_VIDEODRIVER or SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR wins).
struct VideoHints {
    // SDL_VIDEODRIVER: the drivers to try, in order.
    const char* videoDriver = nullptr;
    // SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0: SDL draws no decorations of its own with libdecor.
    bool withoutLibdecor = false;
    bool operator==(const VideoHints& other) const;
};

// The session the game starts in, as far as the choice of driver goes.
struct Session {
    // A Wayland session (inWaylandSession).
    bool wayland = false;
    // Its seat has a keyboard.
    bool keyboardAtStart = true;
    // Its compositor negotiates decorations (zxdg_decoration_manager_v1), and so may ask a new
    // window to draw its own.
    bool negotiatesDecorations = false;
};

// The hints for that session on that SDL (2.x or 3.x).
VideoHints videoHintsFor(const Session& session, SdlRelease sdl);

// Whether SDL's X11 video on that SDL is to be kept away from the X input method server that
// XMODIFIERS names (fcitx5's XIM front end, IBus's ibus-x11).
bool keepsOutOfXimServer(SdlRelease sdl);

// Sets the hints for this process's session and SDL, and keeps SDL's X11 video out of the XIM
// server on the releases that need it. Runs before SDL_Init.
void requestVideoDriver();

}  // namespace meteorkeys
