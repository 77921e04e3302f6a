#pragma once

#include <memory>
#include <string>

#include "common.h"
#include "game.h"

namespace meteorkeys {

// The letters typed so far against the target (only a to z), and the target itself. The target
// is shared with the wave's list, so it stays valid after the list moves on.
inline std::string currentWord;
inline std::shared_ptr<Asteroid> currentAsteroid;

void resetTypingState();

// The letter rule, for key codes a to z: pick a target, extend the word, complete it.
void handleLetter(SDL_Keycode key);
// Takes back one letter; the target stays, even when nothing is left typed.
void handleBackspace();
// Abandons the typed word, or with nothing typed goes back to the menu.
void handleEscape();

}  // namespace meteorkeys
