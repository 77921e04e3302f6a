#pragma once

// What the game asks of the Wayland session, and does to its Wayland window, behind SDL's back,
// where an SDL release would otherwise end the game.

#include <SDL_video.h>

#include <optional>

namespace meteorkeys {

// What the compositor of the Wayland session that WAYLAND_DISPLAY names says of itself now.
struct WaylandCompositor {
    // A seat of it has a keyboard.
    bool seatHasKeyboard = false;
    // It offers zxdg_decoration_manager_v1, through which it may ask a window to draw its own
    // decorations (KWin with no decoration plugin does; sway and KWin offer it, mutter and
    // weston do not).
    bool negotiatesDecorations = false;
};

// Nothing outside a Wayland session or when no compositor answers there.
std::optional<WaylandCompositor> askWaylandCompositor();

// Takes the window's picture off its Wayland surface (a null buffer), which unmaps it: the
// compositor then lets it be until it is shown again through SDL. False where the window is no
// Wayland window.
bool unmapWaylandSurface(SDL_Window* window);

// Waits until the compositor has answered all that the window's connection asked of it, the
// configure of a surface just shown among it; nothing for a window that is no Wayland window.
void awaitWaylandCompositor(SDL_Window* window);

}  // namespace meteorkeys
