#pragma once

#include <cstdint>
#include <optional>

#include "text.h"

namespace meteorkeys {

constexpr int menuLogoFontSize = 128;
constexpr int menuItemFontSize = 42;

// 0 is "New Game", 1 is "Quit". Never reset: after a game the menu shows what was chosen.
inline std::int64_t menuItemSelected = 0;
inline std::optional<Text> menuLogo;
inline std::optional<Text> menuItemStart;
inline std::optional<Text> menuItemQuit;

void resetMenuState();

// Creates the labels on first use and renders both items for the current selection.
void createMainMenu();
void drawMainMenu();

// Up and Down: with two items both select the other one.
void toggleMenuSelection();
// Return: start a game or quit, by the selection.
void activateMenuItem();

}  // namespace meteorkeys
