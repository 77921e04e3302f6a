/*
 * Checks how single squares, the looping jet beam and the one-shot explosion age, move, scatter
 * and reach the screen. The tests build an effect, feed it deltas in milliseconds through Update,
 * then compare its particle lists or the rendered pixels with values worked out independently.
 * Drawing tests paint an expected picture with paintSquares and let screenShows compare it pixel
 * by pixel, so the picture must be built for the same area and from the particles as they stood at
 * Draw. The software screen keeps what was drawn before, so a second drawing within a test needs a
 * clear first. Random ranges are checked by drawing enough squares to meet each value, and
 * repeatability by reseeding right before each build.
 */
#include "particles.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "random.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

// The wave's list moves bursts as it grows.
static_assert(std::is_nothrow_move_constructible_v<ExplosionParticleEffect>);

using ParticleTest = GameTest;
using JetBeamTest = GameTest;
using ExplosionTest = GameTest;

// Black is what the tests expect of a pixel no square has touched. The two oranges are equal, but
// the yellows differ in blue, 115 for the beam and 155 for the burst, so they cannot be swapped.
constexpr SDL_Color black{0, 0, 0, 255};
constexpr SDL_Color beamYellow{255, 255, 115, 255};
constexpr SDL_Color beamOrange{255, 160, 40, 255};
constexpr SDL_Color burstWhite{255, 255, 255, 255};
constexpr SDL_Color burstYellow{255, 255, 155, 255};
constexpr SDL_Color burstOrange{255, 160, 40, 255};

// Alpha is fixed at 255 so that the result can be compared directly with the constants above and
// with pixels read from the screen.
SDL_Color colourOf(const Particle& particle) {
    return SDL_Color{particle.red, particle.green, particle.blue, 255};
}

// Serves as the reference for the burst's own Update: each live particle is advanced through
// Particle::Update, with no shortcut for the burst as a whole. Dead ones are skipped, so they stay
// frozen at their last state.
void updateOneByOne(ExplosionParticleEffect& explosion, float deltaTime) {
    for (auto* list :
         {&explosion.whiteParticles, &explosion.yellowParticles, &explosion.orangeParticles}) {
        for (Particle& particle : *list) {
            if (particle.IsAlive()) {
                particle.Update(deltaTime);
            }
        }
    }
}

// A picture of `area` worked out without SDL: the squares of each list painted in the given
// order, later lists over earlier ones.
std::vector<SDL_Color> paintSquares(SDL_Rect area,
                                    std::initializer_list<const std::vector<Particle>*> lists,
                                    bool onlyAlive) {
    // Stored row by row, with the top-left corner of `area` at index 0. For an area at (400, 400)
    // that is 160 wide, screen pixel (403, 402) is at 2 * 160 + 3 = 323. screenShows uses the same
    // formula, and the two must stay in step.
    std::vector<SDL_Color> picture(static_cast<std::size_t>(area.w * area.h), black);
    for (const std::vector<Particle>* list : lists) {
        for (const Particle& particle : *list) {
            // Bursts pass true because their dead squares must not show. Beams pass false, since
            // their squares restart instead of staying dead.
            if (onlyAlive && !particle.alive) {
                continue;
            }
            // Truncates towards zero, as Particle::Draw does, so -0.5 lands on 0. The position
            // comes from currentX and currentY because the rectangle's own x and y are filled in
            // by drawing and may be out of date here; only its size is used.
            const auto left = static_cast<int>(particle.currentX);
            const auto top = static_cast<int>(particle.currentY);
            for (int y = top; y < top + particle.rectangle.h; ++y) {
                for (int x = left; x < left + particle.rectangle.w; ++x) {
                    // Squares may hang over the edge of `area`. Clipping each pixel keeps the
                    // index inside the picture and still paints the part that is visible.
                    if (x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h) {
                        picture[static_cast<std::size_t>((y - area.y) * area.w + (x - area.x))] =
                            colourOf(particle);
                    }
                }
            }
        }
    }
    return picture;
}

::testing::AssertionResult screenShows(const SoftwareScreen& screen, SDL_Rect area,
                                       const std::vector<SDL_Color>& picture) {
    // Every mismatch is counted but only the first is described, which keeps the message short
    // when a whole layer is wrong. `picture` must come from paintSquares with the same `area`, or
    // the indexes will not match.
    int wrong = 0;
    std::ostringstream first;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            const SDL_Color expected =
                picture[static_cast<std::size_t>((y - area.y) * area.w + (x - area.x))];
            const SDL_Color actual = screen.pixel(x, y);
            if (!(actual == expected)) {
                if (wrong == 0) {
                    first << "pixel (" << x << ", " << y << ") is "
                          << ::testing::PrintToString(actual) << " instead of "
                          << ::testing::PrintToString(expected);
                }
                ++wrong;
            }
        }
    }
    if (wrong > 0) {
        return ::testing::AssertionFailure() << wrong << " pixels wrong; first " << first.str();
    }
    return ::testing::AssertionSuccess();
}

// `area` must lie on the screen.
int countNonBlack(const SoftwareScreen& screen, SDL_Rect area) {
    return area.w * area.h - screen.countPixels(area, black);
}

// Returns copies in the order white, yellow, orange, so changing the result leaves the burst as it
// was.
std::vector<Particle> allParticles(const ExplosionParticleEffect& explosion) {
    std::vector<Particle> all(explosion.whiteParticles);
    all.insert(all.end(), explosion.yellowParticles.begin(), explosion.yellowParticles.end());
    all.insert(all.end(), explosion.orangeParticles.begin(), explosion.orangeParticles.end());
    return all;
}

// ---- Particle ----

Particle movingParticle() {
    // The velocities 0.5 and -0.25 are exact in binary, so the tests can compare positions with
    // EXPECT_EQ rather than a tolerance. The rectangle starts at (0, 0), away from the current
    // position (10, 20), which lets a drawing test see that Draw moves it.
    Particle particle;
    particle.rectangle = SDL_Rect{0, 0, 8, 8};
    particle.alive = true;
    particle.aliveTime = 10.0f;
    particle.timeLeft = 10.0f;
    particle.red = 10;
    particle.green = 200;
    particle.blue = 30;
    particle.originX = 10.0f;
    particle.originY = 20.0f;
    particle.currentX = 10.0f;
    particle.currentY = 20.0f;
    particle.velocityX = 0.5f;
    particle.velocityY = -0.25f;
    return particle;
}

// The deltas are applied in order to one fresh particle; the remaining fields are its expected
// state after the last of them.
struct AgeingCase {
    const char* name;
    std::vector<float> deltas;
    bool alive;
    float timeLeft;
    float x;
    float y;
};

TEST_F(ParticleTest, AgesAndMovesUntilItsTimeRunsOutThenStopsWhereItWas) {
    // A step that leaves time over moves the square: 4 ms gives x = 10 + 0.5 * 4 = 12, y = 20 -
    // 0.25 * 4 = 19 and 6 ms left. The step that brings the time to zero or below only kills it,
    // so 4 then 6 still ends at (12, 19). An overshoot is kept as it falls, 10 - 12.5 = -2.5, and
    // later steps no longer subtract anything.
    const AgeingCase cases[] = {
        {"no time passing", {0.0f}, true, 10.0f, 10.0f, 20.0f},
        {"part of its life", {4.0f}, true, 6.0f, 12.0f, 19.0f},
        {"exactly its life", {10.0f}, false, 0.0f, 10.0f, 20.0f},
        {"more than its life", {12.5f}, false, -2.5f, 10.0f, 20.0f},
        {"reaching zero in a second step", {4.0f, 6.0f}, false, 0.0f, 12.0f, 19.0f},
        {"steps after expiring", {4.0f, 6.0f, 3.0f, 100.0f}, false, 0.0f, 12.0f, 19.0f},
    };
    for (const AgeingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Particle particle = movingParticle();
        for (float delta : c.deltas) {
            particle.Update(delta);
        }
        EXPECT_EQ(particle.IsAlive(), c.alive);
        EXPECT_EQ(particle.timeLeft, c.timeLeft);
        EXPECT_EQ(particle.currentX, c.x);
        EXPECT_EQ(particle.currentY, c.y);
        // The full lifetime must survive ageing, because Reset restores timeLeft from it.
        EXPECT_EQ(particle.aliveTime, 10.0f);
    }
}

TEST_F(ParticleTest, DeadParticleIgnoresUpdates) {
    Particle particle = movingParticle();
    particle.alive = false;
    // Time is left on purpose, so only the alive flag can be what stops the update. The position
    // is off the start point too, which would reveal an unwanted restart.
    particle.timeLeft = 3.0f;
    particle.currentX = 15.5f;
    const Particle before = particle;
    particle.Update(1.0f);
    particle.Update(0.0f);
    particle.Update(500.0f);
    EXPECT_TRUE(sameParticles("the particle", {particle}, {before}));
}

TEST_F(ParticleTest, ResetRestartsAtTheStartPointWithTheFullLifetime) {
    Particle particle = movingParticle();
    particle.Update(4.0f);
    // 4 + 9 = 13 ms passes the 10 ms lifetime, leaving timeLeft at -3 and the square at (12, 19),
    // so each of the fields Reset restores differs from its starting value.
    particle.Update(9.0f);
    ASSERT_FALSE(particle.IsAlive());
    // Copied from the expired particle and then changed in four fields, so the comparison also
    // shows that Reset leaves the fields it has no business with untouched.
    Particle expected = particle;
    expected.alive = true;
    expected.timeLeft = 10.0f;
    expected.currentX = 10.0f;
    expected.currentY = 20.0f;
    particle.Reset();
    EXPECT_TRUE(sameParticles("the particle", {particle}, {expected}));
}

TEST_F(ParticleTest, DrawsEvenADeadParticleAtItsLastPositionTruncatedTowardsZero) {
    Particle particle = movingParticle();
    particle.alive = false;
    particle.currentX = 10.9f;
    particle.currentY = -0.5f;  // truncates to row 0, not -1
    particle.Draw(screen().renderer());
    // Draw writes the truncated position into the particle's rectangle, so drawing changes the
    // particle even though it does not move it.
    EXPECT_EQ(particle.rectangle.x, 10);
    EXPECT_EQ(particle.rectangle.y, 0);
    const SDL_Color colour = colourOf(particle);
    // 8 * 8 = 64 pixels: columns 10 to 17 and rows 0 to 7. The count rules out a wrong size, and
    // the corner checks below rule out a shifted square.
    EXPECT_EQ(screen().countPixels({0, 0, 40, 40}, colour), 64);
    EXPECT_EQ(screen().pixel(10, 0), colour) << "top-left of the square";
    EXPECT_EQ(screen().pixel(17, 7), colour) << "bottom-right of the square";
    EXPECT_EQ(screen().pixel(9, 0), black);
    EXPECT_EQ(screen().pixel(10, 8), black);
}

// ---- Jet beam ----

TEST_F(JetBeamTest, BuildsTwentyYellowAndFortyOrangeSquaresInTheEmissionArea) {
    const JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    EXPECT_EQ(beam.originX, 952.0f);
    EXPECT_EQ(beam.originY, 936.0f);
    ASSERT_EQ(beam.yellowParticles.size(), 20u);
    ASSERT_EQ(beam.orangeParticles.size(), 40u);
    // Start points are whole pixels with both ends included: 10 columns from 952 to 961 and 16
    // rows from 936 to 951. The squares sink straight down at 0.2 pixels per millisecond, and the
    // two colours differ only in tint and lifetime range.
    auto check = [](const Particle& p, SDL_Color colour, float minLife, float maxLife) {
        EXPECT_TRUE(p.IsAlive());
        EXPECT_EQ(colourOf(p), colour);
        EXPECT_EQ(p.rectangle.w, 8);
        EXPECT_EQ(p.rectangle.h, 8);
        EXPECT_EQ(p.velocityX, 0.0f);
        EXPECT_EQ(p.velocityY, 0.2f);
        EXPECT_EQ(p.originX, std::floor(p.originX));
        EXPECT_GE(p.originX, 952.0f);
        EXPECT_LE(p.originX, 961.0f);
        EXPECT_EQ(p.originY, std::floor(p.originY));
        EXPECT_GE(p.originY, 936.0f);
        EXPECT_LE(p.originY, 951.0f);
        EXPECT_EQ(p.currentX, p.originX);
        EXPECT_EQ(p.currentY, p.originY);
        EXPECT_EQ(p.aliveTime, std::floor(p.aliveTime)) << "lifetimes are whole milliseconds";
        EXPECT_GE(p.aliveTime, minLife);
        EXPECT_LE(p.aliveTime, maxLife);
        EXPECT_EQ(p.timeLeft, p.aliveTime);
    };
    for (const Particle& p : beam.yellowParticles) {
        check(p, beamYellow, 50.0f, 99.0f);
    }
    for (const Particle& p : beam.orangeParticles) {
        check(p, beamOrange, 100.0f, 149.0f);
    }
}

// What can be seen of a square: where it starts, how it moves and how long it lives.
std::vector<std::string> describeSquares(const std::vector<Particle>& particles) {
    std::vector<std::string> seen;
    for (const Particle& p : particles) {
        // Colour and remaining time are left out, so this suits comparing freshly built effects.
        // std::to_string keeps six decimals, enough to tell apart speeds that are whole
        // hundredths.
        seen.push_back(std::to_string(p.originX) + "," + std::to_string(p.originY) + " v" +
                       std::to_string(p.velocityX) + "," + std::to_string(p.velocityY) + " t" +
                       std::to_string(p.aliveTime));
    }
    return seen;
}

TEST_F(JetBeamTest, OneSeedGivesTheSameBeamTwiceAndAnotherSeedAnother) {
    seedRandom(testSeed);
    const JetBeamParticleEffect first = NewJetBeamParticleEffect(952.0f, 936.0f);
    // The seed has to be set again before the second build, because the first one has already
    // moved the random engine on.
    seedRandom(testSeed);
    const JetBeamParticleEffect again = NewJetBeamParticleEffect(952.0f, 936.0f);
    seedRandom(testSeed + 1);
    const JetBeamParticleEffect other = NewJetBeamParticleEffect(952.0f, 936.0f);
    EXPECT_EQ(describeSquares(again.yellowParticles), describeSquares(first.yellowParticles));
    EXPECT_EQ(describeSquares(again.orangeParticles), describeSquares(first.orangeParticles));
    EXPECT_NE(describeSquares(other.orangeParticles), describeSquares(first.orangeParticles));
}

TEST_F(JetBeamTest, StartPointsAndLifetimesCoverTheirWholeRanges) {
    std::set<float> xs, ys, yellowLives, orangeLives;
    // Forty beams give 800 yellow and 1600 orange lifetimes for 50 values each, or about 16 and 32
    // draws per value, and 2400 start points. Far fewer beams could miss a value by chance and
    // make the test fail now and then.
    for (int beamNumber = 0; beamNumber < 40; ++beamNumber) {
        const JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
        for (const Particle& p : beam.yellowParticles) {
            xs.insert(p.originX);
            ys.insert(p.originY);
            yellowLives.insert(p.aliveTime);
        }
        for (const Particle& p : beam.orangeParticles) {
            xs.insert(p.originX);
            ys.insert(p.originY);
            orangeLives.insert(p.aliveTime);
        }
    }
    // As start points and lifetimes are whole numbers, the count together with the lowest and
    // highest value shows there are no gaps: 952 to 961 is exactly 10 values.
    EXPECT_EQ(xs.size(), 10u);
    EXPECT_EQ(*xs.begin(), 952.0f);
    EXPECT_EQ(*xs.rbegin(), 961.0f);
    EXPECT_EQ(ys.size(), 16u);
    EXPECT_EQ(*ys.begin(), 936.0f);
    EXPECT_EQ(*ys.rbegin(), 951.0f);
    EXPECT_EQ(yellowLives.size(), 50u);
    EXPECT_EQ(*yellowLives.begin(), 50.0f);
    EXPECT_EQ(*yellowLives.rbegin(), 99.0f);
    EXPECT_EQ(orangeLives.size(), 50u);
    EXPECT_EQ(*orangeLives.begin(), 100.0f);
    EXPECT_EQ(*orangeLives.rbegin(), 149.0f);
}

TEST_F(JetBeamTest, SquareRestartsInTheUpdateItsTimeRunsOut) {
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    // A copy, not a reference, because the updates below overwrite the square while its original
    // start point and lifetime are still needed.
    const Particle first = beam.yellowParticles[0];
    // Lifetimes are at least 50 ms, so stopping 1 ms short is a real step that moves the square
    // without restarting it.
    beam.Update(first.aliveTime - 1.0f);
    EXPECT_EQ(beam.yellowParticles[0].timeLeft, 1.0f);
    EXPECT_EQ(beam.yellowParticles[0].currentY, first.originY + 0.2f * (first.aliveTime - 1.0f));

    beam.Update(1.0f);  // leaves exactly 0, which counts as expired
    const Particle& restarted = beam.yellowParticles[0];
    EXPECT_TRUE(restarted.IsAlive());
    EXPECT_EQ(restarted.timeLeft, first.aliveTime);
    EXPECT_EQ(restarted.currentX, first.originX);
    EXPECT_EQ(restarted.currentY, first.originY);
}

TEST_F(JetBeamTest, LongFrameRestartsEverySquareOnceWithNoOvershootCarried) {
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    // Far longer than the longest lifetime of 149 ms, so each square runs out in this one update.
    // A restart that carried the excess over would leave timeLeft below aliveTime.
    beam.Update(1000.0f);
    for (auto* list : {&beam.yellowParticles, &beam.orangeParticles}) {
        for (const Particle& p : *list) {
            EXPECT_TRUE(p.IsAlive());
            EXPECT_EQ(p.timeLeft, p.aliveTime);
            EXPECT_EQ(p.currentX, p.originX);
            EXPECT_EQ(p.currentY, p.originY);
        }
    }
    // Shorter than the shortest lifetime of 50 ms, so no square restarts again and the full 10 ms
    // shows in both time and position.
    beam.Update(10.0f);
    for (auto* list : {&beam.yellowParticles, &beam.orangeParticles}) {
        for (const Particle& p : *list) {
            EXPECT_EQ(p.timeLeft, p.aliveTime - 10.0f) << "the excess of the long frame is dropped";
            EXPECT_EQ(p.currentY, p.originY + 0.2f * 10.0f);
            EXPECT_EQ(p.currentX, p.originX);
        }
    }
}

TEST_F(JetBeamTest, ZeroLengthUpdateChangesNothing) {
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    // 37 ms is below the shortest lifetime, so the squares are caught in mid-flight. An accidental
    // restart or move in the zero-length update would therefore show.
    beam.Update(37.0f);
    const JetBeamParticleEffect before = beam;
    beam.Update(0.0f);
    EXPECT_TRUE(sameParticles("yellow", beam.yellowParticles, before.yellowParticles));
    EXPECT_TRUE(sameParticles("orange", beam.orangeParticles, before.orangeParticles));
}

TEST_F(JetBeamTest, TakesNoRandomNumberAfterBeingBuilt) {
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    const JetBeamParticleEffect built = beam;
    // Copies the engine's state after the build, so the draws made while building the beam do not
    // count against it.
    const std::mt19937_64 before = randomEngine();
    for (int frame = 0; frame < 500; ++frame) {
        // Mixes 16 and 17 ms frames, about 8.3 seconds in all, so even squares living 149 ms
        // restart dozens of times.
        beam.Update(frame % 3 == 0 ? 16.0f : 17.0f);
    }
    // Ends every life at once, which puts all squares back at their start points whatever phase
    // they were in. Without it the currentY comparison below would not hold.
    beam.Update(5000.0f);
    EXPECT_EQ(drawsSince(before), 0);
    // Every square came back to the start point and lifetime it was built with.
    for (std::size_t i = 0; i < beam.orangeParticles.size(); ++i) {
        EXPECT_EQ(beam.orangeParticles[i].originX, built.orangeParticles[i].originX);
        EXPECT_EQ(beam.orangeParticles[i].originY, built.orangeParticles[i].originY);
        EXPECT_EQ(beam.orangeParticles[i].aliveTime, built.orangeParticles[i].aliveTime);
        EXPECT_EQ(beam.orangeParticles[i].currentY, built.orangeParticles[i].originY);
    }
}

TEST_F(JetBeamTest, YellowSquaresLieOverOrangeOnes) {
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    // Fresh squares reach from (952, 936) to (968, 958), as 961 + 7 = 968 and 951 + 7 = 958, so
    // the area holds them with a black margin in which stray pixels would be noticed.
    const SDL_Rect area{940, 925, 40, 50};
    beam.Draw(screen().renderer());
    EXPECT_TRUE(screenShows(
        screen(), area, paintSquares(area, {&beam.orangeParticles, &beam.yellowParticles}, false)));

    // One spot covered by both colours, named on its own so a failure reads plainly.
    Particle& yellow = beam.yellowParticles[0];
    Particle& orange = beam.orangeParticles[0];
    orange.currentX = yellow.currentX;
    orange.currentY = yellow.currentY;
    screen().clear();
    beam.Draw(screen().renderer());
    // Three pixels in from the corner is well inside the 8-pixel square. Other yellow squares may
    // cover the spot without changing the answer.
    EXPECT_EQ(screen().pixel(static_cast<int>(yellow.currentX) + 3,
                             static_cast<int>(yellow.currentY) + 3),
              beamYellow);
}

// Frame after frame the exhaust shows exactly its squares, yellow over orange, and reaches the
// screen in one copy of its picture, not as sixty fills.
TEST_F(JetBeamTest, EveryFrameShowsEverySquareInOneCopy) {
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    // Taller than in the test above because the squares now fall: at most about 0.2 * 149 = 29.8
    // pixels, so the lowest row reached is 980 + 7 = 987, and the area runs down to 994.
    const SDL_Rect area{940, 925, 40, 70};
    // Ten frames add up to 158 ms, more than the longest lifetime, so the 60 frames include many
    // restarts. The zero and the very short steps cover frames in which few or no squares change
    // pixel.
    const float deltas[] = {16.0f, 0.0f, 3.0f, 17.0f, 16.0f, 49.0f, 1.0f, 33.0f, 16.0f, 7.0f};
    std::size_t fills = 0;
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        beam.Update(deltas[frame % 10]);
        screen().clear();
        // Created after the clear and anew for each frame, so it sees just what this Draw sends to
        // the renderer.
        DrawLog log;
        beam.Draw(screen().renderer());
        fills += log.fills(beamOrange).size() + log.fills(beamYellow).size();
        ASSERT_TRUE(
            screenShows(screen(), area,
                        paintSquares(area, {&beam.orangeParticles, &beam.yellowParticles}, false)));
    }
    EXPECT_EQ(fills, 0U) << "squares filled one by one";
}

// ---- Explosion ----

TEST_F(ExplosionTest, BuildsFiveHundredWhiteThousandYellowTwoThousandOrange) {
    const ExplosionParticleEffect explosion = NewExplosionParticleEffect(500.0f, 300.0f);
    struct Expected {
        const char* name;
        const std::vector<Particle>* list;
        std::size_t count;
        SDL_Color colour;
    };
    // The four-sided check per list uses ASSERT rather than EXPECT, so a wrong build stops at its
    // first bad particle instead of reporting thousands.
    for (const Expected& e : {Expected{"white", &explosion.whiteParticles, 500, burstWhite},
                              Expected{"yellow", &explosion.yellowParticles, 1000, burstYellow},
                              Expected{"orange", &explosion.orangeParticles, 2000, burstOrange}}) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(e.list->size(), e.count);
        for (const Particle& p : *e.list) {
            ASSERT_TRUE(p.IsAlive());
            ASSERT_EQ(colourOf(p), e.colour);
            ASSERT_EQ(p.rectangle.w, 8);
            ASSERT_EQ(p.rectangle.h, 8);
            ASSERT_EQ(p.aliveTime, 250.0f);
            ASSERT_EQ(p.timeLeft, 250.0f);
            ASSERT_EQ(p.currentX, p.originX);
            ASSERT_EQ(p.currentY, p.originY);
        }
    }
}

TEST_F(ExplosionTest, OneSeedGivesTheSameBurstTwiceAndAnotherSeedAnother) {
    seedRandom(testSeed);
    // A fractional and a negative coordinate are used so that repeatability is also checked away
    // from whole screen positions.
    const ExplosionParticleEffect first = NewExplosionParticleEffect(300.25f, -10.5f);
    seedRandom(testSeed);
    const ExplosionParticleEffect again = NewExplosionParticleEffect(300.25f, -10.5f);
    seedRandom(testSeed + 1);
    const ExplosionParticleEffect other = NewExplosionParticleEffect(300.25f, -10.5f);
    EXPECT_EQ(describeSquares(again.whiteParticles), describeSquares(first.whiteParticles));
    EXPECT_EQ(describeSquares(again.yellowParticles), describeSquares(first.yellowParticles));
    EXPECT_EQ(describeSquares(again.orangeParticles), describeSquares(first.orangeParticles));
    EXPECT_NE(describeSquares(other.whiteParticles), describeSquares(first.whiteParticles));
}

// The corner is the top-left of the asteroid image; the bounds are the lowest and highest start
// points expected on each axis, both included.
struct ScatterCase {
    const char* name;
    float cornerX, cornerY;
    float minX, maxX, minY, maxY;
};

TEST_F(ExplosionTest, ScattersOverWholePixelsAroundTheCentreOfTheAsteroidImage) {
    // The centre lies 32 pixels from the corner, and the bounds follow from centre - 16 and centre
    // + 16, truncated towards zero with the upper one left out. Corner 100 gives 132, so 116 to
    // 147, or 32 positions. Corner -31.5 gives 0.5: -15.5 becomes -15 and 16.5 becomes 16, so -15
    // to 15, only 31 positions, because truncation pulls the two ends towards each other across
    // zero.
    const ScatterCase cases[] = {
        {"whole centre (132, 232)", 100.0f, 200.0f, 116.0f, 147.0f, 216.0f, 247.0f},
        {"centre 0.5 and -15.5 have 31 positions", -31.5f, -47.5f, -15.0f, 15.0f, -31.0f, -1.0f},
        {"whole negative centre -64", -96.0f, 1100.0f, -80.0f, -49.0f, 1116.0f, 1147.0f},
        {"fraction near zero on x only", -40.25f, 10.75f, -24.0f, 6.0f, 26.0f, 57.0f},
        // A billion pixels out, floats lie 64 apart: both bounds of an axis round to the same
        // value, and every particle starts on it.
        {"a billion pixels down", 100.0f, 1e9f, 116.0f, 147.0f, 1e9f, 1e9f},
        {"a billion pixels left", -1e9f, 200.0f, -1e9f, -1e9f, 216.0f, 247.0f},
        {"a billion pixels out on both axes", 1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f},
    };
    for (const ScatterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ExplosionParticleEffect explosion = NewExplosionParticleEffect(c.cornerX, c.cornerY);
        const std::vector<Particle> particles = allParticles(explosion);
        ASSERT_EQ(particles.size(), 3500U);
        std::set<float> xs, ys;
        for (const Particle& p : particles) {
            ASSERT_EQ(p.originX, std::floor(p.originX));
            ASSERT_EQ(p.originY, std::floor(p.originY));
            xs.insert(p.originX);
            ys.insert(p.originY);
        }
        EXPECT_EQ(*xs.begin(), c.minX);
        EXPECT_EQ(*xs.rbegin(), c.maxX);
        // Start points are whole, so a full range has max - min + 1 distinct values: 147 - 116 + 1
        // = 32. Where both bounds are 1e9 this gives 1. With 3500 particles, missing one of 32
        // positions by chance is out of the question in practice.
        EXPECT_EQ(xs.size(), static_cast<std::size_t>(c.maxX - c.minX + 1.0f));
        EXPECT_EQ(*ys.begin(), c.minY);
        EXPECT_EQ(*ys.rbegin(), c.maxY);
        EXPECT_EQ(ys.size(), static_cast<std::size_t>(c.maxY - c.minY + 1.0f));
    }
}

TEST_F(ExplosionTest, SpeedsStopOneHundredthShortOnThePositiveSide) {
    const ExplosionParticleEffect explosion = NewExplosionParticleEffect(800.0f, 400.0f);
    struct Colour {
        const char* name;
        const std::vector<Particle>* list;
        int lowest;
        int highest;
    };
    // Bounds are in hundredths of a pixel per millisecond and both are included: white runs from
    // -0.08 to 0.07, which is 16 speeds, yellow has 24 and orange 32.
    for (const Colour& c : {Colour{"white", &explosion.whiteParticles, -8, 7},
                            Colour{"yellow", &explosion.yellowParticles, -12, 11},
                            Colour{"orange", &explosion.orangeParticles, -16, 15}}) {
        SCOPED_TRACE(c.name);
        std::set<float> expected;
        for (int hundredths = c.lowest; hundredths <= c.highest; ++hundredths) {
            // The sets are compared exactly, so each expected speed is made by dividing a whole
            // number in float. Adding up steps of 0.01 would collect rounding errors and match
            // nothing.
            expected.insert(static_cast<float>(hundredths) / 100.0f);
        }
        std::set<float> speedsX, speedsY;
        for (const Particle& p : *c.list) {
            speedsX.insert(p.velocityX);
            speedsY.insert(p.velocityY);
        }
        EXPECT_EQ(speedsX, expected) << "horizontal speeds";
        EXPECT_EQ(speedsY, expected) << "vertical speeds";
    }
}

struct LifetimeCase {
    const char* name;
    std::vector<float> deltas;
    bool visible;
};

TEST_F(ExplosionTest, VanishesOnceTheSummedDeltasReach250Milliseconds) {
    // The sums matter, not the number of frames: 249.5 and 249.9 are still visible, while 250 is
    // already over. Twenty frames of 16 ms pass the end at the sixteenth, where the sum is 256,
    // and the rest check that an expired burst stays gone.
    const LifetimeCase cases[] = {
        {"fresh", {}, true},
        {"100 + 100 + 49.5", {100.0f, 100.0f, 49.5f}, true},
        {"one frame of 249.9", {249.9f}, true},
        {"100 + 100 + 50", {100.0f, 100.0f, 50.0f}, false},
        {"one frame of exactly 250", {250.0f}, false},
        {"a first frame longer than the burst", {400.0f}, false},
        {"16 ms frames past the end", std::vector<float>(20, 16.0f), false},
    };
    // The corner at 448 puts the centre at 480, the middle of this area. The fastest squares
    // travel about 0.16 * 250 = 40 pixels, so none leaves it before the burst ends.
    const SDL_Rect area{400, 400, 160, 160};
    for (const LifetimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExplosionParticleEffect explosion = NewExplosionParticleEffect(448.0f, 448.0f);
        for (float delta : c.deltas) {
            explosion.Update(delta);
        }
        int alive = 0;
        for (const Particle& p : allParticles(explosion)) {
            alive += p.IsAlive() ? 1 : 0;
        }
        EXPECT_EQ(alive, c.visible ? 3500 : 0) << "all particles share one lifetime";
        screen().clear();
        explosion.Draw(screen().renderer());
        if (c.visible) {
            EXPECT_GT(countNonBlack(screen(), area), 0);
        } else {
            EXPECT_EQ(countNonBlack(screen(), area), 0) << "an expired burst draws nothing";
        }
    }
}

TEST_F(ExplosionTest, ParticlesStopWhereTheyWereInTheUpdateTheyExpired) {
    ExplosionParticleEffect explosion = NewExplosionParticleEffect(448.0f, 448.0f);
    explosion.Update(100.0f);
    explosion.Update(100.0f);
    explosion.Update(50.0f);
    for (const Particle& p : explosion.orangeParticles) {
        ASSERT_EQ(p.timeLeft, 0.0f);
        // Only the two 100 ms steps count, as the expiring 50 ms step moves nothing. The additions
        // are grouped as the updates perform them; origin + velocity * 200 could round differently
        // and break the exact comparison.
        ASSERT_EQ(p.currentX, (p.originX + p.velocityX * 100.0f) + p.velocityX * 100.0f);
        ASSERT_EQ(p.currentY, (p.originY + p.velocityY * 100.0f) + p.velocityY * 100.0f);
    }
}

TEST_F(ExplosionTest, WhiteLiesOverYellowOverOrange) {
    ExplosionParticleEffect explosion = NewExplosionParticleEffect(448.0f, 448.0f);
    explosion.Update(120.0f);
    explosion.Draw(screen().renderer());
    const SDL_Rect area{400, 400, 160, 160};
    EXPECT_TRUE(screenShows(screen(), area,
                            paintSquares(area,
                                         {&explosion.orangeParticles, &explosion.yellowParticles,
                                          &explosion.whiteParticles},
                                         true)));

    // The same facts at single spots: each colour moved onto a spot of the one below it.
    explosion.yellowParticles[0].currentX = explosion.orangeParticles[0].currentX = 100.0f;
    explosion.yellowParticles[0].currentY = explosion.orangeParticles[0].currentY = 100.0f;
    explosion.whiteParticles[0].currentX = explosion.yellowParticles[1].currentX = 200.0f;
    explosion.whiteParticles[0].currentY = explosion.yellowParticles[1].currentY = 100.0f;
    screen().clear();
    explosion.Draw(screen().renderer());
    EXPECT_EQ(screen().pixel(104, 104), burstYellow) << "yellow over orange";
    EXPECT_EQ(screen().pixel(204, 104), burstWhite) << "white over yellow";
}

TEST_F(ExplosionTest, LeavesDeadParticlesOffTheScreen) {
    ExplosionParticleEffect explosion = NewExplosionParticleEffect(448.0f, 448.0f);
    explosion.Update(40.0f);
    explosion.Draw(screen().renderer());  // so the white squares have been on the screen once
    // Only the flag is cleared while time is still left, so the drawing has to go by the flag of
    // each particle and not by the age of the burst.
    for (Particle& p : explosion.whiteParticles) {
        p.alive = false;
    }
    screen().clear();
    explosion.Draw(screen().renderer());
    const SDL_Rect area{380, 380, 200, 200};
    EXPECT_EQ(screen().countPixels(area, burstWhite), 0) << "dead white particles were drawn";
    EXPECT_GT(screen().countPixels(area, burstYellow), 0);

    // Drawn on its own, a dead particle still shows.
    explosion.whiteParticles[0].Draw(screen().renderer());
    // The count was 0 just before and the screen has not been cleared, so 64 is exactly this one 8
    // by 8 square, drawn on top of the others.
    EXPECT_EQ(screen().countPixels(area, burstWhite), 64);
}

// Without graphics memory for its picture, a burst still shows: its live squares filled one by
// one, in the same layers.
TEST_F(ExplosionTest, WithoutACanvasFillsTheSameLiveSquares) {
    ExplosionParticleEffect explosion = NewExplosionParticleEffect(448.0f, 448.0f);
    explosion.Update(40.0f);
    // Every second white square is dead, so the result is right only if the fallback checks each
    // particle and does not treat a list as a whole.
    for (std::size_t i = 0; i < explosion.whiteParticles.size(); i += 2) {
        explosion.whiteParticles[i].alive = false;
    }
    // Stays in force until the end of the test and is set up before the burst's first Draw, so no
    // picture exists yet that the burst could reuse.
    const FailingTextures failing;
    explosion.Draw(screen().renderer());
    const SDL_Rect area{380, 380, 200, 200};
    EXPECT_TRUE(screenShows(screen(), area,
                            paintSquares(area,
                                         {&explosion.orangeParticles, &explosion.yellowParticles,
                                          &explosion.whiteParticles},
                                         true)));
}

TEST_F(ExplosionTest, ExpiredBurstLeavesEveryParticleAloneAndDrawsNothing) {
    ExplosionParticleEffect explosion = NewExplosionParticleEffect(448.0f, 448.0f);
    // The burst is drawn once at 200 ms, while alive, so it may hold a picture by the time 50 ms
    // more ends it. Expired updates and draws must not bring that picture back.
    explosion.Update(200.0f);
    explosion.Draw(screen().renderer());
    explosion.Update(50.0f);
    const ExplosionParticleEffect expired = copyOfParticles(explosion);

    screen().clear();
    const SurfacePtr blank = screen().snapshot();
    // Mixes normal frames with a zero-length and a very long one. Had the particles gone on
    // ageing, their timeLeft would have dropped below the recorded state.
    for (float delta : {16.0f, 0.0f, 1000.0f, 17.0f}) {
        explosion.Update(delta);
        explosion.Draw(screen().renderer());
    }
    EXPECT_TRUE(sameExplosion(explosion, expired));
    const SurfacePtr after = screen().snapshot();
    EXPECT_EQ(differingPixels(after.get(), blank.get()), 0);
}

TEST_F(ExplosionTest, LiveBurstAgesEachParticleExactlyAsItsOwnUpdateWould) {
    ExplosionParticleEffect explosion = NewExplosionParticleEffect(612.5f, 87.25f);
    // Taken before the first update, so both bursts start from identical particles without drawing
    // random numbers again.
    ExplosionParticleEffect byHand = copyOfParticles(explosion);
    // Sums to exactly 250 on the fifth step; the last steps come after the end.
    for (float delta : {16.0f, 0.0f, 33.25f, 100.0f, 100.75f, 16.0f, 3.0f}) {
        SCOPED_TRACE(::testing::Message() << "after a further " << delta << " ms");
        explosion.Update(delta);
        updateOneByOne(byHand, delta);
        // Compared after each step rather than once at the end, so the trace names the delta at
        // which the two part.
        ASSERT_TRUE(sameExplosion(explosion, byHand));
    }
    // Makes sure the deltas really carried the burst past its end; otherwise the loop would have
    // compared live particles only.
    EXPECT_FALSE(explosion.whiteParticles.front().IsAlive());
}

}  // namespace
}  // namespace meteorkeys::testing
