#pragma once

#include <cstdint>
#include <optional>

#include "canvas.h"
#include "common.h"
#include "particles.h"

namespace meteorkeys {

constexpr const char* playerTexturePath = "resources/player.png";
constexpr std::int32_t playerTextureWidth = 64;
constexpr std::int32_t playerTextureHeight = 64;
constexpr std::int32_t playerOffsetY = -192;
constexpr std::int32_t playerJetBeamOffsetX = 8;
constexpr std::int32_t playerJetBeamOffsetY = 48;
constexpr std::int64_t playerStartHealth = 100;

// The ship at the bottom centre, which also carries Earth's health in percent.
struct Player {
    std::int64_t health = 0;
    SDL_Rect rectangle{};
    Image texture;
    JetBeamParticleEffect jetBeam;

    void Reset() { health = playerStartHealth; }
    void TakeDamage(std::int64_t damage);
    std::int64_t CurrentHealth() const { return health; }
    void Update(float deltaTime) { jetBeam.Update(deltaTime); }
    void Draw(SDL_Renderer* renderer);
};

// No player when the ship image cannot be loaded; the caller decides what that means.
std::optional<Player> NewPlayer(SDL_Renderer* renderer);

}  // namespace meteorkeys
