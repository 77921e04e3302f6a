#pragma once

// The X screen as the game finds it when nothing manages windows on it.

#include <SDL_rect.h>

#include <optional>

namespace meteorkeys {

// Where the full-screen window goes on an X server that no window manager runs on (xinit or
// startx with the game alone, as kiosks and cabinets run it): the RandR monitor under the
// pointer, or the first one. Nothing where a window manager runs, where SDL drives another kind
// of display, or where the X server cannot tell. Needs SDL's video started, and an X error
// about a window that has gone let go (VanishedWindowsTolerated): a window manager that ended
// leaves its check window named on the root.
std::optional<SDL_Rect> unmanagedMonitor();

}  // namespace meteorkeys
