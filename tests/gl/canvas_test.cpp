// Every kind of drawing the game does, through its canvas on the renderer players get (SDL's
// accelerated renderer: OpenGL on Mesa's llvmpipe under Xvfb here), held against plain SDL calls
// for the same picture on the same renderer, pixel for pixel. The unit tests draw on SDL's
// software renderer; this is the path a player's frames take.
//
// Run under an X server whose screen is the size to test: the window covers it, so that the
// layout is scaled as on a player's screen of that size.

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "canvas.h"
#include "game.h"
#include "particles.h"
#include "player.h"
#include "random.h"
#include "session.h"
#include "state.h"
#include "text.h"

namespace meteorkeys::testing {
namespace {

constexpr SDL_Color labelBackground{0, 43, 54, 255};

// The window and renderer of the whole run, made as the game makes them, without a depth
// buffer, on an X server screen of the size under test.
class AcceleratedScreen : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(chdir(METEORKEYS_SOURCE_DIR), 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        SDL_Rect bounds{};
        ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        window.reset(SDL_CreateWindow("Meteorkeys", 0, 0, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS));
        ASSERT_TRUE(window) << SDL_GetError();
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
        ASSERT_TRUE(renderer) << SDL_GetError();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer.get(), &info);
        ASSERT_NE(info.flags & SDL_RENDERER_ACCELERATED, 0U) << info.name << " is not accelerated";
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(renderer.get(), &width, &height);
        ASSERT_EQ(width, bounds.w);
        ASSERT_EQ(height, bounds.h);
        std::printf("drawing with SDL's %s renderer on a %d x %d screen\n", info.name, width,
                    height);
    }
    void TearDown() override {
        resetAllState();
        applicationRenderer = nullptr;
        renderer.reset();
        window.reset();
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }

    static inline WindowPtr window;
    static inline RendererPtr renderer;
};

[[maybe_unused]] ::testing::Environment* const screenEnvironment =
    ::testing::AddGlobalTestEnvironment(new AcceleratedScreen);

class AcceleratedCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        seedRandom(20270103);
        applicationRenderer = AcceleratedScreen::renderer.get();
        fitToScreen();
        asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
        ASSERT_TRUE(asteroidTexture);
        asteroidFont = openFont(fontPath, asteroidFontSize);
    }
    void TearDown() override { resetAllState(); }

    static SDL_Renderer* renderer() { return applicationRenderer; }
    static const Viewport& view() { return applicationViewport; }
};

// Stripes of the colours the game draws with and of others, for every picture to lie on, so
// that a picture that blends where it should not, or leaves out what it should draw, shows.
void paintBackdrop() {
    SDL_SetRenderDrawColor(applicationRenderer, 10, 20, 30, 255);
    SDL_RenderClear(applicationRenderer);
    const SDL_Color stripes[] = {{0, 43, 54, 255},
                                 {220, 50, 47, 255},
                                 {255, 160, 40, 255},
                                 {255, 255, 255, 255},
                                 {90, 200, 120, 255}};
    for (int i = 0; i * 23 < applicationViewport.screenWidth; ++i) {
        const SDL_Color& c = stripes[i % 5];
        SDL_SetRenderDrawColor(applicationRenderer, c.r, c.g, c.b, c.a);
        const SDL_Rect stripe{i * 23, 0, 9, applicationViewport.screenHeight};
        SDL_RenderFillRect(applicationRenderer, &stripe);
    }
}

std::vector<std::uint32_t> readScreen() {
    const Viewport& view = applicationViewport;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(view.screenWidth) *
                                      static_cast<std::size_t>(view.screenHeight));
    SDL_RenderReadPixels(applicationRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                         view.screenWidth * 4);
    return pixels;
}

// Draws `drawn` and `plain` over the same backdrop and says where their pictures differ.
::testing::AssertionResult samePicture(const std::function<void()>& drawn,
                                       const std::function<void()>& plain) {
    paintBackdrop();
    drawn();
    const std::vector<std::uint32_t> got = readScreen();
    paintBackdrop();
    plain();
    const std::vector<std::uint32_t> expected = readScreen();
    SDL_RenderPresent(applicationRenderer);
    int differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if ((got[i] & 0xFFFFFFU) != (expected[i] & 0xFFFFFFU)) {
            first = differing++ == 0 ? i : first;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    const auto width = static_cast<std::size_t>(applicationViewport.screenWidth);
    char at[128];
    std::snprintf(at, sizeof at, "; the first at (%zu, %zu) is %06X for %06X", first % width,
                  first / width, got[first] & 0xFFFFFFU, expected[first] & 0xFFFFFFU);
    return ::testing::AssertionFailure() << differing << " pixels differ" << at;
}

// A text rendered now and copied whole, texel for pixel, with its corner at a layout point.
void copyTextPlainly(TTF_Font* font, const std::string& text, SDL_Color color, SDL_Point corner) {
    const SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), color));
    ASSERT_TRUE(surface);
    const TexturePtr texture =
        adoptTexture(SDL_CreateTextureFromSurface(applicationRenderer, surface.get()));
    const SDL_Point at = applicationViewport.ToScreen(corner);
    const SDL_Rect place{at.x, at.y, surface->w, surface->h};
    SDL_RenderCopy(applicationRenderer, texture.get(), nullptr, &place);
}

TEST_F(AcceleratedCanvasTest, ImagesAreCopiedOntoTheirPlaceScaledAsSdlCopiesThem) {
    const SDL_Rect places[] = {{100, -10, 64, 64}, {1800, 1040, 64, 64}, {500, 300, 200, 90}};
    for (const SDL_Rect& place : places) {
        EXPECT_TRUE(samePicture([&] { Canvas(renderer()).Image(asteroidTexture, place); },
                                [&] {
                                    const SDL_Rect pixels = view().ToScreen(place);
                                    SDL_SetTextureScaleMode(asteroidTexture.get(),
                                                            view().scale == 1.0
                                                                ? SDL_ScaleModeNearest
                                                                : SDL_ScaleModeLinear);
                                    SDL_RenderCopy(renderer(), asteroidTexture.get(), nullptr,
                                                   &pixels);
                                }))
            << place.x << ", " << place.y;
    }
}

TEST_F(AcceleratedCanvasTest, FillsAndTheTypedWordBoxAreSdlsFills) {
    const SDL_Color white{255, 255, 255, 255};
    const std::vector<SDL_Rect> stars{{0, 0, 1, 1}, {1919, 1079, 1, 1}, {640, 333, 4, 4},
                                      {-2, 500, 4, 4}, {1000, 1078, 1, 3}};
    EXPECT_TRUE(samePicture([&] { Canvas(renderer()).Fill(white, stars); },
                            [&] {
                                SDL_SetRenderDrawColor(renderer(), 255, 255, 255, 255);
                                for (const SDL_Rect& star : stars) {
                                    const SDL_Rect pixels = view().ToScreen(star);
                                    SDL_RenderFillRect(renderer(), &pixels);
                                }
                            }));
    const SDL_Rect box{780, 1022, 360, 47};
    const SDL_Color frame{38, 139, 210, 255};
    EXPECT_TRUE(samePicture([&] { Canvas(renderer()).Box(box, 1, frame, labelBackground); },
                            [&] {
                                const SDL_Rect inside = view().ToScreen(box);
                                const SDL_Rect outside = view().Around(inside, 1);
                                SDL_SetRenderDrawColor(renderer(), 38, 139, 210, 255);
                                SDL_RenderFillRect(renderer(), &outside);
                                SDL_SetRenderDrawColor(renderer(), 0, 43, 54, 255);
                                SDL_RenderFillRect(renderer(), &inside);
                            }));
}

TEST_F(AcceleratedCanvasTest, TextIsItsRenderingCopiedTexelForPixel) {
    Font font = openFont(fontPath, 42);
    Raster text;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const SDL_Color colour{238, 232, 213, 255};
    ASSERT_TRUE(renderText(font, "* New Game *", colour, renderer(), text, width, height));
    for (const SDL_Point corner : {SDL_Point{700, 500}, SDL_Point{1850, 1060}}) {
        EXPECT_TRUE(samePicture([&] { Canvas(renderer()).Text(text, corner); },
                                [&] {
                                    copyTextPlainly(font.OpenForScreen(view()), "* New Game *",
                                                    colour, corner);
                                }));
    }
}

// An asteroid's label as the game draws it, painted on the atlas or not, with its frame in the
// colour the text was painted in or another: the frame and background filled, the text blended
// over them. The frame's geometry is worked out here from the layout: the text's box is its
// layout size at the scale or its rendering where that is larger, the background one padding
// beyond it and the frame one border beyond that, each at least a pixel.
TEST_F(AcceleratedCanvasTest, LabelsShowTheirFramesFilledAndTheirTextBlendedOverThem) {
    enum class Way { painted, bare, paintedInAnotherColour };
    const SDL_Color red{220, 50, 47, 255};
    const SDL_Color green{133, 153, 0, 255};
    for (const Way way : {Way::painted, Way::bare, Way::paintedInAnotherColour}) {
        for (const char* word : {"car", "department", "exhibiting"}) {
            SCOPED_TRACE(::testing::Message() << word << ", way " << static_cast<int>(way));
            Raster text;
            std::int32_t width = 0;
            std::int32_t height = 0;
            ASSERT_TRUE(renderText(asteroidFont, word, red, renderer(), text, width, height));
            const LabelFrame painted{red, labelBackground, 1, 1};
            if (way != Way::bare) {
                frameLabel(renderer(), text, SDL_Point{width, height}, painted);
                ASSERT_TRUE(text.IsFramed());
            }
            const LabelFrame frame{way == Way::paintedInAnotherColour ? green : red,
                                   labelBackground, 1, 1};
            const SDL_Point corner{1210, 431};
            EXPECT_TRUE(samePicture(
                [&] { Canvas(renderer()).Label(text, corner, SDL_Point{width, height}, frame); },
                [&] {
                    const SurfacePtr surface(
                        TTF_RenderUTF8_Blended(asteroidFont.OpenForScreen(view()), word, red));
                    const SDL_Point at = view().ToScreen(corner);
                    const SDL_Rect box{at.x, at.y, std::max(view().Length(width), surface->w),
                                       std::max(view().Length(height), surface->h)};
                    const SDL_Rect background = view().Around(box, 1);
                    const SDL_Rect outside = view().Around(background, 1);
                    SDL_SetRenderDrawColor(renderer(), frame.color.r, frame.color.g,
                                           frame.color.b, 255);
                    SDL_RenderFillRect(renderer(), &outside);
                    SDL_SetRenderDrawColor(renderer(), 0, 43, 54, 255);
                    SDL_RenderFillRect(renderer(), &background);
                    copyTextPlainly(asteroidFont.OpenForScreen(view()), word, red, corner);
                }));
        }
    }
}

// The live squares of a burst, orange, then yellow, then white, each filled on its own.
void fillSquaresPlainly(const ExplosionParticleEffect& burst) {
    for (const auto* list : {&burst.orangeParticles, &burst.yellowParticles, &burst.whiteParticles}) {
        for (const Particle& particle : *list) {
            if (!particle.IsAlive()) {
                continue;
            }
            const SDL_Rect square = applicationViewport.ToScreen(
                SDL_Rect{static_cast<int>(particle.currentX), static_cast<int>(particle.currentY),
                         particle.rectangle.w, particle.rectangle.h});
            SDL_SetRenderDrawColor(applicationRenderer, particle.red, particle.green, particle.blue,
                                   255);
            SDL_RenderFillRect(applicationRenderer, &square);
        }
    }
}

// Two bursts in one frame, each over the other's squares, drawn again after they have moved: each
// picture is what filling its squares one by one, orange, yellow, white, leaves.
TEST_F(AcceleratedCanvasTest, SquaresAreWhatFillingEachInTurnLeaves) {
    std::vector<ExplosionParticleEffect> bursts;
    bursts.push_back(NewExplosionParticleEffect(900.0f, 500.0f));
    bursts.push_back(NewExplosionParticleEffect(930.0f, 520.0f));
    bursts.push_back(NewExplosionParticleEffect(-40.0f, 1050.0f));
    const auto fillSquares = [&] {
        for (const ExplosionParticleEffect& burst : bursts) {
            fillSquaresPlainly(burst);
        }
    };
    for (const float delta : {0.0f, 40.0f, 0.0f, 100.0f, 60.0f}) {
        SCOPED_TRACE(::testing::Message() << "after " << delta << " ms more");
        for (ExplosionParticleEffect& burst : bursts) {
            burst.Update(delta);
        }
        EXPECT_TRUE(samePicture(
            [&] {
                for (ExplosionParticleEffect& burst : bursts) {
                    burst.Draw(renderer());
                }
            },
            fillSquares));
    }
}

// The ship over its exhaust, and a whole wave of asteroids in list order, through the game's own
// objects: rocks over earlier labels, a targeted label and a burst among them.
TEST_F(AcceleratedCanvasTest, TheShipAndAWaveShowWhatTheirPartsDrawnPlainlyShow) {
    std::optional<Player> player = NewPlayer(renderer());
    ASSERT_TRUE(player);
    player->Update(37.0f);
    EXPECT_TRUE(samePicture([&] { player->Draw(renderer()); },
                            [&] {
                                JetBeamParticleEffect& beam = player->jetBeam;
                                for (auto* list : {&beam.orangeParticles, &beam.yellowParticles}) {
                                    for (const Particle& particle : *list) {
                                        const SDL_Rect square = view().ToScreen(
                                            SDL_Rect{static_cast<int>(particle.currentX),
                                                     static_cast<int>(particle.currentY),
                                                     particle.rectangle.w, particle.rectangle.h});
                                        SDL_SetRenderDrawColor(renderer(), particle.red,
                                                               particle.green, particle.blue, 255);
                                        SDL_RenderFillRect(renderer(), &square);
                                    }
                                }
                                const SDL_Rect ship = view().ToScreen(player->rectangle);
                                SDL_RenderCopy(renderer(), player->texture.get(), nullptr, &ship);
                            }));

    Game wave;
    for (int i = 0; i < 24; ++i) {
        const float x = 300.0f + static_cast<float>(i * 37 % 200);
        const float y = 60.0f + 31.5f * static_cast<float>(i);
        wave.asteroids.push_back(NewAsteroid(x, y, 0.1f, 1 + i));
    }
    wave.asteroids[3]->Target();
    wave.asteroids[9]->Destroy();
    wave.asteroids[9]->explosion->Update(60.0f);
    // The texts rendered before, as the game renders them before the frames that draw them.
    std::vector<SurfacePtr> texts;
    std::vector<TexturePtr> textures;
    for (const auto& asteroid : wave.asteroids) {
        const SDL_Color color =
            asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
        texts.emplace_back(TTF_RenderUTF8_Blended(asteroidFont.OpenForScreen(view()),
                                                  asteroid->word.c_str(), color));
        textures.push_back(
            adoptTexture(SDL_CreateTextureFromSurface(renderer(), texts.back().get())));
    }
    EXPECT_TRUE(samePicture(
        [&] { wave.Draw(renderer()); },
        [&] {
            for (std::size_t i = 0; i < wave.asteroids.size(); ++i) {
                const Asteroid& asteroid = *wave.asteroids[i];
                if (!asteroid.IsAlive()) {
                    fillSquaresPlainly(*asteroid.explosion);
                    continue;
                }
                const SDL_Rect image{static_cast<int>(asteroid.x), static_cast<int>(asteroid.y),
                                     64, 64};
                const SDL_Rect pixels = view().ToScreen(image);
                SDL_RenderCopy(renderer(), asteroidTexture.get(), nullptr, &pixels);
                const SDL_Color color =
                    asteroid.targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
                const SDL_Point at = view().ToScreen(SDL_Point{
                    image.x + 74, image.y + 32 - asteroid.wordTextureHeight / 2});
                const SDL_Rect box{
                    at.x, at.y, std::max(view().Length(asteroid.wordTextureWidth), texts[i]->w),
                    std::max(view().Length(asteroid.wordTextureHeight), texts[i]->h)};
                const SDL_Rect background = view().Around(box, 1);
                const SDL_Rect outside = view().Around(background, 1);
                SDL_SetRenderDrawColor(renderer(), color.r, color.g, color.b, 255);
                SDL_RenderFillRect(renderer(), &outside);
                SDL_SetRenderDrawColor(renderer(), 0, 43, 54, 255);
                SDL_RenderFillRect(renderer(), &background);
                const SDL_Rect copied{at.x, at.y, texts[i]->w, texts[i]->h};
                SDL_RenderCopy(renderer(), textures[i].get(), nullptr, &copied);
            }
        }));
    wave.asteroids.clear();
}

}  // namespace
}  // namespace meteorkeys::testing
