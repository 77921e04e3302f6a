// The picture on screens other than 1920 x 1080: small laptop screens, where a shape thinner
// than a pixel would vanish, and large ones, where magnified text would be blocky. The software
// renderer draws every rectangle it is given in whole pixels, so these tests read the rectangles
// the game asks for as well as the pixels: an accelerated renderer draws an integer rectangle
// whole, but not a shape scaled below a pixel.

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "random.h"
#include "session.h"
#include "state.h"
#include "support.h"
#include "typing.h"

namespace meteorkeys::testing {
namespace {

constexpr SDL_Color black{0, 0, 0, 255};
constexpr SDL_Color white{255, 255, 255, 255};
constexpr SDL_Color labelBackground{0, 43, 54, 255};
constexpr SDL_Color wordBoxFrame{38, 139, 210, 255};

struct ScreenSize {
    int width;
    int height;
    // What a 32-point label (the HUD's) is rasterised at: 32 times the scale, rounded.
    int hudPoints;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

// One flush, then pixels straight from the surface: a whole screen read pixel by pixel through
// the renderer would take minutes at 3840 x 2160.
class PixelReader {
public:
    explicit PixelReader(const SoftwareScreen& screen) : surface_(screen.surface()) {
        SDL_RenderFlush(screen.renderer());
    }
    bool contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < surface_->w && y < surface_->h;
    }
    SDL_Color at(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
        SDL_Color color;
        SDL_GetRGBA(reinterpret_cast<const std::uint32_t*>(row)[x], surface_->format, &color.r,
                    &color.g, &color.b, &color.a);
        return color;
    }
    // The smallest rectangle of `area` holding every pixel of exactly this colour.
    SDL_Rect bounds(SDL_Rect area, SDL_Color color) const {
        int left = INT32_MAX;
        int top = INT32_MAX;
        int right = INT32_MIN;
        int bottom = INT32_MIN;
        for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, surface_->h); ++y) {
            for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, surface_->w); ++x) {
                if (at(x, y) == color) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return right < left ? SDL_Rect{} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    }

private:
    SDL_Surface* surface_;
};

// Whether `outer` is a frame `thickness` pixels thick in `frameColor` with a band `gap` pixels
// thick of `inside` within it, every side whole. Names the side that is not, and how much of it
// was drawn.
::testing::AssertionResult wholeFrame(const PixelReader& pixels, SDL_Rect outer, int thickness,
                                      SDL_Color frameColor, int gap, SDL_Color inside,
                                      const std::string& what) {
    if (outer.w <= 2 * (thickness + gap) || outer.h <= 2 * (thickness + gap)) {
        return ::testing::AssertionFailure() << what << " is only " << describe(outer);
    }
    struct Band {
        const char* name;
        int depth;  // how far in from the outer edge
        SDL_Color color;
    };
    for (const Band& band : {Band{"frame", 0, frameColor}, Band{"gap", thickness, inside}}) {
        const int bandThickness = band.depth == 0 ? thickness : gap;
        for (int layer = 0; layer < bandThickness; ++layer) {
            const int d = band.depth + layer;
            const int left = outer.x + d;
            const int top = outer.y + d;
            const int right = outer.x + outer.w - 1 - d;
            const int bottom = outer.y + outer.h - 1 - d;
            struct Side {
                const char* name;
                int x0, y0, dx, dy, length;
            };
            const Side sides[] = {{"top", left, top, 1, 0, right - left + 1},
                                  {"bottom", left, bottom, 1, 0, right - left + 1},
                                  {"left", left, top, 0, 1, bottom - top + 1},
                                  {"right", right, top, 0, 1, bottom - top + 1}};
            for (const Side& side : sides) {
                int drawn = 0;
                for (int i = 0; i < side.length; ++i) {
                    const int x = side.x0 + i * side.dx;
                    const int y = side.y0 + i * side.dy;
                    drawn += pixels.contains(x, y) && pixels.at(x, y) == band.color ? 1 : 0;
                }
                if (drawn != side.length) {
                    return ::testing::AssertionFailure()
                           << what << " at " << describe(outer) << ": " << band.name << " "
                           << side.name << " side " << drawn * 100 / side.length << " % drawn";
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class ScreenSizeTest : public GameTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        sized_ = std::make_unique<SoftwareScreen>(GetParam().width, GetParam().height);
        applicationRenderer = sized_->renderer();
        fitToScreen();
    }
    void TearDown() override {
        // The textures go before the screen they were made on.
        resetAllState();
        GameTest::TearDown();
    }

    SoftwareScreen& sized() { return *sized_; }
    const Viewport& view() const { return applicationViewport; }
    double scale() const { return applicationViewport.scale; }

private:
    std::unique_ptr<SoftwareScreen> sized_;
};

// 800 x 600 is small enough that a one-pixel star would round to nothing, and has bars.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeTest,
                         ::testing::Values(ScreenSize{1366, 768, 23}, ScreenSize{1280, 720, 21},
                                           ScreenSize{2560, 1440, 43}, ScreenSize{3840, 2160, 64},
                                           ScreenSize{800, 600, 13}));

// Each star is a square of its size times the scale, at least one pixel, the same square in
// every frame, lit where its place in the layout falls: the layout's last column and row too.
TEST_P(ScreenSizeTest, EveryStarOfAMovingStarfieldIsLitInEveryFrameAtOneSize) {
    Application app = NewApplication();
    const float deltas[] = {16.0f, 0.0f, 3.0f, 17.0f, 16.0f, 250.0f, 1.0f, 33.0f, 16.0f, 7.0f};
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        for (Background* layer : {&app.background1, &app.background2, &app.background3}) {
            layer->Update(deltas[frame % 10]);
        }
        // Stars on the edges of the layout: the last column, the last row, both corners, and
        // the big star in the bottom-right corner.
        const auto place = [](Star& star, float x, float y) {
            star.x = x;
            star.y = y;
        };
        const auto along = static_cast<float>(frame * 47 % ScreenWidth);
        place(app.background1.stars[0], 1919.9f, static_cast<float>(frame * 27));
        place(app.background1.stars[1], along, 1079.9f);
        place(app.background1.stars[2], 1919.5f, 1079.5f);
        place(app.background1.stars[3], 0.0f, 0.0f);
        place(app.background3.stars[0], 1916.0f, 1076.0f + static_cast<float>(frame % 2) * 0.5f);
        sized().clear();
        DrawLog log;
        for (Background* layer : {&app.background1, &app.background2, &app.background3}) {
            layer->Draw(sized().renderer());
        }
        const std::vector<SDL_Rect> squares = log.fills(white);
        const PixelReader pixels(sized());
        const SDL_Rect area = view().Area();
        std::size_t next = 0;
        int lit = 0;
        int drawn = 0;
        for (Background* layer : {&app.background1, &app.background2, &app.background3}) {
            for (const Star& star : layer->stars) {
                if (star.x < 0.0f || star.x > ScreenWidth || star.y < 0.0f ||
                    star.y > ScreenHeight) {
                    continue;  // re-entering above the top edge
                }
                ASSERT_LT(next, squares.size()) << "a star on the screen was not drawn";
                const SDL_Rect square = squares[next++];
                const int side =
                    std::max(1, static_cast<int>(std::lround(star.rectangle.w * scale())));
                ASSERT_EQ(square.w, side) << "star at (" << star.x << ", " << star.y << ")";
                ASSERT_EQ(square.h, side) << "star at (" << star.x << ", " << star.y << ")";
                const double half = star.rectangle.w / 2.0;
                ASSERT_LE(std::abs(square.x + side / 2.0 -
                                   (area.x + (std::floor(star.x) + half) * scale())),
                          0.5);
                ASSERT_LE(std::abs(square.y + side / 2.0 -
                                   (area.y + (std::floor(star.y) + half) * scale())),
                          0.5);
                if (std::floor(star.x) > ScreenWidth - star.rectangle.w ||
                    std::floor(star.y) > ScreenHeight - star.rectangle.h) {
                    continue;  // partly beyond the layout's edge
                }
                ++drawn;
                lit += pixels.at(square.x, square.y) == white &&
                               pixels.at(square.x + side - 1, square.y + side - 1) == white
                           ? 1
                           : 0;
            }
        }
        EXPECT_EQ(next, squares.size()) << "nothing else is filled in white";
        EXPECT_EQ(lit, drawn) << "stars lit whole";
        EXPECT_GE(drawn, 100);
    }
}

struct LabelCase {
    const char* name;
    const char* word;
    float x;
    float y;
    bool targeted;
};

const LabelCase labelCases[] = {
    {"regular", "department", 600.0f, 500.0f, false},
    {"targeted", "queue", 333.7f, 411.2f, true},
    {"at a fractional row", "complicated", 97.3f, 250.6f, false},
    {"another fractional row", "eleven", 1401.9f, 777.45f, true},
    {"near the top", "car", 1000.0f, 3.3f, false},
};

// The painted label, the label whose text could not follow a change of colour (two fills and a
// copy), and the bare text framed by fills: every way a label is drawn keeps four whole sides.
TEST_P(ScreenSizeTest, EveryLabelFrameHasFourWholeSides) {
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    ASSERT_NE(asteroidTexture, nullptr);
    const int border = view().Length(asteroidWordBorder);
    const int padding = view().Length(asteroidWordPadding);
    enum class Way { Painted, ColourChanged, Fills };
    for (const Way way : {Way::Painted, Way::ColourChanged, Way::Fills}) {
        for (const LabelCase& c : labelCases) {
            const char* wayName = way == Way::Painted         ? "painted"
                                  : way == Way::ColourChanged ? "colour changed since painted"
                                                              : "framed by fills";
            SCOPED_TRACE(::testing::Message() << c.name << ", " << wayName);
            asteroidFont = openFont(fontPath, asteroidFontSize);
            auto asteroid = makeAsteroid(c.word, c.x, c.y);
            if (c.targeted) {
                asteroid->Target();
            }
            if (way == Way::ColourChanged) {
                asteroidFont.reset();  // the text cannot follow
                c.targeted ? asteroid->Untarget() : asteroid->Target();
            }
            if (way == Way::Fills) {
                ASSERT_TRUE(renderText(
                    asteroidFont, asteroid->word,
                    asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor,
                    applicationRenderer, asteroid->wordTexture, asteroid->wordTextureWidth,
                    asteroid->wordTextureHeight));
            }
            const SDL_Color frameColor =
                asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;

            sized().clear();
            DrawLog log;
            asteroid->Draw(sized().renderer());
            const PixelReader pixels(sized());
            const SDL_Point corner =
                view().ToScreen(SDL_Point{static_cast<int>(c.x) + 64, static_cast<int>(c.y) - 20});
            const SDL_Rect near{corner.x, corner.y, view().Length(260), view().Length(104)};
            const SDL_Rect frame = pixels.bounds(near, frameColor);
            EXPECT_TRUE(wholeFrame(pixels, frame, border, frameColor, padding, labelBackground,
                                   "asteroid label frame"));

            // Where fills draw the frame, the rectangles asked for nest with a margin.
            const std::vector<SDL_Rect> frames = log.fills(frameColor);
            const std::vector<SDL_Rect> backgrounds = log.fills(labelBackground);
            if (way != Way::Painted) {
                ASSERT_EQ(frames.size(), 1U);
                ASSERT_EQ(backgrounds.size(), 1U);
                EXPECT_EQ(describe(view().Around(backgrounds[0], asteroidWordBorder)),
                          describe(frames[0]));
                EXPECT_GE(backgrounds[0].x + border, frames[0].x + 1);
                EXPECT_EQ(describe(frames[0]), describe(frame)) << "what was asked for is drawn";
            }
        }
    }
}

TEST_P(ScreenSizeTest, TypedWordBoxHasFourWholeSides) {
    createMainMenu();
    startNewGame();
    sized().clear();
    DrawLog log;
    drawCurrentWord();
    const PixelReader pixels(sized());
    const SDL_Rect frame =
        pixels.bounds(SDL_Rect{0, 0, sized().width(), sized().height()}, wordBoxFrame);
    // The text may reach into the padding (it is never clipped); the band next to the frame
    // is the background's.
    EXPECT_TRUE(wholeFrame(pixels, frame, view().Length(currentWordBorder), wordBoxFrame,
                           view().Length(1), labelBackground, "typed-word box frame"));
    // The frame is filled whole and the background over it: what was asked for is drawn.
    const std::vector<SDL_Rect> frames = log.fills(wordBoxFrame);
    const std::vector<SDL_Rect> backgrounds = log.fills(labelBackground);
    ASSERT_EQ(frames.size(), 1U);
    ASSERT_EQ(backgrounds.size(), 1U);
    EXPECT_EQ(describe(frames[0]), describe(frame)) << "what was asked for is drawn";
    EXPECT_EQ(describe(view().Around(backgrounds[0], currentWordBorder)), describe(frame))
        << "the background lies one border inside the frame";
    // The box keeps its place in the layout: (779, 1021, 362, 49) at 1920 x 1080.
    const SDL_Rect area = view().Area();
    EXPECT_LE(std::abs(frame.x - area.x - 779 * scale()), 1.5);
    EXPECT_LE(std::abs(frame.y - area.y - 1021 * scale()), 1.5);
    EXPECT_LE(std::abs(frame.w - 362 * scale()), 2.5);
    EXPECT_LE(std::abs(frame.h - 49 * scale()), 2.5);
}

// Each label holds the picture SDL_ttf gives at its point size times the scale, copied one
// texel to one pixel, while the layout still measures it at its own size.
TEST_P(ScreenSizeTest, LabelsAreRasterisedAtTheScreensResolution) {
    createMainMenu();
    startNewGame();
    ASSERT_TRUE(hudScore);
    ASSERT_TRUE(hudScore->texture);

    TTF_Font* const measure = TTF_OpenFont(fontPath, hudFontSize);
    TTF_Font* const sharp = TTF_OpenFont(fontPath, GetParam().hudPoints);
    ASSERT_NE(measure, nullptr);
    ASSERT_NE(sharp, nullptr);
    int layoutWidth = 0;
    int layoutHeight = 0;
    TTF_SizeUTF8(measure, "Score: 0", &layoutWidth, &layoutHeight);
    EXPECT_EQ(hudScore->Width(), layoutWidth);
    EXPECT_EQ(hudScore->Height(), layoutHeight);

    const SurfacePtr expected(TTF_RenderUTF8_Blended(sharp, "Score: 0", white));
    TTF_CloseFont(sharp);
    TTF_CloseFont(measure);
    ASSERT_NE(expected, nullptr);
    int textureWidth = 0;
    int textureHeight = 0;
    SDL_QueryTexture(hudScore->texture.get(), nullptr, nullptr, &textureWidth, &textureHeight);
    EXPECT_EQ(textureWidth, expected->w);
    EXPECT_EQ(textureHeight, expected->h);

    // The label where the layout puts it, and SDL_ttf's picture copied unscaled beside it.
    sized().clear();
    const SDL_Point corner = view().ToScreen(SDL_Point{100, 100});
    hudScore->Draw(sized().renderer(), 100, 100);
    const TexturePtr reference =
        adoptTexture(SDL_CreateTextureFromSurface(sized().renderer(), expected.get()));
    const SDL_Rect besideIt{corner.x, corner.y + expected->h + 10, expected->w, expected->h};
    SDL_RenderCopy(sized().renderer(), reference.get(), nullptr, &besideIt);
    const PixelReader pixels(sized());
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < expected->h; ++y) {
        for (int x = 0; x < expected->w; ++x) {
            const SDL_Color drawn = pixels.at(corner.x + x, corner.y + y);
            differing += drawn == pixels.at(besideIt.x + x, besideIt.y + y) ? 0 : 1;
            inked += drawn == black ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels unlike SDL_ttf's \"Score: 0\" at " << GetParam().hudPoints
                            << " points";
    EXPECT_GT(inked, 100);
}

// The exhaust leaves out the squares that show nothing; at every scale its picture is still that
// of every square filled, orange then yellow, square by square.
TEST_P(ScreenSizeTest, ExhaustShowsWhatEverySquareFilledShows) {
    SoftwareScreen plain(sized().width(), sized().height());
    JetBeamParticleEffect beam = NewJetBeamParticleEffect(952.0f, 936.0f);
    const SDL_Rect around = view().ToScreen(SDL_Rect{930, 920, 60, 80});
    for (const float delta : {0.0f, 16.0f, 49.0f, 33.0f, 7.0f}) {
        SCOPED_TRACE(::testing::Message() << "after " << delta << " ms");
        beam.Update(delta);
        sized().clear();
        beam.Draw(sized().renderer());
        plain.clear();
        for (auto* list : {&beam.orangeParticles, &beam.yellowParticles}) {
            for (Particle& particle : *list) {
                particle.Draw(plain.renderer());
            }
        }
        const PixelReader drawn(sized());
        const PixelReader expected(plain);
        int differing = 0;
        int lit = 0;
        for (int y = around.y; y < around.y + around.h; ++y) {
            for (int x = around.x; x < around.x + around.w; ++x) {
                differing += drawn.at(x, y) == expected.at(x, y) ? 0 : 1;
                lit += expected.at(x, y) == black ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0) << "of " << lit << " lit pixels";
        EXPECT_GT(lit, 0);
    }
}

// The explosion's squares keep the three pure colours of the burst and at least one pixel each,
// however small the screen; a tiny one shrinks them to single pixels.
TEST_P(ScreenSizeTest, BurstSquaresKeepTheirColoursAndAtLeastOnePixel) {
    constexpr SDL_Color colours[] = {
        {255, 255, 255, 255}, {255, 255, 155, 255}, {255, 160, 40, 255}, {0, 0, 0, 255}};
    for (const bool tiny : {false, true}) {
        SCOPED_TRACE(tiny ? "on a 240 x 135 screen" : "on the screen of this size");
        SoftwareScreen small(240, 135);
        SoftwareScreen& target = tiny ? small : sized();
        applicationRenderer = target.renderer();
        fitToScreen();
        ExplosionParticleEffect burst = NewExplosionParticleEffect(900.0f, 500.0f);
        for (const float delta : {0.0f, 60.0f, 120.0f}) {
            burst.Update(delta);
            target.clear();
            burst.Draw(target.renderer());
            const PixelReader pixels(target);
            std::set<std::uint32_t> seen;
            int lit = 0;
            const SDL_Rect around = view().ToScreen(SDL_Rect{780, 380, 340, 340});
            for (int y = around.y; y < around.y + around.h; ++y) {
                for (int x = around.x; x < around.x + around.w; ++x) {
                    const SDL_Color c = pixels.at(x, y);
                    seen.insert((std::uint32_t{c.r} << 16U) | (std::uint32_t{c.g} << 8U) | c.b);
                    lit += c == black ? 0 : 1;
                }
            }
            for (const std::uint32_t c : seen) {
                EXPECT_TRUE(std::any_of(std::begin(colours), std::end(colours),
                                        [c](SDL_Color k) {
                                            return ((std::uint32_t{k.r} << 16U) |
                                                    (std::uint32_t{k.g} << 8U) | k.b) == c;
                                        }))
                    << "a blended shade " << std::hex << c;
            }
            // Every live square lands on at least one pixel of the burst's colours.
            for (const auto* list :
                 {&burst.whiteParticles, &burst.yellowParticles, &burst.orangeParticles}) {
                for (const Particle& particle : *list) {
                    const SDL_Rect square = view().ToScreen(particle.rectangle);
                    ASSERT_GE(square.w, 1);
                    ASSERT_GE(square.h, 1);
                    ASSERT_FALSE(pixels.at(square.x, square.y) == black)
                        << "a square at " << describe(square) << " left no pixel";
                }
            }
            EXPECT_GT(lit, 0);
        }
        resetAllState();
        applicationRenderer = sized().renderer();
        fitToScreen();
    }
}

// An image scaled with linear filtering blends its edge with what lies under its transparent
// pixels; those must carry the edge's colour, not the black of the file, or a dark fringe shows.
TEST_P(ScreenSizeTest, ScaledImagesAreFilteredWithoutDarkFringes) {
    const ScratchDirectory scratch;
    {
        const SurfacePtr disc(
            SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(disc.get(), nullptr, 0x00000000U);  // transparent black
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 36.0) {
                    const SDL_Rect pixel{x, y, 1, 1};
                    SDL_FillRect(disc.get(), &pixel, 0xFFFFFFFFU);
                }
            }
        }
        ASSERT_EQ(IMG_SavePNG(disc.get(), "disc.png"), 0) << IMG_GetError();
    }
    Image image = loadTexture(applicationRenderer, "disc.png");
    ASSERT_NE(image, nullptr);

    sized().clear(white);
    Canvas(sized().renderer()).Image(image, SDL_Rect{500, 500, 64, 64});
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(image.get(), &mode);
    EXPECT_EQ(mode, SDL_ScaleModeLinear) << "scaled, the picture is filtered";
    const SDL_Rect placed = view().ToScreen(SDL_Rect{500, 500, 64, 64});
    // Blending rounds a step or two away from white; a black fringe shows as grey, down to
    // 191 here.
    const PixelReader pixels(sized());
    int darker = 0;
    for (int y = placed.y; y < placed.y + placed.h; ++y) {
        for (int x = placed.x; x < placed.x + placed.w; ++x) {
            const SDL_Color c = pixels.at(x, y);
            darker += std::min({c.r, c.g, c.b}) < 250 ? 1 : 0;
        }
    }
    EXPECT_EQ(darker, 0) << "pixels of a dark fringe around a white picture on white";
}

using FullHdScreenTest = GameTest;

// On the layout's own screen nothing is scaled, and the pictures are copied texel for texel.
TEST_F(FullHdScreenTest, ImagesAreCopiedUnfiltered) {
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    ASSERT_NE(asteroidTexture, nullptr);
    SDL_SetTextureScaleMode(asteroidTexture.get(), SDL_ScaleModeLinear);
    auto asteroid = makeAsteroid("car", 500.0f, 500.0f);
    asteroid->Draw(screen().renderer());
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(asteroidTexture.get(), &mode);
    EXPECT_EQ(mode, SDL_ScaleModeNearest);
}

// A desktop window on SDL's dummy video driver with a software renderer on it, resized the way a
// desktop resizes it: the renderer has the new pixels by the time the window events are read.
// SDL 3 takes a new size when it next pumps events, where a desktop's reaches it too, and its
// software renderer takes the window's new surface only when it next runs its commands (the
// game's accelerated renderer asks the window each time); SDL 2 does all of it at once.
class DesktopWindow {
public:
    DesktopWindow()
        : window_(SDL_CreateWindow("Meteorkeys", 0, 0, ScreenWidth, ScreenHeight, 0)),
          renderer_(window_ ? SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE)
                            : nullptr) {}

    SDL_Renderer* renderer() const { return renderer_.get(); }
    void Resize(int width, int height) {
        SDL_SetWindowSize(window_.get(), width, height);
        SDL_PumpEvents();
        // The viewport a resize gives anyway: a command that draws nothing, for the queue to run.
        SDL_RenderSetViewport(renderer_.get(), nullptr);
        SDL_RenderFlush(renderer_.get());
    }
    SDL_Point size() const {
        SDL_Point size{};
        SDL_GetRendererOutputSize(renderer_.get(), &size.x, &size.y);
        return size;
    }
    // What the last frame presented.
    SurfacePtr picture() const {
        const SDL_Point pixels = size();
        SurfacePtr shot(
            SDL_CreateRGBSurfaceWithFormat(0, pixels.x, pixels.y, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                             shot->pitch);
        return shot;
    }

private:
    WindowPtr window_;
    RendererPtr renderer_;
};

// How many pixels outside `area` are not black.
int litOutside(SDL_Surface* picture, const SDL_Rect& area) {
    int lit = 0;
    for (int y = 0; y < picture->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) {
            const bool inArea =
                x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
            lit += !inArea && (row[x] & 0xFFFFFFU) != 0 ? 1 : 0;
        }
    }
    return lit;
}

// A game in the window: the menu labels made, a target picked with one letter, a burst going
// off, the clock held still so that every frame shows the same scene.
class WindowResizeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NE(window.renderer(), nullptr) << SDL_GetError();
        applicationRenderer = window.renderer();
        fitToScreen();
        createMainMenu();
        startNewGame();
        currentGame->asteroidsLeftToSpawn = 0;
        target = addAsteroid(*currentGame, "smite", 400.0f, 300.0f);
        addAsteroid(*currentGame, "department", 1500.0f, 700.0f);
        addAsteroid(*currentGame, "queue", 900.0f, 500.0f)->Destroy();
        currentGame->asteroids.back()->explosion->Update(60.0f);
        pushKey(SDLK_s);
        app.lastTime = 1000;
        app.Frame(1000);
        ASSERT_EQ(currentAsteroid, target);
    }
    void TearDown() override {
        resetAllState();
        GameTest::TearDown();
    }

    // One frame of the game and one of the menu, as the window shows them.
    std::pair<SurfacePtr, SurfacePtr> frames() {
        mainMenu = false;
        app.Frame(1000);
        SurfacePtr game = window.picture();
        mainMenu = true;
        app.Frame(1000);
        mainMenu = false;
        return {std::move(game), window.picture()};
    }

    DesktopWindow window;
    Application app = NewApplication();
    std::shared_ptr<Asteroid> target;
};

// The desktop changes size under a running game and changes it back: at every size the frame is
// laid out for it, the text rasterised at its resolution and nothing drawn on the bars; back at
// 1920 x 1080 the picture is the one it was, with the fonts and textures it had.
TEST_F(WindowResizeTest, RoundTripThroughOtherSizesComesBackToTheSamePicture) {
    const auto [game, menu] = frames();
    const std::int64_t textures = liveTextureCount();
    const std::int64_t fonts = openFontCount();

    for (const SDL_Point size : {SDL_Point{1366, 768}, SDL_Point{800, 600}, SDL_Point{1080, 1920},
                                 SDL_Point{ScreenWidth, ScreenHeight}}) {
        SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
        window.Resize(size.x, size.y);
        ASSERT_EQ(window.size().x, size.x);
        const auto [gameHere, menuHere] = frames();
        EXPECT_EQ(applicationViewport, ViewportFor(size.x, size.y));
        const Viewport& view = applicationViewport;
        EXPECT_EQ(litOutside(gameHere.get(), view.Area()), 0) << "game pixels on the bars";
        EXPECT_EQ(litOutside(menuHere.get(), view.Area()), 0) << "menu pixels on the bars";
        const Font sharp = openFont(fontPath, view.PointSize(hudFontSize));
        int width = 0;
        SDL_QueryTexture(hudScore->texture.get(), nullptr, nullptr, &width, nullptr);
        EXPECT_EQ(width, textWidth(sharp.layout(), "Score: 0")) << "the HUD at this resolution";
        const Font typed = openFont(fontPath, view.PointSize(currentWordFontSize));
        SDL_QueryTexture(currentWordTexture.get(), nullptr, nullptr, &width, nullptr);
        EXPECT_EQ(width, textWidth(typed.layout(), "s_")) << "the typed word at this resolution";
        const Font label = openFont(fontPath, view.PointSize(asteroidFontSize));
        EXPECT_EQ(target->wordTexture.Area().w, textWidth(label.layout(), target->Word()))
            << "the target's label at this resolution";
    }

    const auto [gameAgain, menuAgain] = frames();
    EXPECT_EQ(differingPixels(game.get(), gameAgain.get()), 0) << "the game view";
    EXPECT_EQ(differingPixels(menu.get(), menuAgain.get()), 0) << "the menu";
    EXPECT_EQ(liveTextureCount(), textures);
    EXPECT_EQ(openFontCount(), fonts) << "a handle opened for another size is still open";
}

// Window events come for many reasons (focus, exposure, a move, a resize to the same size);
// those that leave the renderer's pixels as they were leave the picture laid out for them and
// rasterise nothing again, whatever size they carry. One that comes after new pixels, whatever
// its kind, lays it out for them.
TEST_F(WindowResizeTest, OnlyNewPixelsLayThePictureOutAgain) {
    window.Resize(1366, 768);
    frames();
    const Viewport before = applicationViewport;
    const std::int64_t renders = textsRendered();
    // One kind at a time, so that no later event can hide what an earlier one did.
    for (const SDL_WindowEventID kind :
         {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESIZED, SDL_WINDOWEVENT_EXPOSED,
          SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_DISPLAY_CHANGED}) {
        SCOPED_TRACE(::testing::Message() << "window event " << static_cast<int>(kind));
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        // The window's size in points on a scale-2 desktop: half its pixels.
        event.window.data1 = 683;
        event.window.data2 = 384;
        pushEvent(event);
        window.Resize(1366, 768);
        frames();
        EXPECT_EQ(applicationViewport, before) << "laid out for a size that is not the pixels'";
        EXPECT_EQ(textsRendered() - renders, 0) << "texts rasterised again";
    }

    // New pixels, and of all the window's news only a move to another display reaches the game.
    window.Resize(2560, 1440);
    SDL_FlushEvent(SDL_WINDOWEVENT);
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.event = SDL_WINDOWEVENT_DISPLAY_CHANGED;
    pushEvent(moved);
    frames();
    EXPECT_EQ(applicationViewport, ViewportFor(2560, 1440));
}

using LabelAcrossScalesTest = GameTest;

// A label whose text cannot be rendered again for another screen keeps the pixels it has: after
// a change of scale and of colour, the text it holds still fills its new frame, one texel to one
// pixel.
TEST_F(LabelAcrossScalesTest, LabelKeepsItsTextWholeAfterAFailedRender) {
    asteroidTexture = loadTexture(applicationRenderer, asteroidTexturePath);
    ASSERT_NE(asteroidTexture, nullptr);
    asteroidFont = openFont(fontPath, asteroidFontSize);
    SoftwareScreen large(3840, 2160);
    SoftwareScreen small(1366, 768);
    applicationRenderer = large.renderer();
    fitToScreen();
    const auto asteroid = makeAsteroid("department", 600.0f, 500.0f);
    asteroid->Draw(large.renderer());
    const int largeWidth = asteroid->wordTexture.Area().w;
    const int largeHeight = asteroid->wordTexture.Area().h;

    applicationRenderer = small.renderer();
    fitToScreen();
    const FailingTextRendering noText;  // the text cannot follow
    asteroid->Target();
    small.clear();
    DrawLog log;
    asteroid->Draw(small.renderer());

    const std::vector<SDL_Rect> backgrounds = log.fills(labelBackground);
    ASSERT_EQ(backgrounds.size(), 1U) << "the frame is drawn anew, in the new colour";
    EXPECT_EQ(backgrounds[0].w - 2 * applicationViewport.Length(asteroidWordPadding), largeWidth);
    EXPECT_EQ(backgrounds[0].h - 2 * applicationViewport.Length(asteroidWordPadding), largeHeight);
    const PixelReader pixels(small);
    const SDL_Rect frame =
        pixels.bounds(SDL_Rect{0, 0, small.width(), small.height()}, asteroidTargetedWordColor);
    EXPECT_TRUE(
        wholeFrame(pixels, frame, 1, asteroidTargetedWordColor, 1, labelBackground, "label frame"));
    resetAllState();
    applicationRenderer = screen().renderer();
}

// A renderer whose size cannot be read is laid out as the layout's own screen, with nothing of
// the last screen's layout left behind: not its scale, not its clip.
TEST_F(LabelAcrossScalesTest, UnreadableOutputSizeLeavesNoClipBehind) {
    SoftwareScreen tall(1280, 1024);
    applicationRenderer = tall.renderer();
    fitToScreen();
    ASSERT_TRUE(SDL_RenderIsClipEnabled(tall.renderer()));
    {
        const FailingOutputSize failing;
        fitToScreen();
    }
    EXPECT_EQ(applicationViewport, Viewport{});
    EXPECT_FALSE(SDL_RenderIsClipEnabled(tall.renderer())) << "the bars of another layout";
    applicationRenderer = screen().renderer();
}

// The desktop changes size in the middle of a game after the font file has gone: the game goes
// on, its text drawn from the handles it has, at the layout's size stretched to the screen's.
TEST_F(LabelAcrossScalesTest, MissingFontFileOnAChangeOfSizeKeepsTheGameGoing) {
    SoftwareScreen laptop(1366, 768);
    {
        const ScratchDirectory scratch{fontPath, asteroidTexturePath, playerTexturePath};
        createMainMenu();
        startNewGame();
        addAsteroid(*currentGame, "smite", 400.0f, 300.0f);
        std::filesystem::remove(fontPath);
        applicationRenderer = laptop.renderer();
        fitToScreen();
        Application app = NewApplication();
        pushKey(SDLK_s);
        app.lastTime = 1000;
        EXPECT_NO_THROW(app.Frame(1016));
        EXPECT_NO_THROW(createMainMenu());
    }
    EXPECT_EQ(currentWord, "s");
    int width = 0;
    int height = 0;
    SDL_QueryTexture(hudScore->texture.get(), nullptr, nullptr, &width, &height);
    EXPECT_EQ(width, applicationViewport.Length(hudScore->Width()));
    EXPECT_EQ(height, applicationViewport.Length(hudScore->Height()));
    SDL_QueryTexture(currentWordTexture.get(), nullptr, nullptr, &width, &height);
    EXPECT_EQ(width, applicationViewport.Length(currentWordTextureWidth)) << "the typed word";
    resetAllState();
    applicationRenderer = screen().renderer();
}

using LetterboxTest = GameTest;

// On a screen of another shape the layout sits between black bars, and nothing that sticks out
// of it (a rock entering above the top edge, a label beyond the right edge) is drawn on them.
TEST_F(LetterboxTest, WhatSticksOutOfTheLayoutStaysOffTheBars) {
    for (const ScreenSize size :
         {ScreenSize{1280, 1024, 21}, ScreenSize{2560, 1600, 43}, ScreenSize{2560, 1080, 32}}) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        SoftwareScreen screen(size.width, size.height);
        resetAllState();
        applicationRenderer = screen.renderer();
        fitToScreen();
        seedRandom(testSeed);
        Application app = NewApplication();
        createMainMenu();
        startNewGame();
        addAsteroid(*currentGame, "complicated", 1850.0f, -40.0f);
        addAsteroid(*currentGame, "department", 64.0f, 1060.0f);
        screen.clear(SDL_Color{9, 9, 9, 255});
        app.lastTime = 1000;
        app.Frame(1016);

        const SDL_Rect area = applicationViewport.Area();
        const PixelReader pixels(screen);
        int onBars = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const bool inside =
                    x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
                onBars += !inside && !(pixels.at(x, y) == black) ? 1 : 0;
            }
        }
        EXPECT_EQ(onBars, 0) << "pixels drawn on the bars around " << describe(area);
        EXPECT_GT(pixels.bounds(area, labelBackground).w, 0) << "the labels are drawn";
        resetAllState();
        applicationRenderer = this->screen().renderer();
    }
}

}  // namespace
}  // namespace meteorkeys::testing
