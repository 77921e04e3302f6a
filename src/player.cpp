/*
 * Builds the ship and its exhaust at fixed screen positions, keeps its health from going below
 * zero, and draws the exhaust before the hull.
 */
#include "player.h"

#include "canvas.h"

namespace meteorkeys {

std::optional<Player> NewPlayer(SDL_Renderer* renderer) {
    // Loaded before the beam is made, so a failed load uses up no random numbers.
    Image texture = loadTexture(renderer, playerTexturePath);
    if (!texture) {
        return std::nullopt;
    }
    // The beam's emission area sits centred under the ship, its top hidden behind the hull.
    const std::int32_t beamX = ScreenWidth / 2 - playerTextureWidth / 4 + playerJetBeamOffsetX;
    // The hull ends at ScreenHeight - 128 and the beam starts at ScreenHeight - 144, so its 16
    // start rows lie behind the hull.
    const std::int32_t beamY = ScreenHeight + playerOffsetY + playerJetBeamOffsetY;

    Player player;
    player.jetBeam = NewJetBeamParticleEffect(static_cast<float>(beamX), static_cast<float>(beamY));
    player.health = playerStartHealth;
    player.rectangle =
        SDL_Rect{ScreenWidth / 2 - playerTextureWidth / 2, ScreenHeight + playerOffsetY,
                 playerTextureWidth, playerTextureHeight};
    player.texture = std::move(texture);
    return player;
}

void Player::TakeDamage(std::int64_t damage) {
    health = health - damage;
    // A hit of 30 at health 20 leaves 0, not -10.
    if (health < 0) {
        health = 0;
    }
}

void Player::Draw(SDL_Renderer* renderer) {
    jetBeam.Draw(renderer);
    Canvas(renderer).Image(texture, rectangle);
}

}  // namespace meteorkeys
