#pragma once

#include <cstdint>

#include "common.h"

namespace meteorkeys {

constexpr std::int32_t hudMarginRight = 16;
constexpr std::int32_t hudMarginBottom = 8;
constexpr std::int32_t currentWordWidth = 350;
constexpr std::int32_t currentWordHeight = 37;
constexpr std::int32_t currentWordPadding = 5;
constexpr std::int32_t currentWordMargin = 16;
constexpr std::int32_t currentWordBorder = 1;

// The typed word with its underscore cursor, as last rendered.
inline TexturePtr currentWordTexture;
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
