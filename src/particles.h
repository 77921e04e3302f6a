#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common.h"
#include "sprites.h"

namespace meteorkeys {

// One coloured square with a lifetime, a start point and a constant velocity.
struct Particle {
    SDL_Rect rectangle{};
    bool alive = false;
    float aliveTime = 0.0f;
    float timeLeft = 0.0f;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    float originX = 0.0f;
    float originY = 0.0f;
    float currentX = 0.0f;
    float currentY = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;

    bool IsAlive() const { return alive; }
    void Reset();
    void Update(float deltaTime);
    // Draws even a dead particle: each effect decides which of its particles to show.
    void Draw(SDL_Renderer* renderer);
};

constexpr std::int64_t jetBeamParticleEffectYellowParticles = 20;
constexpr std::int64_t jetBeamParticleEffectOrangeParticles = 40;
constexpr std::int64_t jetBeamParticleEffectWidth = 10;
constexpr std::int64_t jetBeamParticleEffectHeight = 16;
constexpr std::int32_t jetBeamParticleEffectParticleWidth = 8;
constexpr std::int32_t jetBeamParticleEffectParticleHeight = 8;
constexpr float jetBeamParticleEffectParticleVelocityX = 0.0f;
constexpr float jetBeamParticleEffectParticleVelocityY = 0.2f;
constexpr float jetBeamParticleEffectYellowParticleMinAliveTime = 50.0f;
constexpr float jetBeamParticleEffectYellowParticleMaxAliveTime = 100.0f;
constexpr float jetBeamParticleEffectOrangeParticleMinAliveTime = 100.0f;
constexpr float jetBeamParticleEffectOrangeParticleMaxAliveTime = 150.0f;
constexpr std::uint8_t jetBeamParticleEffectYellowParticleRed = 255;
constexpr std::uint8_t jetBeamParticleEffectYellowParticleGreen = 255;
constexpr std::uint8_t jetBeamParticleEffectYellowParticleBlue = 115;
constexpr std::uint8_t jetBeamParticleEffectOrangeParticleRed = 255;
constexpr std::uint8_t jetBeamParticleEffectOrangeParticleGreen = 160;
constexpr std::uint8_t jetBeamParticleEffectOrangeParticleBlue = 40;

// The ship's exhaust: squares that fall from a small emission area and restart at their own
// start point. Every random choice is made at construction; afterwards it runs as fixed loops.
struct JetBeamParticleEffect {
    float originX = 0.0f;
    float originY = 0.0f;
    std::vector<Particle> yellowParticles;
    std::vector<Particle> orangeParticles;

    void Update(float deltaTime);
    void Draw(SDL_Renderer* renderer);
};

JetBeamParticleEffect NewJetBeamParticleEffect(float x, float y);

constexpr std::int64_t explosionParticleEffectWhiteParticles = 500;
constexpr std::int64_t explosionParticleEffectYellowParticles = 1000;
constexpr std::int64_t explosionParticleEffectOrangeParticles = 2000;
constexpr std::int32_t explosionParticleEffectParticleWidth = 8;
constexpr std::int32_t explosionParticleEffectParticleHeight = 8;
constexpr float explosionParticleEffectWhiteParticleAliveTime = 250.0f;
constexpr float explosionParticleEffectYellowParticleAliveTime = 250.0f;
constexpr float explosionParticleEffectOrangeParticleAliveTime = 250.0f;
constexpr std::uint8_t explosionParticleEffectWhiteParticleRed = 255;
constexpr std::uint8_t explosionParticleEffectWhiteParticleGreen = 255;
constexpr std::uint8_t explosionParticleEffectWhiteParticleBlue = 255;
constexpr std::uint8_t explosionParticleEffectYellowParticleRed = 255;
constexpr std::uint8_t explosionParticleEffectYellowParticleGreen = 255;
constexpr std::uint8_t explosionParticleEffectYellowParticleBlue = 155;
constexpr std::uint8_t explosionParticleEffectOrangeParticleRed = 255;
constexpr std::uint8_t explosionParticleEffectOrangeParticleGreen = 160;
constexpr std::uint8_t explosionParticleEffectOrangeParticleBlue = 40;
// Speeds in hundredths of a pixel per millisecond; each maximum is exclusive.
constexpr std::int64_t explosionParticleEffectWhiteParticleMinVelocity = -8;
constexpr std::int64_t explosionParticleEffectWhiteParticleMaxVelocity = 8;
constexpr std::int64_t explosionParticleEffectYellowParticleMinVelocity = -12;
constexpr std::int64_t explosionParticleEffectYellowParticleMaxVelocity = 12;
constexpr std::int64_t explosionParticleEffectOrangeParticleMinVelocity = -16;
constexpr std::int64_t explosionParticleEffectOrangeParticleMaxVelocity = 16;

// A live burst's picture in screen pixels, in a texture of its own, so that thousands of squares
// reach the screen in one copy. It is made for the renderer and the scale the burst is drawn with,
// and made again when drawn for another; like every texture of the game it is let go before its
// renderer is destroyed. It remembers what it was painted from, so a frame in which no square
// moved paints and uploads nothing. One owner, so move-only: the burst that owns it takes it along
// when it moves, and nothing can be copied that would have to make a texture of its own.
class BurstCanvas {
public:
    BurstCanvas() = default;
    BurstCanvas(const BurstCanvas&) = delete;
    BurstCanvas& operator=(const BurstCanvas&) = delete;
    BurstCanvas(BurstCanvas&&) noexcept = default;
    BurstCanvas& operator=(BurstCanvas&&) noexcept = default;
    ~BurstCanvas() = default;

    // Adds the picture of the live squares of three single-coloured lists, each over the ones
    // before it, to `batch`, to be drawn in its place among what the batch holds, and moves
    // every live square's rectangle to where it is drawn, as Particle::Draw does. False when no
    // texture could be made for `renderer`, and nothing was added.
    bool Draw(SDL_Renderer* renderer, const std::array<std::vector<Particle>*, 3>& lists,
              SpriteBatch& batch);

private:
    // The texture for `renderer` at the current scale, at least `width` x `height` pixels;
    // null when it cannot be made.
    SDL_Texture* textureFor(SDL_Renderer* renderer, std::int32_t width, std::int32_t height);

    // What the texture shows and what it was painted from: the same squares in the same colours
    // under the same viewport make the same picture in the same place. The scale is the
    // texture's own.
    struct Painted {
        SDL_Rect box{};  // where it went on the screen; empty while the texture shows nothing
        SDL_Point offset{};
        std::array<std::uint32_t, 3> colours{};
        std::optional<SDL_Point> square;     // the layout size of every square; none if they differ
        std::array<std::size_t, 4> first{};  // list i's corners are [first[i], first[i + 1])
        std::vector<SDL_Point> corners;      // in the layout, list after list
    };

    // A texture, made for one renderer and one scale, and what it shows. It is replaced whole, and
    // a new one shows nothing: what was painted never outlives the texture it was painted into.
    struct Canvas {
        SDL_Renderer* renderer = nullptr;
        double scale = 0.0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        SDL_PixelFormatEnum format = SDL_PIXELFORMAT_UNKNOWN;  // of the pixels uploaded to it
        TexturePtr texture;
        Painted shown;
    };

    Canvas canvas_;
};

// The one-shot burst of a destroyed asteroid. Its particles never restart.
struct ExplosionParticleEffect {
    std::vector<Particle> whiteParticles;
    std::vector<Particle> yellowParticles;
    std::vector<Particle> orangeParticles;
    // Every particle starts with the same lifetime and receives the same deltas, so they all
    // expire in the same update. Tracking that one lifetime here lets an expired burst, which
    // its asteroid keeps until the wave ends, cost nothing per frame.
    float timeLeft = 0.0f;
    BurstCanvas canvas;

    bool IsExpired() const { return timeLeft <= 0.0f; }
    void Update(float deltaTime);
    void Draw(SDL_Renderer* renderer);
    // Adds the burst's picture to `batch`, in its place among what the batch holds; squares that
    // cannot go on a picture are filled at once, after what the batch holds.
    void Draw(SDL_Renderer* renderer, SpriteBatch& batch);
};

// (x, y) is the top-left corner of the destroyed asteroid's 64 x 64 image.
ExplosionParticleEffect NewExplosionParticleEffect(float x, float y);

}  // namespace meteorkeys
