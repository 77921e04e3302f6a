#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"
#include "common.h"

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

// The one-shot burst of a destroyed asteroid. Its particles never restart.
struct ExplosionParticleEffect {
    std::vector<Particle> whiteParticles;
    std::vector<Particle> yellowParticles;
    std::vector<Particle> orangeParticles;
    // Every particle starts with the same lifetime and receives the same deltas, so they all
    // expire in the same update. Tracking that one lifetime here lets an expired burst, which
    // its asteroid keeps until the wave ends, cost nothing per frame.
    float timeLeft = 0.0f;

    bool IsExpired() const { return timeLeft <= 0.0f; }
    void Update(float deltaTime);
    void Draw(SDL_Renderer* renderer);
};

// (x, y) is the top-left corner of the destroyed asteroid's 64 x 64 image.
ExplosionParticleEffect NewExplosionParticleEffect(float x, float y);

}  // namespace meteorkeys
