// Every kind of drawing the game does, through its canvas on the renderer players get (SDL's
// accelerated renderer: OpenGL on Mesa's llvmpipe under Xvfb here), held against plain SDL calls
// for the same picture on the same renderer, pixel for pixel, over stripes and over a plain
// clear, frame after frame. The unit tests draw on SDL's software renderer; this is the path a
// player's frames take.
//
// Run under an X server whose screen is the size to test: the window covers it, so that the
// layout is scaled as on a player's screen of that size.

#include "canvas.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../game_in_play.h"
#include "app.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "particles.h"
#include "player.h"
#include "random.h"
#include "session.h"
#include "state.h"
#include "text.h"
#include "typing.h"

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
        window.reset(SDL_CreateWindow("Meteorkeys", 0, 0, bounds.w, bounds.h,
                                      SDL_WINDOW_BORDERLESS | SDL_WINDOW_OPENGL));
        ASSERT_TRUE(window) << SDL_GetError();
        MakeRenderer();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer.get(), &info);
        ASSERT_NE(info.flags & SDL_RENDERER_ACCELERATED, 0U) << info.name << " is not accelerated";
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(renderer.get(), &width, &height);
        ASSERT_EQ(width, bounds.w);
        ASSERT_EQ(height, bounds.h);
        std::printf("drawing with SDL's %s renderer on a %d x %d screen, LP_NUM_THREADS=%s\n",
                    info.name, width, height,
                    std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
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

    // The window's renderer, made as the game makes it.
    static void MakeRenderer() {
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
        ASSERT_TRUE(renderer) << SDL_GetError();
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

// Stripes of the colours the game draws with and of others, for a picture to lie on, so that a
// picture that blends where it should not, or leaves out what it should draw, shows; or the
// plain black the game clears to, where llvmpipe's linear rasteriser takes every rectangle that
// lies alone.
enum class Backdrop { stripes, plain };

void paintBackdrop(Backdrop backdrop) {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    if (backdrop == Backdrop::plain) {
        return;
    }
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

int largestChannelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFFU);
        const int y = static_cast<int>((b >> shift) & 0xFFU);
        largest = std::max(largest, std::abs(x - y));
    }
    return largest;
}

// Where two readings differ by more than `tolerance` levels in a channel, and by how much at
// most; empty when they do not.
std::string differences(const std::vector<std::uint32_t>& got,
                        const std::vector<std::uint32_t>& expected, int tolerance) {
    int differing = 0;
    int largest = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const int difference = largestChannelDifference(got[i], expected[i]);
        if (difference > tolerance) {
            first = differing++ == 0 ? i : first;
        }
        largest = std::max(largest, difference);
    }
    if (differing == 0) {
        return "";
    }
    const auto width = static_cast<std::size_t>(applicationViewport.screenWidth);
    char at[160];
    std::snprintf(at, sizeof at,
                  " pixels differ, by %d levels at most; the first at (%zu, %zu) is %06X for %06X",
                  largest, first % width, first / width, got[first] & 0xFFFFFFU,
                  expected[first] & 0xFFFFFFU);
    return std::to_string(differing) + at;
}

// Draws `drawn` and `plain` over each backdrop, three frames each, and says where their pictures
// differ by more than `tolerance` levels in a channel.
::testing::AssertionResult samePicture(const std::function<void()>& drawn,
                                       const std::function<void()>& plain, int tolerance = 0) {
    for (const Backdrop backdrop : {Backdrop::stripes, Backdrop::plain}) {
        for (int frame = 1; frame <= 3; ++frame) {
            paintBackdrop(backdrop);
            drawn();
            const std::vector<std::uint32_t> got = readScreen();
            paintBackdrop(backdrop);
            plain();
            const std::vector<std::uint32_t> expected = readScreen();
            SDL_RenderPresent(applicationRenderer);
            const std::string differing = differences(got, expected, tolerance);
            if (!differing.empty()) {
                return ::testing::AssertionFailure()
                       << "over " << (backdrop == Backdrop::plain ? "a plain clear" : "stripes")
                       << " in frame " << frame << ", " << differing;
            }
        }
    }
    return ::testing::AssertionSuccess();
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

// An image at its own size is copied texel for pixel, exactly; at another, it is stretched once
// by SDL's own copy at the corner of a texture of that size and copied from there, the texels
// mixed for each pixel a few bits of floating point from where SDL's copy at that place mixes
// them: at most 3 levels apart.
TEST_F(AcceleratedCanvasTest, ImagesAreCopiedOntoTheirPlaceScaledAsSdlCopiesThem) {
    const SDL_Rect places[] = {{100, -10, 64, 64}, {1800, 1040, 64, 64}, {500, 300, 200, 90}};
    for (const SDL_Rect& place : places) {
        const SDL_Rect pixels = view().ToScreen(place);
        const bool ownSize = pixels.w == 64 && pixels.h == 64;
        EXPECT_TRUE(samePicture(
            [&] { Canvas(renderer()).Image(asteroidTexture, place); },
            [&] {
                SDL_SetTextureScaleMode(asteroidTexture.get(),
                                        ownSize ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
                SDL_RenderCopy(renderer(), asteroidTexture.get(), nullptr, &pixels);
            },
            ownSize ? 0 : 3))
            << place.x << ", " << place.y << ", " << place.w << " x " << place.h;
    }
}

TEST_F(AcceleratedCanvasTest, FillsAndTheTypedWordBoxAreSdlsFills) {
    const std::vector<SDL_Rect> stars{
        {0, 0, 1, 1}, {1919, 1079, 1, 1}, {640, 333, 4, 4}, {-2, 500, 4, 4}, {1000, 1078, 1, 3}};
    // The stars' white, and a colour of each channel's own, so that a fill of any other colour
    // shows.
    for (const SDL_Color colour : {SDL_Color{255, 255, 255, 255}, SDL_Color{220, 50, 147, 255}}) {
        EXPECT_TRUE(samePicture([&] { Canvas(renderer()).Fill(colour, stars); },
                                [&] {
                                    SDL_SetRenderDrawColor(renderer(), colour.r, colour.g, colour.b,
                                                           colour.a);
                                    for (const SDL_Rect& star : stars) {
                                        const SDL_Rect pixels = view().ToScreen(star);
                                        SDL_RenderFillRect(renderer(), &pixels);
                                    }
                                }));
    }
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
        EXPECT_TRUE(samePicture(
            [&] { Canvas(renderer()).Text(text, corner); },
            [&] { copyTextPlainly(font.OpenForScreen(view()), "* New Game *", colour, corner); }));
    }
}

// A label as the game draws one and in frames it never asks for: every field it is given shows,
// the frame and background filled, the text blended over them. The frame's geometry is worked
// out here from the layout: the text's box is its layout size at the scale or its rendering where
// that is larger, the background `padding` beyond it and the frame `border` beyond that, each
// at least a pixel.
TEST_F(AcceleratedCanvasTest, LabelsShowEveryFieldOfTheirFrameWithTheTextBlendedOverIt) {
    const SDL_Color red{220, 50, 47, 255};
    const SDL_Color green{133, 153, 0, 255};
    struct Case {
        const char* name;
        LabelFrame frame;
        SDL_Point extra;  // added to the text's layout size
    };
    const Case cases[] = {
        {"the game's", {red, labelBackground, 1, 1}, {0, 0}},
        {"targeted", {green, labelBackground, 1, 1}, {0, 0}},
        {"another background", {red, SDL_Color{90, 20, 120, 255}, 1, 1}, {0, 0}},
        {"wider padding and border", {green, labelBackground, 4, 3}, {0, 0}},
        {"a larger size", {red, SDL_Color{200, 200, 200, 255}, 2, 1}, {30, 9}},
    };
    for (const Case& c : cases) {
        for (const char* word : {"car", "department", "exhibiting"}) {
            SCOPED_TRACE(::testing::Message() << word << ", " << c.name);
            Raster text;
            std::int32_t width = 0;
            std::int32_t height = 0;
            ASSERT_TRUE(renderText(asteroidFont, word, red, renderer(), text, width, height));
            const SDL_Point size{width + c.extra.x, height + c.extra.y};
            const SDL_Point corner{1210, 431};
            // Drawn first as the game draws it, so that every case finds it on the page.
            Canvas(renderer())
                .Label(text, corner, SDL_Point{width, height},
                       LabelFrame{red, labelBackground, 1, 1});
            EXPECT_TRUE(samePicture(
                [&] { Canvas(renderer()).Label(text, corner, size, c.frame); },
                [&] {
                    const SurfacePtr surface(
                        TTF_RenderUTF8_Blended(asteroidFont.OpenForScreen(view()), word, red));
                    const SDL_Point at = view().ToScreen(corner);
                    const SDL_Rect box{at.x, at.y, std::max(view().Length(size.x), surface->w),
                                       std::max(view().Length(size.y), surface->h)};
                    const SDL_Rect background = view().Around(box, c.frame.padding);
                    const SDL_Rect outside = view().Around(background, c.frame.border);
                    const SDL_Color& f = c.frame.color;
                    const SDL_Color& b = c.frame.background;
                    SDL_SetRenderDrawColor(renderer(), f.r, f.g, f.b, f.a);
                    SDL_RenderFillRect(renderer(), &outside);
                    SDL_SetRenderDrawColor(renderer(), b.r, b.g, b.b, b.a);
                    SDL_RenderFillRect(renderer(), &background);
                    copyTextPlainly(asteroidFont.OpenForScreen(view()), word, red, corner);
                }));
        }
    }
}

// A particle's square filled where it stands, in its colour.
void fillSquarePlainly(const Particle& particle) {
    const SDL_Rect square = applicationViewport.ToScreen(
        SDL_Rect{static_cast<int>(particle.currentX), static_cast<int>(particle.currentY),
                 particle.rectangle.w, particle.rectangle.h});
    SDL_SetRenderDrawColor(applicationRenderer, particle.red, particle.green, particle.blue, 255);
    SDL_RenderFillRect(applicationRenderer, &square);
}

// The live squares of a burst, orange, then yellow, then white, each filled on its own.
void fillSquaresPlainly(const ExplosionParticleEffect& burst) {
    for (const auto* list :
         {&burst.orangeParticles, &burst.yellowParticles, &burst.whiteParticles}) {
        for (const Particle& particle : *list) {
            if (particle.IsAlive()) {
                fillSquarePlainly(particle);
            }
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
    for (const float delta : {0.0f, 40.0f, 100.0f, 60.0f}) {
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

// The wave's pictures drawn plainly: each rock copied whole and scaled, each label's frame and
// background filled and its text, rendered before, copied over them, each burst square by square.
struct PlainWave {
    std::vector<SurfacePtr> texts;
    std::vector<TexturePtr> textures;

    explicit PlainWave(const Game& wave) {
        for (const auto& asteroid : wave.asteroids) {
            const SDL_Color color =
                asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
            texts.emplace_back(TTF_RenderUTF8_Blended(
                asteroidFont.OpenForScreen(applicationViewport), asteroid->word.c_str(), color));
            textures.push_back(adoptTexture(
                SDL_CreateTextureFromSurface(applicationRenderer, texts.back().get())));
        }
    }

    void Draw(const Game& wave) const {
        const Viewport& view = applicationViewport;
        SDL_Renderer* const renderer = applicationRenderer;
        for (std::size_t i = 0; i < wave.asteroids.size(); ++i) {
            const Asteroid& asteroid = *wave.asteroids[i];
            if (!asteroid.IsAlive()) {
                fillSquaresPlainly(*asteroid.explosion);
                continue;
            }
            const SDL_Rect image{static_cast<int>(asteroid.x), static_cast<int>(asteroid.y), 64,
                                 64};
            const SDL_Rect pixels = view.ToScreen(image);
            SDL_SetTextureScaleMode(asteroidTexture.get(),
                                    pixels.w == 64 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer, asteroidTexture.get(), nullptr, &pixels);
            const SDL_Color color =
                asteroid.targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
            const SDL_Point at = view.ToScreen(
                SDL_Point{image.x + 74, image.y + 32 - asteroid.wordTextureHeight / 2});
            const SDL_Rect box{at.x, at.y,
                               std::max(view.Length(asteroid.wordTextureWidth), texts[i]->w),
                               std::max(view.Length(asteroid.wordTextureHeight), texts[i]->h)};
            const SDL_Rect background = view.Around(box, 1);
            const SDL_Rect outside = view.Around(background, 1);
            SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, 255);
            SDL_RenderFillRect(renderer, &outside);
            SDL_SetRenderDrawColor(renderer, 0, 43, 54, 255);
            SDL_RenderFillRect(renderer, &background);
            const SDL_Rect copied{at.x, at.y, texts[i]->w, texts[i]->h};
            SDL_RenderCopy(renderer, textures[i].get(), nullptr, &copied);
        }
    }
};

// The ship over its exhaust, and a whole wave of asteroids in list order, through the game's own
// objects: rocks over earlier labels, a targeted label and a burst among them.
TEST_F(AcceleratedCanvasTest, TheShipAndAWaveShowWhatTheirPartsDrawnPlainlyShow) {
    const bool scaled = view().Length(64) != 64;
    std::optional<Player> player = NewPlayer(renderer());
    ASSERT_TRUE(player);
    player->Update(37.0f);
    EXPECT_TRUE(samePicture([&] { player->Draw(renderer()); },
                            [&] {
                                JetBeamParticleEffect& beam = player->jetBeam;
                                for (auto* list : {&beam.orangeParticles, &beam.yellowParticles}) {
                                    for (const Particle& particle : *list) {
                                        fillSquarePlainly(particle);
                                    }
                                }
                                const SDL_Rect ship = view().ToScreen(player->rectangle);
                                SDL_SetTextureScaleMode(
                                    player->texture.get(),
                                    scaled ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
                                SDL_RenderCopy(renderer(), player->texture.get(), nullptr, &ship);
                            },
                            scaled ? 3 : 0));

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
    const PlainWave plain(wave);
    EXPECT_TRUE(
        samePicture([&] { wave.Draw(renderer()); }, [&] { plain.Draw(wave); }, scaled ? 3 : 0));
    wave.asteroids.clear();
}

// The game view as Application::Render draws it, without presenting it, so that it can be read.
void drawGameView(Application& application) {
    Canvas(applicationRenderer).Clear(SDL_Color{0, 0, 0, 255});
    application.DrawStars();
    currentPlayer->Draw(applicationRenderer);
    currentGame->Draw(applicationRenderer);
    drawLevel(0.0f);
    drawGameOver();
    drawHUD();
    drawCurrentWord();
}

// The renderer replaced in the middle of a game, as when the last monitor goes and comes back:
// everything the layer made on the old one ends with it, and the next frame on the new one is
// the same picture, every text rasterised again and every image uploaded again.
TEST_F(AcceleratedCanvasTest, AGameGoesOnTheSameOnARendererThatReplacedItsOwn) {
    Application application = NewApplication();
    playAGame();
    application.Render();
    drawGameView(application);
    const std::vector<std::uint32_t> before = readScreen();
    Canvas(applicationRenderer).Present();
    const std::int64_t textures = liveTextureCount();

    applicationRenderer = nullptr;
    AcceleratedScreen::renderer.reset();
    EXPECT_LT(liveTextureCount(), textures) << "the layer's textures ended with their renderer";
    AcceleratedScreen::MakeRenderer();
    applicationRenderer = AcceleratedScreen::renderer.get();
    fitToScreen();
    for (const char* frame : {"the first frame on the new renderer", "the next"}) {
        drawGameView(application);
        EXPECT_EQ(differences(readScreen(), before, 0), "") << frame;
        Canvas(applicationRenderer).Present();
    }
}

}  // namespace
}  // namespace meteorkeys::testing
