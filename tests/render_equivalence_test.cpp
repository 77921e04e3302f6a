// The fast ways of drawing must put exactly the pixels on the screen that the plain way does:
// one filled rectangle per square, in list order.

#include <string>
#include <vector>

#include "background.h"
#include "particles.h"
#include "session.h"
#include "state.h"
#include "support.h"
#include "text.h"
#include "viewport.h"

namespace meteorkeys::testing {
namespace {

using RenderEquivalenceTest = GameTest;

// Something to draw over, so that a burst which painted its empty pixels would show: a dark
// ground with stripes of the burst's own colours and of an asteroid label.
void paintBackdrop(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 0, 43, 54, 255);
    SDL_RenderClear(renderer);
    const SDL_Color stripes[] = {
        {255, 160, 40, 255}, {255, 255, 155, 255}, {255, 255, 255, 255}, {220, 50, 47, 255}};
    for (int i = 0; i < 48; ++i) {
        const SDL_Color& c = stripes[i % 4];
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        const SDL_Rect stripe{i * 40, 0, 13, ScreenHeight};
        SDL_RenderFillRect(renderer, &stripe);
    }
}

// Draws a picture twice on the same screen, the fast way and the plain way, and says how many
// pixels differ.
template <typename Fast, typename Plain>
int pixelsThatDiffer(SoftwareScreen& screen, Fast fast, Plain plain) {
    paintBackdrop(screen.renderer());
    fast();
    const SurfacePtr drawn = screen.snapshot();
    paintBackdrop(screen.renderer());
    plain();
    const SurfacePtr expected = screen.snapshot();
    const int differing = differingPixels(drawn.get(), expected.get());
    if (differing != 0) {
        screen.save(::testing::TempDir() + "burst_drawn.png");
    }
    return differing;
}

// Pixels that differ between a burst drawn its own way and `plain`'s squares filled one by one.
int burstPixelsThatDiffer(SoftwareScreen& screen, ExplosionParticleEffect& burst,
                          ExplosionParticleEffect& plain) {
    return pixelsThatDiffer(
        screen, [&] { burst.Draw(screen.renderer()); },
        [&] { drawBurstOneByOne(screen.renderer(), plain); });
}

// Kills every n-th square of a burst, as if those had run out on their own.
void killEvery(ExplosionParticleEffect& burst, std::size_t n) {
    for (auto* list : {&burst.whiteParticles, &burst.yellowParticles, &burst.orangeParticles}) {
        for (std::size_t i = 0; i < list->size(); i += n) {
            (*list)[i].alive = false;
        }
    }
}

// How a test burst is laid out before its first frame.
struct BurstCase {
    const char* name;
    float x, y;                // top-left corner of the destroyed asteroid
    std::size_t killEvery;     // every n-th particle dead, 0 for none
    int killAfterFrames;       // how many frames are drawn before they die
    float stray;               // how far one white square is thrown to the right of the rest
    std::int32_t oddSize;      // the side of one orange square of its own size, 0 for none
    bool manyColours = false;  // every other yellow square in a colour of its own
};

ExplosionParticleEffect burstFor(const BurstCase& c) {
    ExplosionParticleEffect burst = NewExplosionParticleEffect(c.x, c.y);
    burst.whiteParticles[7].currentX += c.stray;
    if (c.oddSize > 0) {
        burst.orangeParticles[11].rectangle.w = c.oddSize;
        burst.orangeParticles[11].rectangle.h = c.oddSize;
    }
    if (c.manyColours) {
        for (std::size_t i = 0; i < burst.yellowParticles.size(); i += 2) {
            burst.yellowParticles[i].blue = static_cast<std::uint8_t>(i % 251);
        }
    }
    return burst;
}

// One frame of a test burst's life: its squares killed on the frame its case names, then aged.
void ageBurst(ExplosionParticleEffect& burst, const BurstCase& c, int frame, float delta) {
    if (c.killEvery > 0 && frame == c.killAfterFrames) {
        killEvery(burst, c.killEvery);
    }
    burst.Update(delta);
}

// A burst drawn through its lifetime, frame after frame on its own canvas, shows at every moment
// what one rectangle per live square shows, and leaves each square's rectangle as that would.
TEST_F(RenderEquivalenceTest, BurstShowsTheSamePixelsAsOneRectanglePerSquare) {
    const BurstCase cases[] = {
        {"in the open", 900.0f, 500.0f, 0, 0, 0.0f, 0},
        {"across the left edge", -40.0f, 600.0f, 0, 0, 0.0f, 0},
        {"across the top edge", 700.0f, -50.0f, 0, 0, 0.0f, 0},
        {"across the top-right corner", 1880.0f, -40.0f, 0, 0, 0.0f, 0},
        {"across the bottom-right corner", 1890.0f, 1050.0f, 0, 0, 0.0f, 0},
        {"across the bottom-left corner", -30.0f, 1050.0f, 0, 0, 0.0f, 0},
        {"wholly off the screen", 2100.0f, 300.0f, 0, 0, 0.0f, 0},
        {"with every third particle dead from the start", 1200.0f, 300.0f, 3, 0, 0.0f, 0},
        {"with every third particle dying after two frames", 300.0f, 300.0f, 3, 2, 0.0f, 0},
        {"with a stray square 150 px away", 1000.0f, 400.0f, 0, 0, 150.0f, 0},
        {"with a stray square 600 px away", 1000.0f, 400.0f, 0, 0, 600.0f, 0},
        {"with a stray square a billion px away", 1000.0f, 400.0f, 0, 0, 1e9f, 0},
        {"with one square twice the size", 500.0f, 700.0f, 0, 0, 0.0f, 16},
        {"at a fractional corner", 612.5f, 87.25f, 0, 0, 0.0f, 0},
        {"in a thousand runs of colours", 800.0f, 600.0f, 0, 0, 0.0f, 0, true},
    };
    for (const BurstCase& c : cases) {
        ExplosionParticleEffect burst = burstFor(c);
        int frame = 0;
        // Ages 0, 16, 16 again (drawn a second time before it moves), 49.5, 149.5, 249.25,
        // 249.75, then expired.
        for (float delta : {0.0f, 16.0f, 0.0f, 33.5f, 100.0f, 99.75f, 0.5f, 0.25f}) {
            ageBurst(burst, c, frame++, delta);
            SCOPED_TRACE(::testing::Message() << c.name << ", " << burst.timeLeft << " ms left");
            ExplosionParticleEffect plain = copyOfParticles(burst);
            EXPECT_EQ(burstPixelsThatDiffer(screen(), burst, plain), 0);
            EXPECT_TRUE(sameExplosion(burst, plain));
        }
    }
}

// On other screens the squares are the screen's own pixels: smaller, or up to four times as
// large each way, where a burst spreads over some 480 pixels. One burst is drawn on every screen
// in turn, frame after frame, so its picture follows each change of renderer, of scale and of the
// bars alone. The screens from 1920 x 1080 up are looked at through their top-left 1024 x 1024
// pixels, where the bursts are placed.
TEST_F(RenderEquivalenceTest, BurstOnEveryScreenShowsTheSamePixelsAsOneRectanglePerSquare) {
    struct Screen {
        int width;
        int height;
        bool corner;  // drawn through its top-left corner
    };
    const Screen screens[] = {
        {1366, 768, false}, {2560, 1600, false},  // bars above and below
        {1920, 1080, true}, {1920, 1200, true},   // the same scale, moved down by the bars
        {3840, 2160, true}, {5120, 2880, true},  {7680, 4320, true}};
    SoftwareScreen laptop(1366, 768);
    SoftwareScreen tall(2560, 1600);
    SoftwareScreen corner(1024, 1024);
    const BurstCase cases[] = {
        {"in the open", 90.0f, 70.0f, 0, 0, 0.0f, 0},
        {"across the top-left corner", -40.0f, -30.0f, 0, 0, 0.0f, 0},
        {"with every third particle dying after a frame", 120.0f, 60.0f, 3, 1, 0.0f, 0},
        {"with a stray square 600 px away", 60.0f, 100.0f, 0, 0, 600.0f, 0},
        {"with one square twice the size", 100.0f, 90.0f, 0, 0, 0.0f, 16},
    };
    for (const BurstCase& c : cases) {
        ExplosionParticleEffect burst = burstFor(c);
        int frame = 0;
        for (float delta : {0.0f, 60.0f, 120.0f, 69.0f}) {
            ageBurst(burst, c, frame++, delta);
            for (const Screen& size : screens) {
                SoftwareScreen& target =
                    size.corner ? corner : (size.width == 1366 ? laptop : tall);
                applicationRenderer = target.renderer();
                if (size.corner) {
                    applicationViewport = ViewportFor(size.width, size.height);
                    const SDL_Rect area = applicationViewport.Area();
                    SDL_RenderSetClipRect(target.renderer(), &area);  // as on the whole screen
                } else {
                    fitToScreen();  // and the bars' clip
                }
                SCOPED_TRACE(::testing::Message()
                             << c.name << ", " << burst.timeLeft << " ms left, on " << size.width
                             << " x " << size.height);
                ExplosionParticleEffect plain = copyOfParticles(burst);
                EXPECT_EQ(burstPixelsThatDiffer(target, burst, plain), 0);
                EXPECT_TRUE(sameExplosion(burst, plain));
            }
        }
    }
    applicationRenderer = screen().renderer();
    fitToScreen();
}

void resizeSquare(Particle& particle, std::int32_t side) {
    particle.rectangle.w = side;
    particle.rectangle.h = side;
}

// A burst changed where it stands between two frames, no square having moved, shows the change:
// whatever the picture of the first frame was made from, the second shows what it now holds.
TEST_F(RenderEquivalenceTest, BurstChangedInPlaceBetweenTwoFramesShowsTheChange) {
    using Change = void (*)(ExplosionParticleEffect&);
    struct Case {
        const char* name;
        Change before;  // before the first frame, or null
        Change change;  // between the two frames
    };
    const Case cases[] = {
        {"a colour changed", nullptr,
         [](ExplosionParticleEffect& burst) {
             for (Particle& particle : burst.yellowParticles) {
                 particle.blue = 115;
             }
         }},
        {"a square grown", nullptr,
         [](ExplosionParticleEffect& burst) { resizeSquare(burst.orangeParticles[5], 20); }},
        {"a grown square back to the size of the rest",
         [](ExplosionParticleEffect& burst) { resizeSquare(burst.orangeParticles[5], 20); },
         [](ExplosionParticleEffect& burst) { resizeSquare(burst.orangeParticles[5], 8); }},
        {"every square grown", nullptr,
         [](ExplosionParticleEffect& burst) {
             for (auto* list :
                  {&burst.whiteParticles, &burst.yellowParticles, &burst.orangeParticles}) {
                 for (Particle& particle : *list) {
                     resizeSquare(particle, 10);
                 }
             }
         }},
        {"the last square drawn given a negative size", nullptr,
         [](ExplosionParticleEffect& burst) { resizeSquare(burst.whiteParticles.back(), -8); }},
        {"a yellow square replaced by a white one in its place", nullptr,
         [](ExplosionParticleEffect& burst) {
             burst.yellowParticles.back().alive = false;
             burst.whiteParticles.front().alive = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExplosionParticleEffect burst = NewExplosionParticleEffect(900.0f, 500.0f);
        burst.Update(80.0f);
        if (c.before != nullptr) {
            c.before(burst);
        }
        // The squares that change stand apart, where nothing covers them: the last yellow one,
        // the first white one (dead until the change brings it out) on the same spot, and an
        // orange one.
        for (Particle* particle : {&burst.yellowParticles.back(), &burst.whiteParticles.front()}) {
            particle->currentX = 700.0f;
            particle->currentY = 440.0f;
        }
        burst.whiteParticles.front().alive = false;
        burst.orangeParticles[5].currentX = 760.0f;
        burst.orangeParticles[5].currentY = 440.0f;
        burst.Draw(screen().renderer());
        c.change(burst);
        ExplosionParticleEffect plain = copyOfParticles(burst);
        EXPECT_EQ(burstPixelsThatDiffer(screen(), burst, plain), 0);
    }
}

// Whatever the scale, a live burst reaches the screen in one copy of its picture in every frame
// of its life, the picture growing as the burst spreads, never as thousands of squares filled
// one by one.
TEST_F(RenderEquivalenceTest, LiveBurstIsDrawnWithoutFillsAtEveryScale) {
    SoftwareScreen corner(1024, 1024);
    applicationRenderer = corner.renderer();
    for (const double scale : {0.5, 1.0, 2.0, 2.5, 4.0, 6.0}) {
        SCOPED_TRACE(::testing::Message() << "at a scale of " << scale);
        applicationViewport = ViewportFor(static_cast<std::int32_t>(ScreenWidth * scale),
                                          static_cast<std::int32_t>(ScreenHeight * scale));
        ExplosionParticleEffect burst = NewExplosionParticleEffect(40.0f, 40.0f);
        for (const float delta : {50.0f, 50.0f, 100.0f, 40.0f}) {
            SCOPED_TRACE(::testing::Message() << burst.timeLeft - delta << " ms left");
            burst.Update(delta);
            corner.clear();
            const DrawLog log;
            burst.Draw(corner.renderer());
            for (const SDL_Color colour :
                 {SDL_Color{255, 255, 255, 255}, SDL_Color{255, 255, 155, 255},
                  SDL_Color{255, 160, 40, 255}}) {
                EXPECT_EQ(log.fills(colour).size(), 0U) << ::testing::PrintToString(colour);
                EXPECT_GT(corner.countPixels(SDL_Rect{0, 0, 1024, 1024}, colour), 0)
                    << ::testing::PrintToString(colour);
            }
        }
    }
    applicationRenderer = screen().renderer();
    fitToScreen();
}

TEST_F(RenderEquivalenceTest, BeamShowsTheSamePixelsAsOneRectanglePerSquare) {
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    for (float delta : {0.0f, 16.0f, 45.5f, 17.0f, 1000.0f, 3.25f, 77.0f}) {
        SCOPED_TRACE(::testing::Message() << "after an update of " << delta << " ms");
        beam.Update(delta);
        JetBeamParticleEffect plain = beam;
        EXPECT_EQ(pixelsThatDiffer(
                      screen(), [&] { beam.Draw(screen().renderer()); },
                      [&] { drawBeamOneByOne(screen().renderer(), plain); }),
                  0);
        EXPECT_TRUE(sameParticles("yellow", beam.yellowParticles, plain.yellowParticles));
        EXPECT_TRUE(sameParticles("orange", beam.orangeParticles, plain.orangeParticles));
    }
}

// A wave draws its asteroids and bursts in list order; a dozen overlapping bursts, more than
// there are burst textures, must keep that layering with each other and with the labels.
TEST_F(RenderEquivalenceTest, WaveOfAsteroidsAndOverlappingBurstsKeepsItsLayering) {
    startNewGame();
    for (int i = 0; i < 24; ++i) {
        const float x = 200.0f + 55.0f * static_cast<float>(i % 12);
        const float y = 300.0f + 70.0f * static_cast<float>(i / 12);
        auto asteroid = makeAsteroid(i % 2 == 0 ? "department" : "car", x, y);
        if (i % 2 == 1) {
            asteroid->Destroy();
            asteroid->explosion->Update(static_cast<float>(10 * i));
        }
        currentGame->asteroids.push_back(std::move(asteroid));
    }
    const auto plainWave = [&] {
        for (const auto& asteroid : currentGame->asteroids) {
            if (asteroid->IsAlive()) {
                asteroid->Draw(screen().renderer());
            } else if (asteroid->explosion) {
                drawBurstOneByOne(screen().renderer(), *asteroid->explosion);
            }
        }
    };
    EXPECT_EQ(pixelsThatDiffer(
                  screen(), [&] { currentGame->Draw(screen().renderer()); }, plainWave),
              0);
    // Drawn again, as the next frame does, with every burst texture already in use once.
    EXPECT_EQ(pixelsThatDiffer(
                  screen(), [&] { currentGame->Draw(screen().renderer()); }, plainWave),
              0);
}

TEST_F(RenderEquivalenceTest, BurstDrawnOnTwoRenderersInTurnIsRightOnEach) {
    SoftwareScreen other;
    ExplosionParticleEffect burst = NewExplosionParticleEffect(800.0f, 450.0f);
    burst.Update(90.0f);
    ExplosionParticleEffect plain = copyOfParticles(burst);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        EXPECT_EQ(burstPixelsThatDiffer(screen(), burst, plain), 0) << "on the game's screen";
        EXPECT_EQ(burstPixelsThatDiffer(other, burst, plain), 0) << "on a second screen";
    }
}

// A text and an image drawn on two renderers in turn are each on the renderer that draws them,
// texel for pixel as a copy of their pixels made there.
TEST_F(RenderEquivalenceTest, TextsAndImagesDrawnOnTwoRenderersInTurnAreRightOnEach) {
    SoftwareScreen other;
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    asteroidFont = openFont(fontPath, asteroidFontSize);
    const auto asteroid = makeAsteroid("department", 600.0f, 400.0f);
    Text label = NewText(fontPath, 42);
    label.Update("* New Game *", applicationRenderer);
    const auto drawnOn = [&](SoftwareScreen& target) {
        target.clear();
        asteroid->Draw(target.renderer());
        label.Draw(target.renderer(), 700, 700);
        return target.snapshot();
    };
    const SurfacePtr first = drawnOn(screen());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const SurfacePtr there = drawnOn(other);
        EXPECT_EQ(differingPixels(first.get(), there.get()), 0) << "on a second screen";
        const SurfacePtr back = drawnOn(screen());
        EXPECT_EQ(differingPixels(first.get(), back.get()), 0) << "back on the game's screen";
    }
}

// A layer of stars filled together must match one Star::Draw per star, and leave every star's
// square where drawing it alone would: moved when on the screen, untouched when not.
TEST_F(RenderEquivalenceTest, StarLayerShowsTheSamePixelsAsOneRectanglePerStar) {
    struct Layer {
        const char* name;
        Background background;
    };
    Background edges = NewBackground(8, 4, 4, 0.4f);
    const float places[][2] = {{10.0f, -1.0f},    {20.0f, -0.5f},    {30.0f, 1080.0f},
                               {1920.0f, 500.0f}, {1919.5f, 0.0f},   {-0.25f, 40.0f},
                               {700.0f, 1080.5f}, {1917.0f, 1077.0f}};
    for (std::size_t i = 0; i < edges.stars.size(); ++i) {
        edges.stars[i].x = places[i][0];
        edges.stars[i].y = places[i][1];
        edges.stars[i].rectangle.x = -7;
        edges.stars[i].rectangle.y = -7;
    }
    Layer layers[] = {
        {"the far layer of 100", NewBackground(100, 1, 1, 0.2f)},
        {"a layer of 300, more than one batch", NewBackground(300, 2, 3, 0.3f)},
        {"stars on and just off every edge", std::move(edges)},
        {"an empty layer", NewBackground(0, 1, 1, 0.2f)},
    };
    for (Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        Background plain = layer.background;
        EXPECT_EQ(pixelsThatDiffer(
                      screen(), [&] { layer.background.Draw(screen().renderer()); },
                      [&] {
                          for (Star& star : plain.stars) {
                              star.Draw(screen().renderer());
                          }
                      }),
                  0);
        for (std::size_t i = 0; i < plain.stars.size(); ++i) {
            const SDL_Rect& batched = layer.background.stars[i].rectangle;
            const SDL_Rect& alone = plain.stars[i].rectangle;
            EXPECT_TRUE(batched.x == alone.x && batched.y == alone.y)
                << "star " << i << " square at (" << batched.x << ", " << batched.y
                << ") instead of (" << alone.x << ", " << alone.y << ")";
        }
    }
}

}  // namespace
}  // namespace meteorkeys::testing
