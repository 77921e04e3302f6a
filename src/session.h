#pragma once

// The start of a game, and what happens when an asteroid escapes or a wave is cleared.

#include <cstdint>
#include <optional>

#include "game.h"
#include "player.h"

namespace meteorkeys {

constexpr const char* fontPath = "resources/font/Share-TechMono.ttf";
constexpr int asteroidFontSize = 20;
constexpr int currentWordFontSize = 32;
constexpr int hudFontSize = 32;
constexpr int levelFontSize = 92;
constexpr float levelTimeToShow = 2500.0f;

// Everything a game needs is made by the first game and reused, with its values reset, by every
// later one. The fonts and labels it makes are declared beside their readers: asteroidFont with
// the asteroids, the HUD's labels, font and level timer with the HUD.
inline std::int64_t playerScore = 0;
inline std::optional<Game> currentGame;
inline std::optional<Player> currentPlayer;

// Puts back everything the game start makes or sets, the fonts and labels included.
void resetSessionState();

void startGame();
void handleAsteroidNotDestroyed(std::int64_t damage);
void handleNextLevel(std::int64_t level);

}  // namespace meteorkeys
