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

bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// How far the frame's outer edge lies from the text, in pixels.
std::int32_t frameInset() {
    return applicationViewport.Length(asteroidWordPadding) +
           applicationViewport.Length(asteroidWordBorder);
}

// The pixels the text of a label takes: its layout size on the screen, or the rasterised text
// where that came out larger, so the frame always holds the whole word.
SDL_Point textArea(SDL_Texture* text, std::int32_t layoutWidth, std::int32_t layoutHeight) {
    int width = 0;
    int height = 0;
    SDL_QueryTexture(text, nullptr, nullptr, &width, &height);
    return SDL_Point{std::max(applicationViewport.Length(layoutWidth), width),
                     std::max(applicationViewport.Length(layoutHeight), height)};
}

// The frame and the background of a label whose text takes the pixels `text`. Leaves the draw
// colour at the background's.
void fillFrameAndBackground(SDL_Renderer* renderer, const SDL_Rect& text, SDL_Color frameColor) {
    const SDL_Rect background = applicationViewport.Around(text, asteroidWordPadding);
    const SDL_Rect frame = applicationViewport.Around(background, asteroidWordBorder);
    SDL_SetRenderDrawColor(renderer, frameColor.r, frameColor.g, frameColor.b, 255);
    SDL_RenderFillRect(renderer, &frame);
    SDL_SetRenderDrawColor(renderer, asteroidLabelBackground.r, asteroidLabelBackground.g,
                           asteroidLabelBackground.b, asteroidLabelBackground.a);
    SDL_RenderFillRect(renderer, &background);
}

// The text painted at `place` over its background and inside its frame, the way a frame draws
// them, into `target` with the frame's top-left corner at `corner`: drawing a label then takes
// one opaque copy instead of two fills and a blended copy. False when the renderer cannot draw
// into the target.
bool paintLabel(SDL_Renderer* renderer, SDL_Texture* target, SDL_Point corner, SDL_Texture* text,
                const SDL_Rect& place, SDL_Color frameColor) {
    SDL_Texture* const screen = SDL_GetRenderTarget(renderer);
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    if (SDL_SetRenderTarget(renderer, target) != 0) {
        return false;
    }
    SDL_Rect textPixels{corner.x + place.x, corner.y + place.y, place.w, place.h};
    fillFrameAndBackground(renderer, textPixels, frameColor);
    SDL_QueryTexture(text, nullptr, nullptr, &textPixels.w, &textPixels.h);
    const bool painted = SDL_RenderCopy(renderer, text, nullptr, &textPixels) == 0;
    SDL_SetRenderTarget(renderer, screen);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    return painted;
}

// An opaque texture to paint a label of `width` x `height` pixels into, when the atlas has no
// room for it.
TexturePtr labelTexture(SDL_Renderer* renderer, int width, int height) {
    TexturePtr label = createTexture(renderer, SDL_TEXTUREACCESS_TARGET, width, height);
    if (label) {
        SDL_SetTextureBlendMode(label.get(), SDL_BLENDMODE_NONE);
    }
    return label;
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
    const SDL_Color color = targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
    if (!renderText(asteroidFont, word, color, applicationRenderer, wordTexture, wordTextureWidth,
                    wordTextureHeight)) {
        // The old label stays, painted or not, in its old colours; Draw shows it under a frame
        // of the current colour.
        return;
    }
    painted.reset();
    if (!wordTexture) {
        return;
    }
    const std::int32_t inset = frameInset();
    const SDL_Point area = textArea(wordTexture.get(), wordTextureWidth, wordTextureHeight);
    const SDL_Rect text{inset, inset, area.x, area.y};
    const int width = area.x + 2 * inset;
    const int height = area.y + 2 * inset;
    AtlasSlot slot = labelAtlas.Reserve(applicationRenderer, width, height);
    TexturePtr own = slot ? nullptr : labelTexture(applicationRenderer, width, height);
    SDL_Texture* const target = slot ? slot.texture() : own.get();
    const SDL_Point corner = slot ? SDL_Point{slot.area().x, slot.area().y} : SDL_Point{0, 0};
    if (target == nullptr ||
        !paintLabel(applicationRenderer, target, corner, wordTexture.get(), text, color)) {
        return;  // the bare text, framed by fills when drawn
    }
    if (slot) {
        wordTexture.Hold(std::move(slot), applicationViewport);
    } else {
        wordTexture.Hold(std::move(own), applicationViewport);
    }
    painted = PaintedLabel{color, text};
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
    // Drawing happens on one thread; the batch only keeps its vertices' memory.
    static SpriteBatch batch;
    Draw(renderer, batch);
    batch.Flush(renderer);
}

void Asteroid::Draw(SDL_Renderer* renderer, SpriteBatch& batch) {
    const auto size = static_cast<float>(asteroidImageSize);
    if (x < -size || x > static_cast<float>(ScreenWidth) || y < -size ||
        y > static_cast<float>(ScreenHeight)) {
        return;
    }
    rectangle = SDL_Rect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                         asteroidImageSize, asteroidImageSize};
    applicationViewport.QueueImage(batch, asteroidTexture, rectangle);
    if (wordTexture.DueFor(applicationViewport)) {
        updateWordTexture();
    }
    if (!wordTexture) {
        return;
    }
    const std::int32_t textX = rectangle.x + rectangle.w + asteroidWordMargin;
    const std::int32_t textY = rectangle.y + rectangle.h / 2 - wordTextureHeight / 2;
    const SDL_Point textCorner = applicationViewport.ToScreen(SDL_Point{textX, textY});

    // The frame takes its colour from `targeted`, so after a failed re-render it already shows
    // the new state while the text keeps the old colour.
    const SDL_Color color = targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
    if (painted && sameColor(color, painted->frameColor)) {
        wordTexture.Queue(
            batch, SDL_Point{textCorner.x - painted->text.x, textCorner.y - painted->text.y});
        // As the fills leave it, whichever way the label is drawn.
        SDL_SetRenderDrawColor(renderer, asteroidLabelBackground.r, asteroidLabelBackground.g,
                               asteroidLabelBackground.b, asteroidLabelBackground.a);
        return;
    }
    // Framed by fills, over the rock and whatever else came before.
    batch.Flush(renderer);
    if (!painted) {
        const SDL_Point area = textArea(wordTexture.get(), wordTextureWidth, wordTextureHeight);
        fillFrameAndBackground(renderer, SDL_Rect{textCorner.x, textCorner.y, area.x, area.y},
                               color);
        copyUnscaled(renderer, wordTexture.get(), textCorner);
        return;
    }
    // The frame's colour has changed since the label was painted: the painted text already lies
    // on its background, so it covers that as the blended text would have.
    const SDL_Rect& text = painted->text;
    const SDL_Rect& label = wordTexture.Area();
    const SDL_Rect painting{label.x + text.x, label.y + text.y, text.w, text.h};
    const SDL_Rect onScreen{textCorner.x, textCorner.y, text.w, text.h};
    fillFrameAndBackground(renderer, onScreen, color);
    SDL_RenderCopy(renderer, wordTexture.get(), &painting, &onScreen);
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
    static SpriteBatch batch;
    for (const std::shared_ptr<Asteroid>& asteroid : asteroids) {
        if (asteroid->IsAlive()) {
            asteroid->Draw(renderer, batch);
        } else if (asteroid->explosion) {
            asteroid->explosion->Draw(renderer, batch);
        }
    }
    batch.Flush(renderer);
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
