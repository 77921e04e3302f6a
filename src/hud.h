#pragma once

// What a game shows over the ship and the asteroids: the level announcement, the game-over
// overlay, Earth's health and the score, and the box with the typed word. The labels and values
// drawn here are declared here, below the game start and the typing rules that set them.

#include <cstdint>
#include <optional>
#include <string>

#include "common.h"
#include "text.h"

namespace meteorkeys {

constexpr std::int32_t hudMarginRight = 16;
constexpr std::int32_t hudMarginBottom = 8;
constexpr std::int32_t currentWordWidth = 350;
constexpr std::int32_t currentWordHeight = 37;
constexpr std::int32_t currentWordPadding = 5;
constexpr std::int32_t currentWordMargin = 16;
constexpr std::int32_t currentWordBorder = 1;

// Made by the first game start and given their texts by it and by the typing rules.
inline std::optional<Text> hudEarth;
inline std::optional<Text> hudScore;
inline std::optional<Text> overlayLevel;
inline std::optional<Text> overlayGameOver;
inline std::optional<Text> overlayScore;
inline Font currentWordFont;
// How much longer the level announcement shows, ms; set by the game start and level changes.
inline float levelTimeLeft = 0.0f;

// The letters typed so far against the target (only a to z); the typing rules own it.
inline std::string currentWord;

// The typed word with its underscore cursor, as last rendered: drawn for a screen of another
// scale than its raster's, it is rendered again.
inline Raster currentWordTexture;
inline std::int32_t currentWordTextureWidth = 0;
inline std::int32_t currentWordTextureHeight = 0;

void resetHudState();

// Shows the level announcement while time is left and counts that time down.
void drawLevel(float deltaTime);
void drawGameOver();
void drawHUD();
void updateCurrentWordTexture();
void drawCurrentWord();

}  // namespace meteorkeys
