#pragma once

// The X screen as the game finds it when nothing manages windows on it.

#include <SDL_rect.h>
#include <SDL_video.h>

#include <optional>

namespace meteorkeys {

// Where the full-screen window goes on an X server that no window manager runs on (xinit or
// startx with the game alone, as kiosks and cabinets run it): the RandR monitor under the
// pointer, or the first one. Nothing where a window manager runs, where SDL drives another kind
// of display, or where the X server cannot tell. Needs SDL's video started, and an X error
// about a window that has gone let go (VanishedWindowsTolerated): a window manager that ended
// leaves its check window named on the root.
std::optional<SDL_Rect> unmanagedMonitor();

// Leaves the place of a window not yet shown to the window manager. SDL 2 (2.26 to 2.32) marks
// every X window's place as chosen by the user (USPosition), also where the program chose none
// (SDL_WINDOWPOS_UNDEFINED, which it makes the middle of its first display), and a window manager
// that honours the mark (KWin) opened the game on the first monitor wherever the player was;
// SDL 3 marks only places the program chose. Nothing for a window that is no X window.
void leavePlaceToWindowManager(SDL_Window* window);

}  // namespace meteorkeys
