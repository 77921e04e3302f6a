// An asteroid's label, its text kept on a page shared with other labels and copied from there,
// must put exactly the pixels on the screen that filling its frame and background and blending
// its text over them with plain SDL calls does, wherever it stands, whatever colour its frame
// has and at any scale.

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "canvas.h"
#include "game.h"
#include "menu.h"
#include "painter.h"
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

// A label drawn with plain SDL calls: the text's box at the layout point `corner`, its layout
// size `size` on the screen or the rendering `text` where that is larger; the background
// `frame.padding` beyond it and the frame `frame.border` beyond that, each at least a pixel, both
// filled; the text blended over them. Where a layout point lands is the viewport's to say.
void drawLabelPlainly(SDL_Renderer* renderer, SDL_Point corner, SDL_Point size,
                      const LabelFrame& frame, SDL_Surface* text) {
    const Viewport& view = applicationViewport;
    const SDL_Point at = view.ToScreen(corner);
    const SDL_Rect box{at.x, at.y, std::max(view.Length(size.x), text->w),
                       std::max(view.Length(size.y), text->h)};
    const SDL_Rect background = view.Around(box, frame.padding);
    const SDL_Rect outside = view.Around(background, frame.border);
    const SDL_Color& f = frame.color;
    const SDL_Color& b = frame.background;
    SDL_SetRenderDrawColor(renderer, f.r, f.g, f.b, f.a);
    SDL_RenderFillRect(renderer, &outside);
    SDL_SetRenderDrawColor(renderer, b.r, b.g, b.b, b.a);
    SDL_RenderFillRect(renderer, &background);
    const TexturePtr texture = adoptTexture(SDL_CreateTextureFromSurface(renderer, text));
    const SDL_Rect copied{at.x, at.y, text->w, text->h};
    SDL_RenderCopy(renderer, texture.get(), nullptr, &copied);
}

// An asteroid drawn with plain SDL calls: its image copied, its label's text rendered now in
// `textColor`, 10 pixels right of the 64-pixel image and centred on its middle row, in a frame of
// the colour of `targeted` with one pixel of padding and one of border.
void drawPlainly(SDL_Renderer* renderer, Asteroid& asteroid, SDL_Color textColor) {
    const Viewport& view = applicationViewport;
    Font font = openFont(fontPath, asteroidFontSize);
    const SurfacePtr text = renderBlended(font.OpenForScreen(view), asteroid.word, textColor);
    ASSERT_NE(text, nullptr);
    const SDL_Rect image{static_cast<int>(asteroid.x), static_cast<int>(asteroid.y), 64, 64};
    const SDL_Rect imagePixels = view.ToScreen(image);
    SDL_RenderCopy(renderer, asteroidTexture.get(), nullptr, &imagePixels);
    const SDL_Color colour =
        asteroid.targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
    drawLabelPlainly(
        renderer, SDL_Point{image.x + 74, image.y + 32 - asteroid.wordTextureHeight / 2},
        SDL_Point{asteroid.wordTextureWidth, asteroid.wordTextureHeight},
        LabelFrame{SDL_Color{colour.r, colour.g, colour.b, 255}, SDL_Color{0, 43, 54, 255}, 1, 1},
        text.get());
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

TEST_P(LabelEquivalenceTest, LabelShowsTheSamePixelsAsFillsAndBlendedText) {
    SoftwareScreen& target = this->target();
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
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
        {
            const DrawLog log;
            asteroid->Draw(target.renderer());
            const SDL_Rect area = applicationViewport.Area();
            EXPECT_TRUE(frameWhereTheLayoutPutsIt(log, *asteroid, applicationViewport.scale,
                                                  SDL_Point{area.x, area.y}));
        }
        const SurfacePtr drawn = target.snapshot();
        paintStripes(target.renderer());
        drawPlainly(target.renderer(), *asteroid,
                    textTargeted ? asteroidTargetedWordColor : asteroidRegularWordColor);
        const SurfacePtr expected = target.snapshot();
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

// However many labels there are, each text lies on a page of the renderer's: pages full of other
// pictures leave a wave's labels a page of their own, and every label, a targeted one, a rock
// over an earlier label and a running burst among them, shows what its frame and background
// filled and its text blended over them show.
TEST_P(LabelEquivalenceTest, LabelsBeyondFullPagesGoOnANewOneAndShowTheirPlainPixels) {
    SoftwareScreen& target = this->target();
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    ASSERT_NE(asteroidTexture, nullptr);
    asteroidFont = openFont(fontPath, asteroidFontSize);
    Atlas& pages = painterFor(target.renderer()).textPages;
    std::vector<AtlasSlot> fullPages;
    for (int page = 0; page < 3; ++page) {
        fullPages.push_back(pages.Reserve(applicationRenderer, atlasPageSide, atlasPageSide));
        ASSERT_TRUE(fullPages.back()) << "page " << page;
    }
    Game wave;
    for (int i = 0; i < 24; ++i) {
        const std::string& word = wordList[static_cast<std::size_t>(i * 7 % 54)];
        wave.asteroids.push_back(makeAsteroid(word, 300.0f + static_cast<float>(i * 37 % 200),
                                              60.0f + 31.5f * static_cast<float>(i)));
    }
    wave.asteroids[3]->Target();
    wave.asteroids[9]->Destroy();
    wave.asteroids[9]->explosion->Update(60.0f);

    paintStripes(target.renderer());
    wave.Draw(target.renderer());
    const SurfacePtr drawn = target.snapshot();
    EXPECT_EQ(pages.pageCount(), 4U);
    for (const auto& asteroid : wave.asteroids) {
        if (asteroid->IsAlive()) {
            EXPECT_EQ(asteroid->wordTexture.get(), wave.asteroids.front()->wordTexture.get())
                << asteroid->word << " lies on the page of the wave's labels";
            for (const AtlasSlot& full : fullPages) {
                EXPECT_NE(asteroid->wordTexture.get(), full.texture()) << asteroid->word;
            }
        }
    }
    paintStripes(target.renderer());
    for (const auto& asteroid : wave.asteroids) {
        if (asteroid->IsAlive()) {
            drawPlainly(target.renderer(), *asteroid,
                        asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor);
        } else {
            drawBurstOneByOne(target.renderer(), *asteroid->explosion);
        }
    }
    const SurfacePtr plain = target.snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), plain.get()), 0);
    wave.asteroids.clear();
}

// A label's text goes on a page the first time it is drawn, as large as its pixels, in place of
// a texture of its own; the wave's labels share the page, and a label rendered again takes the
// room of the one it replaces.
TEST_F(GameTest, LabelTextIsOneSlotOfAPageSharedByTheWave) {
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    asteroidFont = openFont(fontPath, asteroidFontSize);
    const Atlas& pages = painterFor(applicationRenderer).textPages;
    const std::int64_t before = liveTextureCount();
    auto asteroid = makeAsteroid("department", 400.0f, 400.0f);
    EXPECT_EQ(liveTextureCount(), before + 1) << "the text's own texture";
    const SDL_Rect own = asteroid->wordTexture.Area();
    asteroid->Draw(applicationRenderer);
    EXPECT_EQ(liveTextureCount(), before + 1) << "a page in place of the text's own texture";
    EXPECT_EQ(asteroid->wordTexture.Area().w, own.w);
    EXPECT_EQ(asteroid->wordTexture.Area().h, own.h);
    auto another = makeAsteroid("queue", 400.0f, 600.0f);
    another->Draw(applicationRenderer);
    EXPECT_EQ(another->wordTexture.get(), asteroid->wordTexture.get()) << "on the same page";
    EXPECT_FALSE(SDL_HasIntersection(&another->wordTexture.Area(), &asteroid->wordTexture.Area()));
    EXPECT_EQ(liveTextureCount(), before + 1);
    const SDL_Rect room = asteroid->wordTexture.Area();
    asteroid->Target();
    asteroid->Draw(applicationRenderer);
    EXPECT_EQ(liveTextureCount(), before + 1) << "the old label went when the new one came";
    EXPECT_EQ(pages.slotCount(), 2U);
    EXPECT_EQ(describe(asteroid->wordTexture.Area()), describe(room));
}

// A label shows every field of the frame it is asked for, whatever frame its text was first
// drawn in: another background, a wider padding and border, a larger size.
TEST_P(LabelEquivalenceTest, LabelShowsEveryFieldOfItsFrame) {
    SoftwareScreen& target = this->target();
    const Viewport& view = applicationViewport;
    Font font = openFont(fontPath, asteroidFontSize);
    Raster text;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const SDL_Color red{220, 50, 47, 255};
    ASSERT_TRUE(renderText(font, "department", red, target.renderer(), text, width, height));
    const SDL_Point corner{700, 400};
    Canvas(target.renderer())
        .Label(text, corner, SDL_Point{width, height},
               LabelFrame{red, SDL_Color{0, 43, 54, 255}, 1, 1});
    const LabelFrame frame{SDL_Color{133, 153, 0, 255}, SDL_Color{90, 20, 120, 255}, 4, 3};
    const SDL_Point size{width + 30, height + 9};
    paintStripes(target.renderer());
    Canvas(target.renderer()).Label(text, corner, size, frame);
    const SurfacePtr drawn = target.snapshot();

    paintStripes(target.renderer());
    const SurfacePtr rendered = renderBlended(font.OpenForScreen(view), "department", red);
    ASSERT_NE(rendered, nullptr);
    drawLabelPlainly(target.renderer(), corner, size, frame, rendered.get());
    const SurfacePtr expected = target.snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), expected.get()), 0);
}

// The menu shows its three labels over the stars, each its text rendered for the screen and
// blended where the layout puts it: stars lie under every label here, the four-pixel one too, so
// a label drawn under the stars, at another place or size, or from other pixels, shows.
TEST_P(LabelEquivalenceTest, MenuShowsItsLabelsBlendedOverTheStars) {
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

        application.Render();
        const SurfacePtr drawn = target.snapshot();

        SDL_Renderer* renderer = target.renderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        for (const Background* layer :
             {&application.background1, &application.background2, &application.background3}) {
            for (const Star& star : layer->stars) {
                const SDL_Rect pixels = applicationViewport.ToScreen(
                    SDL_Rect{static_cast<int>(star.x), static_cast<int>(star.y), star.rectangle.w,
                             star.rectangle.h});
                SDL_RenderFillRect(renderer, &pixels);
            }
        }
        for (const Placed& placed : labels) {
            const SurfacePtr text =
                renderBlended(placed.label.font.OpenForScreen(applicationViewport),
                              placed.label.content, SDL_Color{255, 255, 255, 255});
            ASSERT_NE(text, nullptr);
            const TexturePtr texture =
                adoptTexture(SDL_CreateTextureFromSurface(renderer, text.get()));
            const SDL_Point corner = applicationViewport.ToScreen(placed.corner);
            const SDL_Rect onScreen{corner.x, corner.y, text->w, text->h};
            SDL_RenderCopy(renderer, texture.get(), nullptr, &onScreen);
        }
        const SurfacePtr expected = target.snapshot();
        EXPECT_EQ(differingPixels(drawn.get(), expected.get()), 0);
    }
}

}  // namespace
}  // namespace meteorkeys::testing
