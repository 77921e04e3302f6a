#include "typing.h"

#include <cstdio>
#include <string>

#include "game.h"
#include "hud.h"
#include "session.h"
#include "state.h"

namespace meteorkeys {

void resetTypingState() {
    currentWord.clear();
    currentAsteroid.reset();
}

namespace {

// Written out at once so that a reader on a pipe sees every change as it happens. Once the
// reader has gone, both calls fail and the game plays on without its log.
void logCurrentWord() {
    std::printf("current word: %s\n", currentWord.c_str());
    std::fflush(stdout);
}

void completeWord() {
    const auto wordLength = static_cast<std::int64_t>(currentAsteroid->Word().size());
    currentAsteroid->Destroy();
    playerScore = playerScore + wordLength * currentGame->level * 10;
    if (hudScore) {
        hudScore->Update("Score: " + std::to_string(playerScore), applicationRenderer);
    }
    // Destroyed, not untargeted; and the clearing is not logged, so the last line shows the
    // completed word.
    currentAsteroid.reset();
    currentWord.clear();
    updateCurrentWordTexture();
}

}  // namespace

void handleLetter(SDL_Keycode key) {
    if (!currentGame) {
        return;
    }
    const char letter = static_cast<char>(key);

    if (currentWord.empty()) {
        std::shared_ptr<Asteroid> match = currentGame->GetMatchingAsteroid(std::string(1, letter));
        if (!match) {
            return;
        }
        // A stale target left by Backspace is replaced without being untargeted, so it keeps
        // its targeted colour.
        currentAsteroid = std::move(match);
        currentAsteroid->Target();
        currentWord.push_back(letter);
        logCurrentWord();
        updateCurrentWordTexture();
        return;
    }

    // Whether the target is still alive is not asked: a target that fell can still be typed
    // to the end for points. Its word is read through a share of the target, because completing
    // the word lets go of the target, which may be the asteroid's last holder.
    const std::shared_ptr<Asteroid> target = currentAsteroid;
    const std::string& word = target->Word();
    const std::size_t typed = currentWord.size();
    if (typed >= word.size() || word[typed] != letter) {
        return;
    }
    currentWord.push_back(letter);
    logCurrentWord();
    updateCurrentWordTexture();
    if (currentWord.size() == word.size()) {
        completeWord();
    }
}

void handleBackspace() {
    if (currentWord.empty()) {
        return;
    }
    currentWord.pop_back();
    logCurrentWord();
    updateCurrentWordTexture();
}

void handleEscape() {
    if (currentWord.empty()) {
        mainMenu = true;
        gameOver = false;
        return;
    }
    currentWord.clear();
    if (currentAsteroid) {
        currentAsteroid->Untarget();
        currentAsteroid.reset();
    }
    logCurrentWord();
    updateCurrentWordTexture();
}

}  // namespace meteorkeys
