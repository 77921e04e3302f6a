#include "wayland.h"

#include <SDL_stdinc.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace meteorkeys {

namespace {

struct DisplayDisconnector {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

void seatCapabilities(void* data, wl_seat* /*seat*/, uint32_t capabilities) {
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        static_cast<WaylandCompositor*>(data)->seatHasKeyboard = true;
    }
}

void seatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    if (std::string_view(interface) == wl_seat_interface.name) {
        // Version 2 brought the seat's name, which must be listened for from then on.
        auto* seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 2U)));
        wl_seat_add_listener(seat, &seatListener, data);
    } else if (std::string_view(interface) == "zxdg_decoration_manager_v1") {
        static_cast<WaylandCompositor*>(data)->negotiatesDecorations = true;
    }
}

void globalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

const wl_registry_listener registryListener = {global, globalRemove};

bool waylandInfo(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND &&
           info.info.wl.display != nullptr && info.info.wl.surface != nullptr;
}

}  // namespace

std::optional<WaylandCompositor> askWaylandCompositor() {
    // Outside a Wayland session, libwayland would look for one and complain of it on stderr.
    if (SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<wl_display, DisplayDisconnector> display(wl_display_connect(nullptr));
    if (!display) {
        return std::nullopt;
    }
    WaylandCompositor compositor;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &compositor);
    // The first round trip lists the globals, the second brings their capabilities. The proxies
    // go with the connection.
    if (wl_display_roundtrip(display.get()) < 0 || wl_display_roundtrip(display.get()) < 0) {
        return std::nullopt;
    }
    return compositor;
}

bool unmapWaylandSurface(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!waylandInfo(window, info)) {
        return false;
    }
    wl_surface_attach(info.info.wl.surface, nullptr, 0, 0);
    wl_surface_commit(info.info.wl.surface);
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
