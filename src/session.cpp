#include "session.h"

#include <SDL_image.h>

#include <string>

#include "fatal.h"
#include "hud.h"
#include "state.h"
#include "text.h"

namespace meteorkeys {

void resetSessionState() {
    playerScore = 0;
    levelTimeLeft = 0.0f;
    currentGame.reset();
    currentPlayer.reset();
    asteroidFont.reset();
    currentWordFont.reset();
    hudEarth.reset();
    hudScore.reset();
    overlayLevel.reset();
    overlayGameOver.reset();
    overlayScore.reset();
}

namespace {

// A label of the game view: made on first use, rendered anew on every call.
Text& ensureLabel(std::optional<Text>& label, int fontSize) {
    if (!label) {
        label = NewText(fontPath, fontSize);
    }
    return *label;
}

}  // namespace

void startGame() {
    if (!asteroidFont) {
        asteroidFont = openFont(fontPath, asteroidFontSize);
    }
    if (!currentWordFont) {
        currentWordFont = openFont(fontPath, currentWordFontSize);
    }
    // The typed word and its target carry over from the last game; only the box is redrawn.
    updateCurrentWordTexture();
    ensureLabel(hudEarth, hudFontSize).Update("Earth: 100%", applicationRenderer);
    ensureLabel(hudScore, hudFontSize).Update("Score: 0", applicationRenderer);
    ensureLabel(overlayLevel, levelFontSize);
    handleNextLevel(1);
    ensureLabel(overlayGameOver, levelFontSize).Update("GAME OVER", applicationRenderer);
    // The final score is rendered when the game ends.
    ensureLabel(overlayScore, levelFontSize);
    if (!currentPlayer) {
        currentPlayer = NewPlayer(applicationRenderer);
        // No game can run without the ship: its image is as required as the other assets.
        if (!currentPlayer) {
            failOnMissingAsset("cannot load the ship image", playerTexturePath, IMG_GetError());
        }
    }
    currentPlayer->Reset();
    if (!currentGame) {
        currentGame = NewGame();
    }
    currentGame->Start(handleAsteroidNotDestroyed, handleNextLevel);
    gameOver = false;
    playerScore = 0;
}

void handleAsteroidNotDestroyed(std::int64_t damage) {
    currentPlayer->TakeDamage(damage);
    hudEarth->Update("Earth: " + std::to_string(currentPlayer->CurrentHealth()) + "%",
                     applicationRenderer);
    if (currentPlayer->CurrentHealth() == 0) {
        gameOver = true;
        levelTimeLeft = 0.0f;
        overlayScore->Update("Your score: " + std::to_string(playerScore), applicationRenderer);
    }
}

void handleNextLevel(std::int64_t level) {
    overlayLevel->Update("Level " + std::to_string(level), applicationRenderer);
    levelTimeLeft = levelTimeToShow;
}

}  // namespace meteorkeys
