#include "particles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "random.h"
#include "state.h"

namespace meteorkeys {

namespace {
// The side of a burst's canvas, in screen pixels; a burst that spreads wider (on a screen more
// than twice the layout's size) is drawn square by square.
constexpr std::int32_t burstCanvasSize = 256;
}  // namespace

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

SDL_Texture* BurstCanvas::TextureFor(SDL_Renderer* renderer) {
    if (renderer_ == nullptr) {
        // One attempt only: a renderer that cannot make the texture draws the squares instead.
        renderer_ = renderer;
        texture_ = adoptTexture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STREAMING, burstCanvasSize,
                                                  burstCanvasSize));
        if (texture_) {
            SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
        }
    }
    return renderer_ == renderer ? texture_.get() : nullptr;
}

namespace {

// Moves the particle's square to where it is drawn in the layout and returns its pixels.
SDL_Rect placeSquare(Particle& particle) {
    particle.rectangle.x = static_cast<std::int32_t>(particle.currentX);
    particle.rectangle.y = static_cast<std::int32_t>(particle.currentY);
    return applicationViewport.ToScreen(particle.rectangle);
}

}  // namespace

void Particle::Draw(SDL_Renderer* renderer) {
    const SDL_Rect pixels = placeSquare(*this);
    SDL_SetRenderDrawColor(renderer, red, green, blue, 255);
    SDL_RenderFillRect(renderer, &pixels);
}

namespace {

// Draws the (alive, when asked) particles of one single-coloured list in batched fills.
void drawSquares(SDL_Renderer* renderer, std::vector<Particle>& particles, bool onlyAlive) {
    if (particles.empty()) {
        return;
    }
    const Particle& first = particles.front();
    FillBatch batch(renderer, SDL_Color{first.red, first.green, first.blue, 255});
    for (Particle& particle : particles) {
        if (onlyAlive && !particle.alive) {
            continue;
        }
        batch.Add(placeSquare(particle));
    }
    batch.Flush();
}

// A live burst is thousands of 8 x 8 squares inside a box of about 120 x 120 pixels, and software
// OpenGL drivers pay for every rectangle however small: three live bursts drawn as rectangles
// cost many times a whole frame. So a burst is painted on the CPU into a small picture of screen
// pixels, uploaded to its own texture and copied once, one texel to one pixel. The picture's
// untouched pixels are fully transparent and its squares fully opaque, so the blended copy gives
// exactly the pixels the rectangles would, in the burst's pure colours at every scale.
std::array<std::uint32_t, static_cast<std::size_t>(burstCanvasSize* burstCanvasSize)> burstPixels;

void paintSquares(const std::vector<Particle>& particles, std::int32_t left, std::int32_t top) {
    for (const Particle& particle : particles) {
        if (!particle.alive) {
            continue;
        }
        const SDL_Rect square = applicationViewport.ToScreen(particle.rectangle);
        if (square.w <= 0 || square.h <= 0) {
            continue;
        }
        const std::uint32_t colour = 0xFF000000U | (std::uint32_t{particle.red} << 16U) |
                                     (std::uint32_t{particle.green} << 8U) | particle.blue;
        const std::int32_t x = square.x - left;
        for (std::int32_t y = square.y - top; y < square.y - top + square.h; ++y) {
            std::uint32_t* row = &burstPixels[static_cast<std::size_t>(y * burstCanvasSize + x)];
            std::fill(row, row + square.w, colour);
        }
    }
}

// Draws the live particles of the lists, later lists over earlier ones, as one texture copy;
// false when they do not fit on the canvas or the texture cannot be used, and nothing was drawn.
bool drawOnBurstCanvas(BurstCanvas& canvas, SDL_Renderer* renderer,
                       std::initializer_list<std::vector<Particle>*> lists) {
    std::int64_t left = INT64_MAX;
    std::int64_t top = INT64_MAX;
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    for (std::vector<Particle>* particles : lists) {
        for (Particle& particle : *particles) {
            if (!particle.alive) {
                continue;
            }
            const SDL_Rect square = placeSquare(particle);
            if (square.w <= 0 || square.h <= 0) {
                continue;
            }
            left = std::min<std::int64_t>(left, square.x);
            top = std::min<std::int64_t>(top, square.y);
            right = std::max<std::int64_t>(right, std::int64_t{square.x} + square.w);
            bottom = std::max<std::int64_t>(bottom, std::int64_t{square.y} + square.h);
        }
    }
    if (right == INT64_MIN) {
        return true;  // nothing alive that covers a pixel
    }
    if (right - left > burstCanvasSize || bottom - top > burstCanvasSize) {
        return false;
    }
    SDL_Texture* texture = canvas.TextureFor(renderer);
    if (texture == nullptr) {
        return false;
    }
    const SDL_Rect area{0, 0, static_cast<std::int32_t>(right - left),
                        static_cast<std::int32_t>(bottom - top)};
    for (std::int32_t y = 0; y < area.h; ++y) {
        std::uint32_t* row = &burstPixels[static_cast<std::size_t>(y * burstCanvasSize)];
        std::fill(row, row + area.w, 0U);
    }
    for (const std::vector<Particle>* particles : lists) {
        paintSquares(*particles, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top));
    }
    if (SDL_UpdateTexture(texture, &area, burstPixels.data(),
                          burstCanvasSize * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        return false;
    }
    const SDL_Rect destination{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                               area.w, area.h};
    SDL_RenderCopy(renderer, texture, &area, &destination);
    return true;
}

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

// The bounds truncate towards zero, so a centre that is a fraction strictly between -16 and 16
// gets one start position fewer on that axis; too small to see, and kept on purpose.
Particle newParticle(float x, float y) {
    const auto left = static_cast<std::int64_t>(x - 16.0f);
    const auto right = static_cast<std::int64_t>(x + 16.0f);
    const float startX = randomPosition(left, right);
    const auto top = static_cast<std::int64_t>(y - 16.0f);
    const auto bottom = static_cast<std::int64_t>(y + 16.0f);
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
    // Yellow over orange.
    drawSquares(renderer, orangeParticles, false);
    drawSquares(renderer, yellowParticles, false);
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
    if (IsExpired()) {
        canvas = BurstCanvas{};  // never drawn again
    }
}

void ExplosionParticleEffect::Draw(SDL_Renderer* renderer) {
    if (IsExpired()) {
        return;
    }
    // White on top of yellow on top of orange.
    if (drawOnBurstCanvas(canvas, renderer,
                          {&orangeParticles, &yellowParticles, &whiteParticles})) {
        return;
    }
    drawSquares(renderer, orangeParticles, true);
    drawSquares(renderer, yellowParticles, true);
    drawSquares(renderer, whiteParticles, true);
}

}  // namespace meteorkeys
