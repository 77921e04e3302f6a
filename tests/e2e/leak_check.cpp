// Built with the sanitizers and run by leak_check.sh: the game's start-up on a real display (SDL,
// its window and its accelerated renderer on Mesa), a frame of the menu, and the way out, with one
// label never let go of on the way. LeakSanitizer with the project's suppressions must report that
// label and nothing else: the suppressions hide what the graphics driver keeps, never what the
// game loses.

#include <SDL.h>

#include <iostream>

#include "app.h"
#include "fatal.h"
#include "menu.h"
#include "session.h"
#include "state.h"
#include "text.h"

namespace {

// The leak, in a frame of its own that the report must name.
[[gnu::noinline]] void loseALabel() {
    auto* label = new meteorkeys::Text(meteorkeys::NewText(meteorkeys::fontPath, 20));
    label->Update("lost", meteorkeys::applicationRenderer);
}

}  // namespace

int main() {
    using namespace meteorkeys;
    try {
        Display display;
        applicationRenderer = display.renderer();
        fitToScreen();
        Application application = NewApplication();
        createMainMenu();
        mainMenu = true;
        application.Frame(SDL_GetTicks());
        loseALabel();
        resetAllState();
        applicationRenderer = nullptr;
    } catch (const FatalError& error) {
        std::cerr << "leak_check: " << error.what() << '\n';
        return 2;
    }
    return 0;
}
