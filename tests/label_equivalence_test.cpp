// An asteroid's label, painted once into a texture of its own and copied whole, must put exactly
// the pixels on the screen that filling its frame and background and blending its text over them
// does, wherever it stands, whatever colour its frame has and at any scale.

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "game.h"
#include "menu.h"
#include "session.h"
#include "state.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

// Something for the label to cover: stripes of every colour a label uses and some it does not.
void paintStripes(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 10, 20, 30, 255);
    SDL_RenderClear(renderer);
    const SDL_Color stripes[] = {
        {0, 43, 54, 255}, {220, 50, 47, 255}, {133, 153, 0, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 97; ++i) {
        const SDL_Color& c = stripes[i % 4];
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        const SDL_Rect stripe{i * 20, 0, 7, ScreenHeight};
        SDL_RenderFillRect(renderer, &stripe);
    }
}

// One pixel of a 32-bit picture, as it is stored.
std::uint32_t pixelAt(SDL_Surface* picture, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch)[x];
}

// The label drawn the other way the game draws one, as it draws a label whose text is bare: the
// frame and background filled, the text rendered now in `textColor` blended over them.
void drawPlainly(SDL_Renderer* renderer, Asteroid& asteroid, SDL_Color textColor) {
    Font font = openFont(fontPath, asteroidFontSize);
    ASSERT_TRUE(renderText(font, asteroid.word, textColor, renderer, asteroid.wordTexture,
                           asteroid.wordTextureWidth, asteroid.wordTextureHeight));
    asteroid.painted.reset();
    asteroid.Draw(renderer);
}

// Where the label's frame lies in the layout: the text sits 10 pixels right of the 64-pixel
// image, centred on its middle row, inside one pixel of padding and one of border.
SDL_Rect layoutFrame(const Asteroid& asteroid) {
    const int textX = static_cast<int>(asteroid.x) + 64 + 10;
    const int textY = static_cast<int>(asteroid.y) + 32 - asteroid.wordTextureHeight / 2;
    return SDL_Rect{textX - 2, textY - 2, asteroid.wordTextureWidth + 4,
                    asteroid.wordTextureHeight + 4};
}

// Whether the frame and background filled for a label lie where the layout puts its frame, on
// a screen of this scale with the layout's top-left corner at `origin`. On the layout's own
// screen exactly there. Elsewhere each band is a whole number of pixels, at least one, which
// differs from the band's true thickness by `slack`; the text's corner lies within a pixel of
// its place, so the frame's corner lies within that pixel and two bands' slack, and the frame is
// as wide as the text at the layout's size scaled (rounded to half a pixel) or rasterised at the
// screen's (each letter may round up by half a pixel), with four bands' slack.
::testing::AssertionResult frameWhereTheLayoutPutsIt(const DrawLog& log, const Asteroid& asteroid,
                                                     double scale, SDL_Point origin) {
    const SDL_Color colour =
        asteroid.targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
    const std::vector<SDL_Rect> frames = log.fills(colour);
    const std::vector<SDL_Rect> backgrounds = log.fills(SDL_Color{0, 43, 54, 255});
    if (frames.size() != 1 || backgrounds.size() != 1) {
        return ::testing::AssertionFailure()
               << frames.size() << " frames and " << backgrounds.size() << " backgrounds filled";
    }
    const SDL_Rect frame = frames[0];
    const SDL_Rect background = backgrounds[0];
    const SDL_Rect layout = layoutFrame(asteroid);
    const auto failure = [&] {
        return ::testing::AssertionFailure()
               << "frame " << describe(frame) << " around background " << describe(background)
               << " for " << describe(layout) << " at scale " << scale;
    };
    if (scale == 1.0) {
        return describe(frame) == describe(moved(layout, origin.x, origin.y))
                   ? ::testing::AssertionSuccess()
                   : failure();
    }
    const int band = std::max(1, static_cast<int>(std::lround(scale)));
    const double slack = std::abs(band - scale);
    const double overhang = 0.5 * static_cast<double>(asteroid.word.size());
    const auto near = [&](int pixels, int layoutPixels, double below, double above) {
        const double expected = layoutPixels * scale;
        return pixels >= expected - below && pixels <= expected + above;
    };
    const bool placed = near(frame.x - origin.x, layout.x, 1.0 + 2 * slack, 1.0 + 2 * slack) &&
                        near(frame.y - origin.y, layout.y, 1.0 + 2 * slack, 1.0 + 2 * slack) &&
                        near(frame.w, layout.w, 0.5 + 4 * slack, overhang + 4 * slack) &&
                        near(frame.h, layout.h, 0.5 + 4 * slack, overhang + 4 * slack);
    const bool nested =
        describe(background) ==
        describe(SDL_Rect{frame.x + band, frame.y + band, frame.w - 2 * band, frame.h - 2 * band});
    return placed && nested ? ::testing::AssertionSuccess() : failure();
}

struct LabelCase {
    const char* name;
    const char* word;
    float x, y;
    bool targeted;
    bool failedReRender;  // the last change of `targeted` could not render the text again
};

// On a screen of the window's size, with the picture scaled to it as the game scales it: the
// fixture's own screen at 1920 x 1080.
class LabelEquivalenceTest : public GameTest,
                             public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        const auto [width, height] = GetParam();
        if (width != ScreenWidth || height != ScreenHeight) {
            scaled_ = std::make_unique<SoftwareScreen>(width, height);
        }
        applicationRenderer = target().renderer();
        fitToScreen();
    }
    void TearDown() override {
        // The textures go before the screen they belong to.
        resetAllState();
        applicationRenderer = screen().renderer();
        scaled_.reset();
        GameTest::TearDown();
    }
    SoftwareScreen& target() { return scaled_ ? *scaled_ : screen(); }

private:
    std::unique_ptr<SoftwareScreen> scaled_;
};

TEST_P(LabelEquivalenceTest, PaintedLabelShowsTheSamePixelsAsFillsAndBlendedText) {
    SoftwareScreen& target = this->target();
    asteroidTexture = adoptTexture(IMG_LoadTexture(applicationRenderer, asteroidTexturePath));
    ASSERT_NE(asteroidTexture, nullptr) << IMG_GetError();

    const LabelCase cases[] = {
        {"in the open", "department", 600.0f, 500.0f, false, false},
        {"targeted", "queue", 600.0f, 500.0f, true, false},
        {"at a fractional place", "complicated", 333.7f, 411.2f, false, false},
        {"across the top edge", "monster", 900.0f, -40.0f, true, false},
        {"across the bottom edge", "eleven", 700.0f, 1060.0f, false, false},
        {"across the right edge", "exhibiting", 1800.0f, 300.0f, false, false},
        {"image across the left edge", "car", -60.0f, 200.0f, false, false},
        {"targeted, but the text could not follow", "smart", 500.0f, 600.0f, true, true},
        {"untargeted, but the text could not follow", "blast", 500.0f, 600.0f, false, true},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        asteroidFont = openFont(fontPath, asteroidFontSize);
        auto asteroid = makeAsteroid(c.word, c.x, c.y);
        // The text keeps the colour of the last render that worked.
        const bool textTargeted = c.failedReRender ? !c.targeted : c.targeted;
        if (textTargeted) {
            asteroid->Target();
        }
        if (c.failedReRender) {
            asteroidFont.reset();
            if (c.targeted) {
                asteroid->Target();
            } else {
                asteroid->Untarget();
            }
        }
        ASSERT_EQ(asteroid->targeted, c.targeted);

        paintStripes(target.renderer());
        asteroid->Draw(target.renderer());
        const SurfacePtr drawn = target.snapshot();
        paintStripes(target.renderer());
        const DrawLog log;
        drawPlainly(target.renderer(), *asteroid,
                    textTargeted ? asteroidTargetedWordColor : asteroidRegularWordColor);
        const SurfacePtr expected = target.snapshot();
        const SDL_Rect area = applicationViewport.Area();
        EXPECT_TRUE(frameWhereTheLayoutPutsIt(log, *asteroid, applicationViewport.scale,
                                              SDL_Point{area.x, area.y}));
        const int differing = differingPixels(drawn.get(), expected.get());
        EXPECT_EQ(differing, 0);
        if (differing != 0) {
            target.save(::testing::TempDir() + "label_plain.png");
        }
    }
}

// The game's own size, screens scaled by two thirds and by an uneven fraction, a larger one by
// another, and one twice as large.
INSTANTIATE_TEST_SUITE_P(Scales, LabelEquivalenceTest,
                         ::testing::Values(std::pair{ScreenWidth, ScreenHeight},
                                           std::pair{1280, 720}, std::pair{1366, 768},
                                           std::pair{2560, 1440}, std::pair{3840, 2160}));

// A wave drawn in few calls shows what drawing each asteroid in turn shows: rocks over earlier
// labels, labels over earlier rocks, a running burst among them, a label framed by fills, and
// labels on the atlas's page beside labels that found no room there.
TEST_P(LabelEquivalenceTest, WaveDrawnInFewCallsShowsThePixelsOfEachAsteroidDrawnInTurn) {
    SoftwareScreen& target = this->target();
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    ASSERT_NE(asteroidTexture, nullptr);
    asteroidFont = openFont(fontPath, asteroidFontSize);
    // The atlas full for the first asteroids, free again for the rest.
    std::vector<AtlasSlot> hogs;
    while (AtlasSlot hog = labelAtlas.Reserve(applicationRenderer, 1024, 1024)) {
        hogs.push_back(std::move(hog));
    }
    Game wave;
    for (int i = 0; i < 24; ++i) {
        if (i == 6) {
            hogs.clear();
        }
        const std::string& word = wordList[static_cast<std::size_t>(i * 7 % 54)];
        wave.asteroids.push_back(makeAsteroid(word, 300.0f + static_cast<float>(i * 37 % 200),
                                              60.0f + 31.5f * static_cast<float>(i)));
    }
    wave.asteroids[3]->Target();
    wave.asteroids[9]->Destroy();
    wave.asteroids[9]->explosion->Update(60.0f);
    wave.asteroids[15]->painted.reset();  // as after a label that could not be painted
    ASSERT_TRUE(renderText(asteroidFont, wave.asteroids[15]->word, asteroidRegularWordColor,
                           applicationRenderer, wave.asteroids[15]->wordTexture,
                           wave.asteroids[15]->wordTextureWidth,
                           wave.asteroids[15]->wordTextureHeight));
    EXPECT_NE(wave.asteroids[0]->wordTexture.get(), wave.asteroids[10]->wordTexture.get());

    paintStripes(target.renderer());
    wave.Draw(target.renderer());
    const SurfacePtr drawn = target.snapshot();
    paintStripes(target.renderer());
    for (const auto& asteroid : wave.asteroids) {
        if (asteroid->IsAlive()) {
            asteroid->Draw(target.renderer());
        } else {
            asteroid->explosion->Draw(target.renderer());
        }
    }
    const SurfacePtr inTurn = target.snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), inTurn.get()), 0);
    wave.asteroids.clear();
}

// A label is painted once into a frame-sized slot of the atlas, drawn as one opaque copy; the
// wave's labels share the page, and a label painted again takes the room of the one it replaces.
TEST_F(GameTest, RenderedLabelIsOneSlotOfTheAtlasThatCopiesWholeAndOpaque) {
    asteroidTexture = adoptTexture(IMG_LoadTexture(applicationRenderer, asteroidTexturePath));
    asteroidFont = openFont(fontPath, asteroidFontSize);
    const std::int64_t before = liveTextureCount();
    auto asteroid = makeAsteroid("department", 400.0f, 400.0f);
    EXPECT_EQ(liveTextureCount(), before + 1) << "the atlas's page";
    EXPECT_EQ(asteroid->wordTexture.Area().w, asteroid->wordTextureWidth + 4) << "frame's width";
    EXPECT_EQ(asteroid->wordTexture.Area().h, asteroid->wordTextureHeight + 4) << "frame's height";
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(asteroid->wordTexture.get(), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
    auto another = makeAsteroid("queue", 400.0f, 600.0f);
    EXPECT_EQ(another->wordTexture.get(), asteroid->wordTexture.get()) << "on the same page";
    EXPECT_FALSE(SDL_HasIntersection(&another->wordTexture.Area(), &asteroid->wordTexture.Area()));
    asteroid->Target();
    EXPECT_EQ(liveTextureCount(), before + 1) << "the old label went when the new one came";
    EXPECT_EQ(labelAtlas.slotCount(), 2U);
}

// The menu lays its labels' ink on black, copies only their inked boxes, opaque, and draws the
// stars over them. Stars lie under every label here, the four-pixel one too. Blending the white
// text over the stars, as the menu was drawn, puts on the screen: a star's pixels white, since
// white over white is white; each label's ink elsewhere as its alpha in every channel, white
// times alpha over black; black around. That is what the screen must show, exactly. (SDL's
// software renderer, which these tests draw on, blends a level or two darker than that at some
// alphas; the bench compares the menu with the old blended drawing on the accelerated renderer,
// where no pixel differs.)
TEST_P(LabelEquivalenceTest, MenuOfLabelsLaidOnBlackUnderTheStarsShowsWhiteTextOverTheStars) {
    SoftwareScreen& target = this->target();
    Application application = NewApplication();
    mainMenu = true;
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected == 0 ? "New Game selected" : "Quit selected");
        menuItemSelected = selected;
        createMainMenu();
        struct Placed {
            Text& label;
            SDL_Point corner;  // in the layout
        };
        const Placed labels[] = {
            {*menuLogo, {ScreenWidth / 2 - menuLogo->Width() / 2, 128}},
            {*menuItemStart,
             {ScreenWidth / 2 - menuItemStart->Width() / 2,
              ScreenHeight / 2 - menuItemStart->Height()}},
            {*menuItemQuit,
             {ScreenWidth / 2 - menuItemQuit->Width() / 2,
              ScreenHeight / 2 + menuItemStart->Height()}},
        };
        // The small stars spread over the three labels' boxes, the big one on the title.
        std::vector<Star*> stars;
        for (Background* layer : {&application.background1, &application.background2}) {
            for (Star& star : layer->stars) {
                stars.push_back(&star);
            }
        }
        for (std::size_t i = 0; i < stars.size(); ++i) {
            const Placed& on = labels[i % 3];
            stars[i]->x =
                static_cast<float>(on.corner.x + static_cast<int>(i * 37) % on.label.Width());
            stars[i]->y =
                static_cast<float>(on.corner.y + static_cast<int>(i * 11) % on.label.Height());
        }
        application.background3.stars[0].x = static_cast<float>(ScreenWidth / 2);
        application.background3.stars[0].y = static_cast<float>(128 + menuLogo->Height() / 2);
        for (const Placed& placed : labels) {
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            SDL_GetTextureBlendMode(placed.label.texture.get(), &mode);
            EXPECT_EQ(mode, SDL_BLENDMODE_NONE) << placed.label.content << " is copied opaque";
        }

        application.Render();
        const SurfacePtr drawn = target.snapshot();

        // Each label's text rendered now, white on transparent, where it lies on the screen.
        struct Ink {
            SurfacePtr text;
            SDL_Rect onScreen;
        };
        std::vector<Ink> inks;
        for (const Placed& placed : labels) {
            const SurfacePtr rendered =
                renderBlended(placed.label.font.OpenForScreen(applicationViewport),
                              placed.label.content, SDL_Color{255, 255, 255, 255});
            ASSERT_NE(rendered, nullptr);
            // Read from a copy SDL makes: sdl2-compat frees the pixels SDL_ttf allocates only for
            // a surface that has been through SDL, as the game's always go on to a texture.
            SurfacePtr text(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            ASSERT_NE(text, nullptr);
            const SDL_Point corner = applicationViewport.ToScreen(placed.corner);
            const SDL_Rect onScreen{corner.x, corner.y, text->w, text->h};
            inks.push_back(Ink{std::move(text), onScreen});
        }
        std::vector<SDL_Rect> starPixels;
        for (const Background* layer :
             {&application.background1, &application.background2, &application.background3}) {
            for (const Star& star : layer->stars) {
                starPixels.push_back(applicationViewport.ToScreen(
                    SDL_Rect{static_cast<int>(star.x), static_cast<int>(star.y), star.rectangle.w,
                             star.rectangle.h}));
            }
        }
        int wrong = 0;
        int starsOnInk = 0;
        std::string first;
        for (int y = 0; y < drawn->h; ++y) {
            for (int x = 0; x < drawn->w; ++x) {
                const SDL_Point at{x, y};
                std::uint8_t alpha = 0;
                for (const Ink& ink : inks) {
                    if (SDL_PointInRect(&at, &ink.onScreen)) {
                        SDL_Color texel{};
                        SDL_GetRGBA(pixelAt(ink.text.get(), x - ink.onScreen.x, y - ink.onScreen.y),
                                    ink.text->format, &texel.r, &texel.g, &texel.b, &texel.a);
                        alpha = texel.a;
                    }
                }
                const bool star = std::any_of(
                    starPixels.begin(), starPixels.end(),
                    [&](const SDL_Rect& pixels) { return SDL_PointInRect(&at, &pixels); });
                starsOnInk += star && alpha > 0 ? 1 : 0;
                const std::uint8_t expected = star ? 255 : alpha;
                SDL_Color shown{};
                SDL_GetRGB(pixelAt(drawn.get(), x, y), drawn->format, &shown.r, &shown.g, &shown.b);
                if (shown.r != expected || shown.g != expected || shown.b != expected) {
                    if (wrong++ == 0) {
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                std::to_string(shown.r) + ", " + std::to_string(shown.g) + ", " +
                                std::to_string(shown.b) + " for " + std::to_string(expected);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels other than white text over the stars; the first: " << first;
        EXPECT_GE(starsOnInk, 10) << "star pixels on the labels' ink";
    }
    int inked = 0;
    for (const SDL_Rect& box : menuLogo->texture.Ink()) {
        inked += box.w * box.h;
    }
    const SDL_Rect& whole = menuLogo->texture.Area();
    EXPECT_LT(inked, whole.w * whole.h) << "the title has transparent pixels to leave out";
}

}  // namespace
}  // namespace meteorkeys::testing
