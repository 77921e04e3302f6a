/*
 * Draws the overlays of a game from shared labels, flags and a timer that are set elsewhere. A
 * label that does not exist yet draws nothing and measures zero, so no draw function depends on
 * it. The typed word is kept apart as a raster: drawCurrentWord only shows what
 * updateCurrentWordTexture last rendered, so the latter must run after a change to currentWord.
 */
#include "hud.h"

#include "canvas.h"
#include "state.h"

namespace meteorkeys {

namespace {
constexpr SDL_Color currentWordTextColor{238, 232, 213, 255};
constexpr SDL_Color currentWordFrameColor{38, 139, 210, 255};
constexpr SDL_Color currentWordBackgroundColor{0, 43, 54, 255};

void drawIfPresent(std::optional<Text>& label, std::int32_t x, std::int32_t y) {
    if (label) {
        label->Draw(applicationRenderer, x, y);
    }
}

std::int32_t widthOf(const std::optional<Text>& label) { return label ? label->Width() : 0; }
std::int32_t heightOf(const std::optional<Text>& label) { return label ? label->Height() : 0; }
}  // namespace

void resetHudState() {
    currentWordTexture = Raster{};
    currentWordTextureWidth = 0;
    currentWordTextureHeight = 0;
}

void drawLevel(float deltaTime) {
    if (levelTimeLeft <= 0.0f) {
        return;
    }
    drawIfPresent(overlayLevel, ScreenWidth / 2 - widthOf(overlayLevel) / 2,
                  ScreenHeight / 3 - heightOf(overlayLevel) / 2);
    // Not clamped: the frame in which the time runs out still shows the overlay.
    levelTimeLeft -= deltaTime;
}

void drawGameOver() {
    if (!gameOver) {
        return;
    }
    const std::int32_t top = ScreenHeight / 3 - heightOf(overlayGameOver) / 2;
    drawIfPresent(overlayGameOver, ScreenWidth / 2 - widthOf(overlayGameOver) / 2, top);
    // The gap between the overlays is 64 only when both are equally high: with heights 100 and 40
    // it is 64 + 50 - 20 = 94.
    drawIfPresent(overlayScore, ScreenWidth / 2 - widthOf(overlayScore) / 2,
                  ScreenHeight / 3 - heightOf(overlayScore) / 2 + heightOf(overlayGameOver) + 64);
}

void drawHUD() {
    // Earth's line stands directly on the score's; without a score it drops to the bottom margin.
    const std::int32_t scoreHeight = heightOf(hudScore);
    drawIfPresent(hudEarth, ScreenWidth - widthOf(hudEarth) - hudMarginRight,
                  ScreenHeight - heightOf(hudEarth) - hudMarginBottom - scoreHeight);
    drawIfPresent(hudScore, ScreenWidth - widthOf(hudScore) - hudMarginRight,
                  ScreenHeight - scoreHeight - hudMarginBottom);
}

void updateCurrentWordTexture() {
    // With nothing typed the text is still "_", never empty.
    updateFontTexture(currentWord + "_", currentWordFont, currentWordTexture,
                      currentWordTextureWidth, currentWordTextureHeight, currentWordTextColor);
}

void drawCurrentWord() {
    // The box is 360 by 47, its bottom edge 11 above the screen's: the margin of 16 less the
    // padding of 5.
    const SDL_Rect background{
        ScreenWidth / 2 - currentWordWidth / 2 - currentWordPadding,
        ScreenHeight - currentWordHeight - currentWordPadding - currentWordMargin,
        currentWordWidth + 2 * currentWordPadding, currentWordHeight + 2 * currentWordPadding};
    const Canvas canvas(applicationRenderer);
    canvas.Box(background, currentWordBorder, currentWordFrameColor, currentWordBackgroundColor);
    // Unscaled and unclipped: a long word runs past the right edge of the box.
    canvas.Text(currentWordTexture,
                SDL_Point{background.x + currentWordPadding, background.y + currentWordPadding});
}

}  // namespace meteorkeys
