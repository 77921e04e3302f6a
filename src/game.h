#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "common.h"
#include "particles.h"
#include "text.h"

namespace meteorkeys {

// ---- Words ----

// Roughly shortest to longest; higher levels leave out the short end of the list.
std::vector<std::string> createWordList();
extern const std::vector<std::string> wordList;

// One draw per call. The lowest index that can come out is level - 1, capped at 20.
std::string randomWord(std::int64_t level);

// ---- Asteroid ----

// The font of every asteroid's label. Opened by the first game start, before any asteroid exists.
inline Font asteroidFont;

constexpr SDL_Color asteroidRegularWordColor{220, 50, 47, 255};
constexpr SDL_Color asteroidTargetedWordColor{133, 153, 0, 255};
constexpr std::int32_t asteroidWordMargin = 10;
constexpr std::int32_t asteroidWordPadding = 1;
constexpr std::int32_t asteroidWordBorder = 1;
constexpr std::int64_t asteroidMinDamage = 5;
constexpr std::int64_t asteroidMaxDamage = 10;

// A falling rock with a word. Held jointly by the wave's list and the typed target, and released
// when the last of them lets go.
struct Asteroid {
    SDL_Rect rectangle{};
    bool alive = true;
    bool targeted = false;
    float x = 0.0f;
    float y = 0.0f;
    float velocity = 0.0f;
    std::string word;
    // The label, rendered in the colour of `targeted` and framed in it; sizes are the text's in
    // the layout.
    Raster wordTexture;
    std::int32_t wordTextureWidth = 0;
    std::int32_t wordTextureHeight = 0;
    std::optional<ExplosionParticleEffect> explosion;

    const std::string& Word() const { return word; }
    std::int64_t Damage() const;
    void Destroy();
    void updateWordTexture();
    void Target();
    void Untarget();
    bool IsAlive() const { return alive; }
    void Update(float deltaTime);
    void Draw(SDL_Renderer* renderer);
};

std::shared_ptr<Asteroid> NewAsteroid(float x, float y, float velocity, std::int64_t level);

// ---- Wave controller ----

using AsteroidNotDestroyed = std::function<void(std::int64_t damage)>;
using NextLevel = std::function<void(std::int64_t level)>;

constexpr std::int64_t startNumberOfAsteroids = 5;
constexpr std::int64_t asteroidsToSpawnIncrement = 1;
constexpr float startDelayBetweenAsteroids = 2000.0f;
constexpr float delayBetweenAsteroidsIncrement = -100.0f;
constexpr float minDelayBetweenAsteroids = 1000.0f;
constexpr float startAsteroidVelocity = 0.1f;
constexpr float asteroidVelocityIncrement = 0.01f;
constexpr float startAsteroidY = -64.0f;  // the image lies just above the top edge
constexpr const char* asteroidTexturePath = "Resources/asteroid.png";

// The image every asteroid draws, shared by all of them. NewGame fills it.
extern Image asteroidTexture;

struct Game {
    std::vector<std::shared_ptr<Asteroid>> asteroids;
    std::int64_t level = 0;
    std::int64_t numberOfAsteroidsToSpawn = 0;
    std::int64_t asteroidsLeftToSpawn = 0;
    float delayBetweenAsteroids = 0.0f;
    float timeUntilNextAsteroidSpawn = 0.0f;
    float asteroidVelocity = 0.0f;
    AsteroidNotDestroyed asteroidNotDestroyed;
    NextLevel nextLevel;

    void Start(AsteroidNotDestroyed onAsteroidNotDestroyed, NextLevel onNextLevel);
    void Update(float deltaTime);
    // The live asteroids and the bursts of destroyed ones, in list order.
    void Draw(SDL_Renderer* renderer);
    // The first live asteroid, in spawn order, whose word starts with firstCharacter.
    std::shared_ptr<Asteroid> GetMatchingAsteroid(std::string_view firstCharacter) const;

    void spawnNextAsteroid();
    void goToNextLevel();
};

// Loads the asteroid image into asteroidTexture, which every asteroid draws (fatal when it cannot
// be loaded), and returns an idle controller that does nothing until Start.
Game NewGame();

}  // namespace meteorkeys
