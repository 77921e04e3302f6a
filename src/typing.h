#pragma once

// The rules that turn letter, Backspace and Escape keys into play. The typed word itself,
// currentWord, is declared with the HUD, which draws it.

#include <SDL_keycode.h>

#include <memory>

namespace meteorkeys {

struct Asteroid;

// The target. Shared with the wave's list, so it stays valid after the list moves on.
inline std::shared_ptr<Asteroid> currentAsteroid;

// Clears the typed word and the target.
void resetTypingState();

// The letter rule, for key codes a to z: pick a target, extend the word, complete it.
void handleLetter(SDL_Keycode key);
// Takes back one letter; the target stays, even when nothing is left typed.
void handleBackspace();
// Abandons the typed word, or with nothing typed goes back to the menu.
void handleEscape();

}  // namespace meteorkeys
