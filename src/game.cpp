#include "game.h"

#include <SDL_image.h>

#include <algorithm>

#include "fatal.h"
#include "random.h"
#include "state.h"

namespace meteorkeys {

// ---- Words ----

std::vector<std::string> createWordList() {
    // Ten words a row, so that a word's index reads off its row and column.
    // clang-format off
    return {
        "car", "eat", "fat", "gun", "hug", "net", "put", "war", "five", "four",
        "nine", "bear", "food", "last", "fast", "port", "door", "seven", "eight", "right",
        "smite", "queue", "smart", "smear", "dance", "blast", "eleven", "twelve", "tought", "bought",
        "trench", "cought", "faster", "answer", "slower", "monster", "bouncer", "assault", "message", "corrupt",
        "acquire", "explodes", "contains", "tailoring", "sacrifice", "feedback", "purchase", "financial", "difficult", "department",
        "exchange", "exhibiting", "dedication", "complicated",
    };
    // clang-format on
}

// Filled before main runs and never changed afterwards.
const std::vector<std::string> wordList = createWordList();

std::string randomWord(std::int64_t level) {
    const std::int64_t offset = std::min<std::int64_t>(level - 1, 20);
    const auto count = static_cast<std::int64_t>(wordList.size());
    const std::int64_t index = offset + random(count - offset);
    return wordList[static_cast<std::size_t>(index)];
}

// ---- Asteroid ----

namespace {
constexpr std::int32_t asteroidImageSize = 64;
constexpr SDL_Color asteroidLabelBackground{0, 43, 54, 255};

// The frame a label stands in: the colour of `targeted`, whatever colour its text came out in.
LabelFrame labelFrame(bool targeted) {
    return LabelFrame{targeted ? asteroidTargetedWordColor : asteroidRegularWordColor,
                      asteroidLabelBackground, asteroidWordPadding, asteroidWordBorder};
}
}  // namespace

std::shared_ptr<Asteroid> NewAsteroid(float x, float y, float velocity, std::int64_t level) {
    auto asteroid = std::make_shared<Asteroid>();
    asteroid->x = x;
    asteroid->y = y;
    asteroid->velocity = velocity;
    asteroid->word = randomWord(level);
    asteroid->updateWordTexture();
    return asteroid;
}

std::int64_t Asteroid::Damage() const {
    return asteroidMinDamage + random(asteroidMaxDamage - asteroidMinDamage);
}

void Asteroid::Destroy() {
    alive = false;
    explosion = NewExplosionParticleEffect(x, y);
}

void Asteroid::updateWordTexture() {
    // A render that fails leaves the old label in its old colour; Draw frames it in the current.
    const SDL_Color color = targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
    renderText(asteroidFont, word, color, applicationRenderer, wordTexture, wordTextureWidth,
               wordTextureHeight);
}

void Asteroid::Target() {
    targeted = true;
    updateWordTexture();
}

void Asteroid::Untarget() {
    targeted = false;
    updateWordTexture();
}

void Asteroid::Update(float deltaTime) {
    if (!alive) {
        return;
    }
    y = velocity * deltaTime + y;
    // Only a position past the bottom row ends it; exactly 1080 is still on its way.
    if (y > static_cast<float>(ScreenHeight)) {
        alive = false;
    }
}

void Asteroid::Draw(SDL_Renderer* renderer) {
    const auto size = static_cast<float>(asteroidImageSize);
    if (x < -size || x > static_cast<float>(ScreenWidth) || y < -size ||
        y > static_cast<float>(ScreenHeight)) {
        return;
    }
    rectangle = SDL_Rect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                         asteroidImageSize, asteroidImageSize};
    const Canvas canvas(renderer);
    canvas.Image(asteroidTexture, rectangle);
    // Right of the image, centred on its height. The frame takes its colour from `targeted`, so
    // after a failed re-render it already shows the new state while the text keeps the old.
    const SDL_Point text{rectangle.x + rectangle.w + asteroidWordMargin,
                         rectangle.y + rectangle.h / 2 - wordTextureHeight / 2};
    canvas.Label(wordTexture, text, SDL_Point{wordTextureWidth, wordTextureHeight},
                 labelFrame(targeted));
}

// ---- Wave controller ----

Image asteroidTexture;

Game NewGame() {
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    if (!asteroidTexture) {
        failOnMissingAsset("cannot load the asteroid image", asteroidTexturePath, IMG_GetError());
    }
    return Game{};
}

void Game::Start(AsteroidNotDestroyed onAsteroidNotDestroyed, NextLevel onNextLevel) {
    level = 1;
    numberOfAsteroidsToSpawn = startNumberOfAsteroids;
    asteroidsLeftToSpawn = numberOfAsteroidsToSpawn;
    delayBetweenAsteroids = startDelayBetweenAsteroids;
    timeUntilNextAsteroidSpawn = delayBetweenAsteroids;
    asteroidVelocity = startAsteroidVelocity;
    asteroidNotDestroyed = std::move(onAsteroidNotDestroyed);
    nextLevel = std::move(onNextLevel);
    // A target from the old list stays alive through its own shared handle.
    asteroids.clear();
}

void Game::Update(float deltaTime) {
    if (asteroidsLeftToSpawn > 0) {
        timeUntilNextAsteroidSpawn -= deltaTime;
        // At most one spawn per update; the overshoot is carried so that uneven frames keep an
        // average spacing of one delay, and a long frame leaves the countdown due again.
        if (timeUntilNextAsteroidSpawn <= 0.0f) {
            spawnNextAsteroid();
            timeUntilNextAsteroidSpawn = delayBetweenAsteroids + timeUntilNextAsteroidSpawn;
        }
    }

    bool allAsteroidsDead = true;
    for (const std::shared_ptr<Asteroid>& asteroid : asteroids) {
        if (asteroid->IsAlive()) {
            asteroid->Update(deltaTime);
            if (asteroid->IsAlive()) {
                allAsteroidsDead = false;
            } else if (asteroidNotDestroyed) {
                asteroidNotDestroyed(asteroid->Damage());
            }
        } else if (asteroid->explosion) {
            asteroid->explosion->Update(deltaTime);
        }
    }

    if (allAsteroidsDead && asteroidsLeftToSpawn <= 0) {
        goToNextLevel();
    }
}

void Game::Draw(SDL_Renderer* renderer) {
    for (const std::shared_ptr<Asteroid>& asteroid : asteroids) {
        if (asteroid->IsAlive()) {
            asteroid->Draw(renderer);
        } else if (asteroid->explosion) {
            asteroid->explosion->Draw(renderer);
        }
    }
}

std::shared_ptr<Asteroid> Game::GetMatchingAsteroid(std::string_view firstCharacter) const {
    for (const std::shared_ptr<Asteroid>& asteroid : asteroids) {
        if (asteroid->IsAlive() &&
            std::string_view(asteroid->Word()).substr(0, 1) == firstCharacter) {
            return asteroid;
        }
    }
    return nullptr;
}

void Game::spawnNextAsteroid() {
    const auto x = static_cast<float>(random(ScreenWidth - 512) + 64);
    asteroids.push_back(NewAsteroid(x, startAsteroidY, asteroidVelocity, level));
    asteroidsLeftToSpawn -= 1;
}

void Game::goToNextLevel() {
    // The cleared wave leaves the screen at once, bursts still running included.
    asteroids.clear();
    level += 1;
    numberOfAsteroidsToSpawn += asteroidsToSpawnIncrement;
    asteroidsLeftToSpawn = numberOfAsteroidsToSpawn;
    delayBetweenAsteroids += delayBetweenAsteroidsIncrement;
    if (delayBetweenAsteroids < minDelayBetweenAsteroids) {
        delayBetweenAsteroids = minDelayBetweenAsteroids;
    }
    timeUntilNextAsteroidSpawn = delayBetweenAsteroids;
    asteroidVelocity += asteroidVelocityIncrement;
    if (nextLevel) {
        nextLevel(level);
    }
}

}  // namespace meteorkeys
