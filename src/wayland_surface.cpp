/*
 * Both functions first get the native handles from SDL through waylandInfo, do nothing when the
 * window is not on Wayland, and otherwise send their requests over SDL's own connection.
 */
#include "wayland_surface.h"

#include <SDL_syswm.h>
#include <wayland-client-protocol.h>

namespace meteorkeys {

namespace {

bool waylandInfo(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL reads the version before it fills the rest.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND &&
           info.info.wl.display != nullptr && info.info.wl.surface != nullptr;
}

}  // namespace

bool unmapWaylandSurface(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!waylandInfo(window, info)) {
        return false;
    }
    wl_surface_attach(info.info.wl.surface, nullptr, 0, 0);
    wl_surface_commit(info.info.wl.surface);
    // Requests stay in the client's buffer until flushed.
    wl_display_flush(info.info.wl.display);
    return true;
}

void awaitWaylandCompositor(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (waylandInfo(window, info)) {
        wl_display_roundtrip(info.info.wl.display);
    }
}

}  // namespace meteorkeys
