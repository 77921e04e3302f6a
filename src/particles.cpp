#include "particles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "random.h"

namespace meteorkeys {

void Particle::Reset() {
    alive = true;
    timeLeft = aliveTime;
    currentX = originX;
    currentY = originY;
}

void Particle::Update(float deltaTime) {
    if (!alive) {
        return;
    }
    timeLeft = timeLeft - deltaTime;
    // Zero left counts as expired, and the expiring step does not move the square.
    if (timeLeft <= 0.0f) {
        alive = false;
        return;
    }
    currentX = currentX + velocityX * deltaTime;
    currentY = currentY + velocityY * deltaTime;
}

namespace {

// Moves the particle's square to where it is drawn and gives it with its colour.
Square placeSquare(Particle& particle) {
    particle.rectangle.x = static_cast<std::int32_t>(particle.currentX);
    particle.rectangle.y = static_cast<std::int32_t>(particle.currentY);
    return Square{particle.rectangle, SDL_Color{particle.red, particle.green, particle.blue, 255}};
}

// The squares of the (alive, when asked) particles of `lists`, later lists over earlier ones,
// each square moved to where it is drawn. Kept from one frame to the next (drawing happens on
// one thread), so that drawing allocates nothing once they have grown.
std::span<const Square> squaresOf(std::initializer_list<std::vector<Particle>*> lists,
                                  bool onlyAlive) {
    static std::vector<Square> squares;
    squares.clear();
    for (std::vector<Particle>* particles : lists) {
        for (Particle& particle : *particles) {
            if (particle.alive || !onlyAlive) {
                squares.push_back(placeSquare(particle));
            }
        }
    }
    return squares;
}

}  // namespace

void Particle::Draw(SDL_Renderer* renderer) {
    const Square square = placeSquare(*this);
    Canvas(renderer).Fill(square.color, square.place);
}

namespace {

// One list of `count` particles, each made by `make`, in the order the generator draws them.
template <typename Make>
std::vector<Particle> makeList(std::int64_t count, Make make) {
    std::vector<Particle> particles;
    particles.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        particles.push_back(make());
    }
    return particles;
}

namespace beam {

// One row per colour of the exhaust, made of the named constants.
struct Colour {
    std::int64_t count;
    float minAliveTime;
    float maxAliveTime;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

constexpr Colour yellow{jetBeamParticleEffectYellowParticles,
                        jetBeamParticleEffectYellowParticleMinAliveTime,
                        jetBeamParticleEffectYellowParticleMaxAliveTime,
                        jetBeamParticleEffectYellowParticleRed,
                        jetBeamParticleEffectYellowParticleGreen,
                        jetBeamParticleEffectYellowParticleBlue};
constexpr Colour orange{jetBeamParticleEffectOrangeParticles,
                        jetBeamParticleEffectOrangeParticleMinAliveTime,
                        jetBeamParticleEffectOrangeParticleMaxAliveTime,
                        jetBeamParticleEffectOrangeParticleRed,
                        jetBeamParticleEffectOrangeParticleGreen,
                        jetBeamParticleEffectOrangeParticleBlue};

Particle newParticle(float x, float y, const Colour& colour) {
    // Three draws in this order: start x, start y, lifetime.
    const float particleX = x + static_cast<float>(random(jetBeamParticleEffectWidth));
    const float particleY = y + static_cast<float>(random(jetBeamParticleEffectHeight));
    const auto spread = static_cast<std::int64_t>(colour.maxAliveTime - colour.minAliveTime);
    const float aliveTime = colour.minAliveTime + static_cast<float>(random(spread));

    Particle particle;
    particle.rectangle =
        SDL_Rect{0, 0, jetBeamParticleEffectParticleWidth, jetBeamParticleEffectParticleHeight};
    particle.alive = true;
    particle.aliveTime = aliveTime;
    particle.timeLeft = aliveTime;
    particle.red = colour.red;
    particle.green = colour.green;
    particle.blue = colour.blue;
    particle.originX = particleX;
    particle.currentX = particleX;
    particle.originY = particleY;
    particle.currentY = particleY;
    particle.velocityX = jetBeamParticleEffectParticleVelocityX;
    particle.velocityY = jetBeamParticleEffectParticleVelocityY;
    return particle;
}

std::vector<Particle> makeParticles(float x, float y, const Colour& colour) {
    return makeList(colour.count, [&] { return newParticle(x, y, colour); });
}

// An expired beam particle restarts in the same update; the overshoot is dropped, so the
// beam from outside never has a dead particle.
void updateParticle(Particle& particle, float deltaTime) {
    particle.Update(deltaTime);
    if (!particle.IsAlive()) {
        particle.Reset();
    }
}

}  // namespace beam

namespace burst {

// One row per colour of the burst, made of the named constants. Speeds are in hundredths of a
// pixel per millisecond, each maximum exclusive.
struct Colour {
    std::int64_t count;
    float aliveTime;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::int64_t minVelocity;
    std::int64_t maxVelocity;
};

constexpr Colour white{
    explosionParticleEffectWhiteParticles,          explosionParticleEffectWhiteParticleAliveTime,
    explosionParticleEffectWhiteParticleRed,        explosionParticleEffectWhiteParticleGreen,
    explosionParticleEffectWhiteParticleBlue,       explosionParticleEffectWhiteParticleMinVelocity,
    explosionParticleEffectWhiteParticleMaxVelocity};
constexpr Colour yellow{explosionParticleEffectYellowParticles,
                        explosionParticleEffectYellowParticleAliveTime,
                        explosionParticleEffectYellowParticleRed,
                        explosionParticleEffectYellowParticleGreen,
                        explosionParticleEffectYellowParticleBlue,
                        explosionParticleEffectYellowParticleMinVelocity,
                        explosionParticleEffectYellowParticleMaxVelocity};
constexpr Colour orange{explosionParticleEffectOrangeParticles,
                        explosionParticleEffectOrangeParticleAliveTime,
                        explosionParticleEffectOrangeParticleRed,
                        explosionParticleEffectOrangeParticleGreen,
                        explosionParticleEffectOrangeParticleBlue,
                        explosionParticleEffectOrangeParticleMinVelocity,
                        explosionParticleEffectOrangeParticleMaxVelocity};

// Scatter and speed are whole numbers: positions in pixels, speeds in hundredths of a pixel per
// millisecond, each range stopping one short of its upper bound.
float randomPosition(std::int64_t min, std::int64_t max) {
    return static_cast<float>(random(max - min) + min);
}

float randomVelocity(std::int64_t min, std::int64_t max) {
    return static_cast<float>(random(max - min) + min) / 100.0f;
}

// Half the side of the square the squares start in, around the asteroid's centre.
constexpr float scatter = 16.0f;

// The bounds truncate towards zero, so a centre that is a fraction strictly between -16 and 16
// gets one start position fewer on that axis; too small to see, and kept on purpose.
Particle newParticle(float x, float y) {
    const auto left = static_cast<std::int64_t>(x - scatter);
    const auto right = static_cast<std::int64_t>(x + scatter);
    const float startX = randomPosition(left, right);
    const auto top = static_cast<std::int64_t>(y - scatter);
    const auto bottom = static_cast<std::int64_t>(y + scatter);
    const float startY = randomPosition(top, bottom);

    Particle particle;
    particle.alive = true;
    particle.originX = startX;
    particle.currentX = startX;
    particle.originY = startY;
    particle.currentY = startY;
    return particle;
}

Particle newColouredParticle(float x, float y, const Colour& colour) {
    Particle particle = newParticle(x, y);
    particle.rectangle.w = explosionParticleEffectParticleWidth;
    particle.rectangle.h = explosionParticleEffectParticleHeight;
    particle.aliveTime = colour.aliveTime;
    particle.timeLeft = colour.aliveTime;
    particle.red = colour.red;
    particle.green = colour.green;
    particle.blue = colour.blue;
    // x before y: independent axes make the cloud spread as a square.
    particle.velocityX = randomVelocity(colour.minVelocity, colour.maxVelocity);
    particle.velocityY = randomVelocity(colour.minVelocity, colour.maxVelocity);
    return particle;
}

std::vector<Particle> makeParticles(float x, float y, const Colour& colour) {
    return makeList(colour.count, [&] { return newColouredParticle(x, y, colour); });
}

void updateAlive(std::vector<Particle>& particles, float deltaTime) {
    for (Particle& particle : particles) {
        particle.Update(deltaTime);  // a dead particle ignores the update
    }
}

}  // namespace burst

}  // namespace

JetBeamParticleEffect NewJetBeamParticleEffect(float x, float y) {
    JetBeamParticleEffect effect;
    effect.originX = x;
    effect.originY = y;
    effect.yellowParticles = beam::makeParticles(effect.originX, effect.originY, beam::yellow);
    effect.orangeParticles = beam::makeParticles(effect.originX, effect.originY, beam::orange);
    return effect;
}

void JetBeamParticleEffect::Update(float deltaTime) {
    for (Particle& particle : yellowParticles) {
        beam::updateParticle(particle, deltaTime);
    }
    for (Particle& particle : orangeParticles) {
        beam::updateParticle(particle, deltaTime);
    }
}

void JetBeamParticleEffect::Draw(SDL_Renderer* renderer) {
    // Yellow over orange, every square: a beam's particles are never dead.
    Canvas(renderer).Squares(squaresOf({&orangeParticles, &yellowParticles}, false), this);
}

ExplosionParticleEffect NewExplosionParticleEffect(float x, float y) {
    const float centreX = x + 32.0f;
    const float centreY = y + 32.0f;
    ExplosionParticleEffect explosion;
    explosion.whiteParticles = burst::makeParticles(centreX, centreY, burst::white);
    explosion.yellowParticles = burst::makeParticles(centreX, centreY, burst::yellow);
    explosion.orangeParticles = burst::makeParticles(centreX, centreY, burst::orange);
    explosion.timeLeft = std::max({explosionParticleEffectWhiteParticleAliveTime,
                                   explosionParticleEffectYellowParticleAliveTime,
                                   explosionParticleEffectOrangeParticleAliveTime});
    return explosion;
}

void ExplosionParticleEffect::Update(float deltaTime) {
    if (IsExpired()) {
        return;
    }
    timeLeft = timeLeft - deltaTime;
    burst::updateAlive(whiteParticles, deltaTime);
    burst::updateAlive(yellowParticles, deltaTime);
    burst::updateAlive(orangeParticles, deltaTime);
}

void ExplosionParticleEffect::Draw(SDL_Renderer* renderer) {
    if (IsExpired()) {
        return;
    }
    // White on top of yellow on top of orange.
    Canvas(renderer).Squares(squaresOf({&orangeParticles, &yellowParticles, &whiteParticles}, true),
                             this);
}

}  // namespace meteorkeys
