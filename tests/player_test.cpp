/*
 * Builds a player with NewPlayer on the shared applicationRenderer and checks its starting layout,
 * how damage, reset and update change its health and jet beam, and that the ship is painted over
 * the beam. Most tests take their player from newPlayer, which throws when the ship image is
 * missing, so they never work on an empty optional. The last test calls NewPlayer directly,
 * because there the failed load is the expected result.
 */
#include "player.h"

#include <string>

#include "random.h"
#include "state.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

using PlayerTest = GameTest;

constexpr SDL_Color white{255, 255, 255, 255};

Player newPlayer() {
    std::optional<Player> player = NewPlayer(applicationRenderer);
    if (!player) {
        throw std::runtime_error("the ship image resources/player.png did not load");
    }
    // The dereferenced optional is an lvalue, so without std::move this would ask for a copy of
    // the player.
    return std::move(*player);
}

TEST_F(PlayerTest, ShipSitsAtTheBottomCentreWithItsBeamUnderIt) {
    const Player player = newPlayer();
    EXPECT_EQ(player.rectangle.x, 928);
    EXPECT_EQ(player.rectangle.y, 888);
    EXPECT_EQ(player.rectangle.w, 64);
    EXPECT_EQ(player.rectangle.h, 64);
    // The beam starts 24 px right of and 48 px below the ship's corner: 928 + 24 = 952 and 888 +
    // 48 = 936. Each square then starts up to 9 px further right and 15 px further down.
    EXPECT_EQ(player.jetBeam.originX, 952.0f);
    EXPECT_EQ(player.jetBeam.originY, 936.0f);
    EXPECT_EQ(player.jetBeam.yellowParticles.size(), 20u);
    EXPECT_EQ(player.jetBeam.orangeParticles.size(), 40u);
    for (auto* list : {&player.jetBeam.yellowParticles, &player.jetBeam.orangeParticles}) {
        for (const Particle& p : *list) {
            EXPECT_GE(p.originX, 952.0f);
            EXPECT_LE(p.originX, 961.0f);
            EXPECT_GE(p.originY, 936.0f);
            EXPECT_LE(p.originY, 951.0f);
        }
    }
    EXPECT_EQ(player.CurrentHealth(), 100);
    EXPECT_NE(player.texture, nullptr);
}

struct DamageCase {
    const char* name;
    std::int64_t health;
    std::int64_t damage;
    std::int64_t expected;
};

TEST_F(PlayerTest, DamageLowersHealthButNeverBelowZero) {
    const DamageCase cases[] = {
        {"no damage", 100, 0, 100},       {"less than the health", 100, 7, 93},
        {"equal to the health", 9, 9, 0}, {"greater than the health", 6, 9, 0},
        {"at zero already", 0, 5, 0},
    };
    Player player = newPlayer();
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Health is set directly, so one player serves all cases and no case depends on the damage
        // of the one before.
        player.health = c.health;
        player.TakeDamage(c.damage);
        EXPECT_EQ(player.CurrentHealth(), c.expected);
    }
}

TEST_F(PlayerTest, ResetRestoresFullHealthAndLeavesTheBeamRunning) {
    Player player = newPlayer();
    player.Update(30.0f);
    player.TakeDamage(60);
    // The first hit leaves 40 and the second would give -20, so Reset starts from a health held at
    // zero.
    player.TakeDamage(60);
    ASSERT_EQ(player.CurrentHealth(), 0);
    // Copied after the update and before Reset, so a beam that Reset rebuilt or moved would differ
    // from it.
    const JetBeamParticleEffect beam = player.jetBeam;
    player.Reset();
    EXPECT_EQ(player.CurrentHealth(), 100);
    for (std::size_t i = 0; i < beam.yellowParticles.size(); ++i) {
        EXPECT_EQ(player.jetBeam.yellowParticles[i].timeLeft, beam.yellowParticles[i].timeLeft);
        EXPECT_EQ(player.jetBeam.yellowParticles[i].currentY, beam.yellowParticles[i].currentY);
    }
}

TEST_F(PlayerTest, UpdateAdvancesTheBeamAndLeavesHealthAlone) {
    Player player = newPlayer();
    player.TakeDamage(8);
    const float startY = player.jetBeam.orangeParticles[0].currentY;
    player.Update(10.0f);
    // EXPECT_EQ compares floats exactly. The square moves down 0.2 px per ms, here 2 px.
    EXPECT_EQ(player.jetBeam.orangeParticles[0].currentY, startY + 0.2f * 10.0f);
    EXPECT_EQ(player.CurrentHealth(), 92);
}

TEST_F(PlayerTest, ShipIsDrawnOverItsBeam) {
    Player player = newPlayer();
    SDL_Renderer* renderer = screen().renderer();

    // Where the ship image is opaque it looks the same over black and over white.
    SDL_RenderCopy(renderer, player.texture.get(), nullptr, &player.rectangle);
    const SurfacePtr shipOverBlack = screen().snapshot();
    screen().clear(white);
    SDL_RenderCopy(renderer, player.texture.get(), nullptr, &player.rectangle);
    const SurfacePtr shipOverWhite = screen().snapshot();
    auto shipPixel = [](SDL_Surface* surface, int x, int y) {
        // The pitch counts bytes, so the row is found on a byte pointer before it is read as
        // 32-bit pixels.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    };

    screen().clear();
    player.Draw(renderer);
    int overlaps = 0;
    for (const auto* list : {&player.jetBeam.orangeParticles, &player.jetBeam.yellowParticles}) {
        for (const Particle& p : *list) {
            for (int y = p.rectangle.y; y < p.rectangle.y + 8; ++y) {
                for (int x = p.rectangle.x; x < p.rectangle.x + 8; ++x) {
                    const std::uint32_t ship = shipPixel(shipOverBlack.get(), x, y);
                    // A see-through pixel takes on some of the ground behind it, so it differs
                    // between the two snapshots; an equal pair means the ship alone sets the
                    // colour.
                    if (ship != shipPixel(shipOverWhite.get(), x, y)) {
                        continue;  // no ship, or a see-through part of it
                    }
                    SDL_Color colour;
                    SDL_GetRGBA(ship, shipOverBlack->format, &colour.r, &colour.g, &colour.b,
                                &colour.a);
                    ASSERT_EQ(screen().pixel(x, y), colour)
                        << "beam square shows through the ship at (" << x << ", " << y << ")";
                    ++overlaps;
                }
            }
        }
    }
    // Without this count the test would pass even if the loops had compared no pixel at all.
    EXPECT_GT(overlaps, 0) << "no beam square lies behind an opaque part of the ship";

    // Below the ship's bottom edge (row 951) the beam shows.
    int beamBelowShip = 0;
    for (int y = 952; y < 960; ++y) {
        // Squares start at columns 952 to 961 and are 8 px wide, so the last column they can reach
        // is 961 + 7 = 968.
        for (int x = 952; x < 969; ++x) {
            const SDL_Color colour = screen().pixel(x, y);
            beamBelowShip +=
                (colour == SDL_Color{255, 255, 115, 255} || colour == SDL_Color{255, 160, 40, 255})
                    ? 1
                    : 0;
        }
    }
    EXPECT_GT(beamBelowShip, 0);
}

TEST_F(PlayerTest, NoPlayerWithoutTheShipImage) {
    const std::int64_t textures = liveTextureCount();
    const std::mt19937_64 generator = randomEngine();
    std::optional<Player> player;
    {
        // The image path is relative, so it cannot be found from an empty directory. The block
        // limits the change of directory to this one call.
        EmptyWorkingDirectory nowhere;
        player = NewPlayer(applicationRenderer);
    }
    EXPECT_FALSE(player.has_value());
    EXPECT_EQ(liveTextureCount(), textures);
    // Comparing engines compares their whole state, so even one number drawn for a beam would
    // show. NewPlayer must therefore load the image before it builds the beam.
    EXPECT_TRUE(randomEngine() == generator) << "a beam was built for a player that has no ship";
}

}  // namespace
}  // namespace meteorkeys::testing
