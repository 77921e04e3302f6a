// An asteroid's label, painted once into a texture of its own and copied whole, must put exactly
// the pixels on the screen that filling its frame and background and blending its text over them
// does, wherever it stands, whatever colour its frame has and at any scale.

#include <SDL_image.h>

#include <string>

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

// The asteroid as drawn with no painted label: its image, then the frame in the colour of
// `targeted` around the background around the text's place, and the text rendered now in
// `textColor`, blended over them one texel to one pixel.
void drawPlainly(SDL_Renderer* renderer, const Asteroid& asteroid, SDL_Color textColor) {
    const Viewport& view = applicationViewport;
    const SDL_Rect image{static_cast<int>(asteroid.x), static_cast<int>(asteroid.y), 64, 64};
    const SDL_Rect imagePixels = view.ToScreen(image);
    SDL_RenderCopy(renderer, asteroidTexture.get(), nullptr, &imagePixels);
    TexturePtr text;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Font font = openFont(fontPath, asteroidFontSize);
    renderText(font, asteroid.word, textColor, renderer, text, width, height);
    ASSERT_NE(text, nullptr);
    int textWidth = 0;
    int textHeight = 0;
    SDL_QueryTexture(text.get(), nullptr, nullptr, &textWidth, &textHeight);
    const SDL_Point corner =
        view.ToScreen(SDL_Point{image.x + 64 + asteroidWordMargin, image.y + 32 - height / 2});
    const SDL_Rect textArea{corner.x, corner.y, std::max(view.Length(width), textWidth),
                            std::max(view.Length(height), textHeight)};
    const SDL_Color frame =
        asteroid.targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
    const SDL_Rect background = view.Around(textArea, 1);
    const SDL_Rect frameArea = view.Around(background, 1);
    SDL_SetRenderDrawColor(renderer, frame.r, frame.g, frame.b, 255);
    SDL_RenderFillRect(renderer, &frameArea);
    SDL_SetRenderDrawColor(renderer, 0, 43, 54, 255);
    SDL_RenderFillRect(renderer, &background);
    const SDL_Rect textPixels{corner.x, corner.y, textWidth, textHeight};
    SDL_RenderCopy(renderer, text.get(), nullptr, &textPixels);
}

struct LabelCase {
    const char* name;
    const char* word;
    float x, y;
    bool targeted;
    bool failedReRender;  // the last change of `targeted` could not render the text again
};

class LabelEquivalenceTest : public GameTest,
                             public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LabelEquivalenceTest, PaintedLabelShowsTheSamePixelsAsFillsAndBlendedText) {
    // A screen of the window's size, with the picture scaled to it as the game scales it.
    const auto [width, height] = GetParam();
    SoftwareScreen scaled(width, height);
    SoftwareScreen& target = width == ScreenWidth && height == ScreenHeight ? screen() : scaled;
    applicationRenderer = target.renderer();
    fitToScreen();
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
        drawPlainly(target.renderer(), *asteroid,
                    textTargeted ? asteroidTargetedWordColor : asteroidRegularWordColor);
        const SurfacePtr expected = target.snapshot();
        const int differing = differingPixels(drawn.get(), expected.get());
        EXPECT_EQ(differing, 0);
        if (differing != 0) {
            target.save(::testing::TempDir() + "label_plain.png");
        }
    }
    // The textures go before the screen they belong to.
    resetAllState();
    applicationRenderer = screen().renderer();
}

// The game's own size, screens scaled by two thirds and by an uneven fraction, a larger one by
// another, and one twice as large.
INSTANTIATE_TEST_SUITE_P(Scales, LabelEquivalenceTest,
                         ::testing::Values(std::pair{ScreenWidth, ScreenHeight},
                                           std::pair{1280, 720}, std::pair{1366, 768},
                                           std::pair{2560, 1440}, std::pair{3840, 2160}));

TEST_F(GameTest, RenderedLabelIsOneTextureThatCopiesWholeAndOpaque) {
    asteroidTexture = adoptTexture(IMG_LoadTexture(applicationRenderer, asteroidTexturePath));
    asteroidFont = openFont(fontPath, asteroidFontSize);
    const std::int64_t before = liveTextureCount();
    auto asteroid = makeAsteroid("department", 400.0f, 400.0f);
    EXPECT_EQ(liveTextureCount(), before + 1);
    int width = 0;
    int height = 0;
    SDL_QueryTexture(asteroid->wordTexture.get(), nullptr, nullptr, &width, &height);
    EXPECT_EQ(width, asteroid->wordTextureWidth + 4) << "the frame's width";
    EXPECT_EQ(height, asteroid->wordTextureHeight + 4) << "the frame's height";
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(asteroid->wordTexture.get(), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
    asteroid->Target();
    EXPECT_EQ(liveTextureCount(), before + 1) << "the old label went when the new one came";
}

// The menu's labels copy only their inked part; the transparent rest changed nothing before.
TEST_P(LabelEquivalenceTest, MenuLabelsCopiedByTheirInkShowTheSamePixelsAsWholeCopies) {
    const auto [width, height] = GetParam();
    SoftwareScreen scaled(width, height);
    SoftwareScreen& target = width == ScreenWidth && height == ScreenHeight ? screen() : scaled;
    applicationRenderer = target.renderer();
    fitToScreen();
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected == 0 ? "New Game selected" : "Quit selected");
        menuItemSelected = selected;
        createMainMenu();
        // With no ink known, a label copies its whole texture.
        const auto wholeCopies = [] {
            std::optional<Text>* labels[] = {&menuLogo, &menuItemStart, &menuItemQuit};
            SDL_Rect inks[3];
            for (int i = 0; i < 3; ++i) {
                inks[i] = (*labels[i])->ink;
                (*labels[i])->ink = SDL_Rect{};
            }
            drawMainMenu();
            for (int i = 0; i < 3; ++i) {
                (*labels[i])->ink = inks[i];
            }
        };
        paintStripes(target.renderer());
        drawMainMenu();
        const SurfacePtr drawn = target.snapshot();
        paintStripes(target.renderer());
        wholeCopies();
        const SurfacePtr expected = target.snapshot();
        EXPECT_EQ(differingPixels(drawn.get(), expected.get()), 0);
        int textureWidth = 0;
        int textureHeight = 0;
        SDL_QueryTexture(menuLogo->texture.get(), nullptr, nullptr, &textureWidth, &textureHeight);
        EXPECT_LT(menuLogo->ink.w * menuLogo->ink.h, textureWidth * textureHeight)
            << "the title has transparent margins to leave out";
    }
    resetAllState();
    applicationRenderer = screen().renderer();
}

}  // namespace
}  // namespace meteorkeys::testing
