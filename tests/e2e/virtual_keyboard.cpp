// A keyboard for a Wayland seat that has none, as a remote desktop or an on-screen keyboard
// brings one: it appears when this starts, with the keymap of a US keyboard (the codes a real
// one sends, so that Xwayland and its X11 clients read its keys as a real keyboard's), types
// what it is told and goes when this ends. wtype makes a keymap of its own for each run, with
// codes no real keyboard has, which Xwayland's X11 clients mistake.
// Usage: meteorkeys_virtual_keyboard [-k KEYSYM | -s MILLISECONDS]...
// -k presses and releases the key of an X keysym name (Return, a, Escape, Shift_L); -s waits.
// Talks zwp_virtual_keyboard_v1 (wlroots' protocol, which sway offers) through libwayland.

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

// The protocol's two interfaces, as wayland-scanner would write them from its description.
extern const wl_interface virtualKeyboardInterface;
const wl_interface* createTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};
const wl_interface managerInterface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes},
    {"key", "uuu", noTypes},
    {"modifiers", "uuuu", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4,
                                               keyboardRequests,          0, nullptr};
enum KeyboardRequest : uint32_t { Keymap = 0, Key = 1, Destroy = 3 };

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    if (std::string_view(interface) == wl_seat_interface.name && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::string_view(interface) == managerInterface.name) {
        globals->manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
    }
}

void globalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

const wl_registry_listener registryListener = {global, globalRemove};

uint32_t now() {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The first key whose first level gives `keysym`; 0 when none does.
xkb_keycode_t keycodeOf(xkb_keymap* keymap, xkb_keysym_t keysym) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) > 0 && syms[0] == keysym) {
            return code;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: no Wayland display\n", argv[0]);
        return 1;
    }
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || globals.manager == nullptr) {
        std::fprintf(stderr, "%s: the compositor offers no seat or no virtual keyboards\n",
                     argv[0]);
        return 1;
    }

    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text =
        keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    if (text == nullptr) {
        std::fprintf(stderr, "%s: no US keymap\n", argv[0]);
        return 1;
    }
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("meteorkeys-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) {
        std::fprintf(stderr, "%s: cannot hand the keymap over\n", argv[0]);
        return 1;
    }

    auto* keyboard = wl_proxy_marshal_flags(globals.manager, 0, &virtualKeyboardInterface, 1, 0,
                                            globals.seat, nullptr);
    wl_proxy_marshal_flags(keyboard, Keymap, nullptr, 1, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                           static_cast<uint32_t>(size));
    wl_display_roundtrip(display);

    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "-s") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value)));
        } else if (option == "-k") {
            const xkb_keysym_t keysym = xkb_keysym_from_name(value, XKB_KEYSYM_NO_FLAGS);
            const xkb_keycode_t code = keysym != XKB_KEY_NoSymbol ? keycodeOf(keymap, keysym) : 0;
            if (code == 0) {
                std::fprintf(stderr, "%s: no key gives %s\n", argv[0], value);
                status = 1;
                continue;
            }
            // The protocol's key codes are evdev's, 8 below XKB's.
            wl_proxy_marshal_flags(keyboard, Key, nullptr, 1, 0, now(), code - 8,
                                   WL_KEYBOARD_KEY_STATE_PRESSED);
            wl_display_roundtrip(display);
            wl_proxy_marshal_flags(keyboard, Key, nullptr, 1, 0, now(), code - 8,
                                   WL_KEYBOARD_KEY_STATE_RELEASED);
            wl_display_roundtrip(display);
        } else {
            std::fprintf(stderr, "usage: %s [-k KEYSYM | -s MILLISECONDS]...\n", argv[0]);
            return 2;
        }
    }
    wl_proxy_marshal_flags(keyboard, Destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    close(fd);
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return status;
}
