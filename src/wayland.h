#pragma once

// What the game asks of the Wayland session, and does to its Wayland window, behind SDL's back,
// where an SDL release would otherwise end the game.

#include <SDL_video.h>

#include <optional>

namespace meteorkeys {

// Whether a seat of the Wayland session that WAYLAND_DISPLAY names has a keyboard now; nothing
// outside a Wayland session or when no compositor answers there.
std::optional<bool> waylandSeatHasKeyboard();

// Takes the window's picture off its Wayland surface (a null buffer), which unmaps it: the
// compositor then lets it be until it is shown again through SDL. False where the window is no
// Wayland window.
bool unmapWaylandSurface(SDL_Window* window);

// Waits until the compositor has answered all that the window's connection asked of it, the
// configure of a surface just shown among it; nothing for a window that is no Wayland window.
void awaitWaylandCompositor(SDL_Window* window);

}  // namespace meteorkeys
