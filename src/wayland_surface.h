#pragma once

// What the game does to its Wayland window behind SDL's back, where an SDL release would
// otherwise end the game.

#include <SDL_video.h>

namespace meteorkeys {

// Takes the window's picture off its Wayland surface (a null buffer), which unmaps it: the
// compositor then lets it be until it is shown again through SDL. False where the window is no
// Wayland window.
bool unmapWaylandSurface(SDL_Window* window);

// Waits until the compositor has answered all that the window's connection asked of it, the
// configure of a surface just shown among it; nothing for a window that is no Wayland window.
void awaitWaylandCompositor(SDL_Window* window);

}  // namespace meteorkeys
