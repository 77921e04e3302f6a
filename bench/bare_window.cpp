// The cheapest program that does what the game must do before its first frame: start SDL,
// SDL_image and SDL_ttf and open the desktop full-screen window with its accelerated renderer
// through the game's own start-up code, then present cleared frames until asked to quit.

#include <SDL.h>

#include <cstdio>

#include "app.h"
#include "fatal.h"

int main() {
    try {
        meteorkeys::Display display;
        SDL_Renderer* renderer = display.renderer();
        bool running = true;
        while (running) {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
                    running = false;
                }
            }
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
    } catch (const meteorkeys::FatalError& error) {
        std::fprintf(stderr, "bare_window: %s\n", error.what());
        return 1;
    }
    return 0;
}
