#pragma once

#include <cstdint>
#include <optional>

#include "common.h"
#include "game.h"
#include "player.h"
#include "text.h"

namespace meteorkeys {

constexpr const char* fontPath = "resources/font/Share-TechMono.ttf";
constexpr int asteroidFontSize = 20;
constexpr int currentWordFontSize = 32;
constexpr int hudFontSize = 32;
constexpr int levelFontSize = 92;
constexpr float levelTimeToShow = 2500.0f;

// Everything a game needs is made by the first game and reused, with its values reset, by
// every later one.
inline std::int64_t playerScore = 0;
inline float levelTimeLeft = 0.0f;  // how much longer the level announcement shows, ms
inline std::optional<Game> currentGame;
inline std::optional<Player> currentPlayer;
inline FontPtr asteroidFont;
inline FontPtr currentWordFont;
inline std::optional<Text> hudEarth;
inline std::optional<Text> hudScore;
inline std::optional<Text> overlayLevel;
inline std::optional<Text> overlayGameOver;
inline std::optional<Text> overlayScore;

void resetSessionState();

void startGame();
// A font that cannot be opened is fatal.
FontPtr openFont(const char* path, int size);
void handleAsteroidNotDestroyed(std::int64_t damage);
void handleNextLevel(std::int64_t level);

}  // namespace meteorkeys
