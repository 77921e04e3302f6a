#pragma once

// What an X error does to the game while its window lives.

namespace meteorkeys {

// While one lives, an X request that names a window which no longer exists (BadWindow) is let
// go instead of ending the program; every other X error goes to the handler installed before.
// A window manager destroys its frame around the game's window when it lets the window go, as
// the game leaves, and SDL 3 may still ask about that frame just after: Xlib's own handler would
// then end the game with status 1 on its way out.
class VanishedWindowsTolerated {
public:
    VanishedWindowsTolerated();
    ~VanishedWindowsTolerated();
    VanishedWindowsTolerated(const VanishedWindowsTolerated&) = delete;
    VanishedWindowsTolerated& operator=(const VanishedWindowsTolerated&) = delete;
};

}  // namespace meteorkeys
