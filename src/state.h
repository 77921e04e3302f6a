#pragma once

// The values that every layer reads: the application's mode and the one renderer. They sit here,
// at the bottom, so that reading them never pulls in the modules that set them.

#include <SDL_render.h>

namespace meteorkeys {

// The application's mode: menu (mainMenu), playing (neither) or game over (gameOver). The two
// flags are never set together. Set by the start-up code and the key handlers.
inline bool applicationRunning = false;
inline bool mainMenu = false;
inline bool gameOver = false;
// The one renderer, owned by the start-up code; every drawing and texture-creating call goes
// through it.
inline SDL_Renderer* applicationRenderer = nullptr;
// The flags as they are before start-up; the renderer belongs to whoever published it.
inline void resetApplicationState() {
    applicationRunning = false;
    mainMenu = false;
    gameOver = false;
}

}  // namespace meteorkeys
