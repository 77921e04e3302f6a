#pragma once

// A game in play, for the tests that replace the renderer under one (the unit tests on SDL's
// software renderer and tests/gl on the accelerated one): "New Game" chosen, four rocks on their
// way down, the second picked by its first letter, the third bursting, the exhaust running.

#include "game.h"
#include "menu.h"
#include "player.h"
#include "session.h"
#include "state.h"
#include "typing.h"

namespace meteorkeys::testing {

inline void playAGame() {
    createMainMenu();
    mainMenu = true;
    applicationRunning = true;
    activateMenuItem();
    for (int i = 0; i < 4; ++i) {
        currentGame->spawnNextAsteroid();
        currentGame->asteroids.back()->y = 100.0f + 150.0f * static_cast<float>(i);
    }
    handleLetter(static_cast<SDL_Keycode>(currentGame->asteroids[1]->Word()[0]));
    currentGame->asteroids[2]->Destroy();
    currentGame->asteroids[2]->explosion->Update(50.0f);
    currentPlayer->Update(20.0f);
}

}  // namespace meteorkeys::testing
