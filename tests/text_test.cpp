/*
 * Checks how drawn text behaves: menu labels, asteroid labels, the typed-word box, and the
 * function that fills a caller's texture and size slots. Most tests draw to a test screen and
 * compare the lit pixels, or a whole snapshot, with a reference made directly through SDL or
 * SDL_ttf. Two other probes recur: a colour modulation put on a texture tells whether it was
 * replaced, and the count of live textures tells whether the old one was released. Several tests
 * swap the globals applicationRenderer and applicationViewport, which the drawing code reads, so
 * the order of setting, drawing and restoring matters.
 */
#include "text.h"

#include <filesystem>
#include <functional>
#include <string>

#include "fatal.h"
#include "hud.h"
#include "session.h"
#include "state.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

constexpr SDL_Color white{255, 255, 255, 255};

class TextTest : public GameTest {
protected:
    // The label comes back with its font open but no texture, and measures 0 by 0 until Update is
    // called.
    static Text label(int size = 42) { return NewText(fontPath, size); }

    // A texture that has been through an Update is fresh: its colour modulation is the default.
    // Tinting the current texture marks it, so a later look tells whether it was replaced.
    static void mark(SDL_Texture* texture) {
        // ASSERT_EQ returns only from this helper, so a failure is recorded but the calling test
        // runs on.
        ASSERT_EQ(SDL_SetTextureColorMod(texture, 1, 2, 3), 0);
    }
    static bool isMarked(SDL_Texture* texture) {
        // The channels start at 0, so a query that fails, as it does for a null texture, reads as
        // unmarked.
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        return r == 1 && g == 2 && b == 3;
    }

    static SDL_Point textureSize(SDL_Texture* texture) {
        // No texture has a negative size, so a failed query cannot pass for a match.
        SDL_Point size{-1, -1};
        SDL_QueryTexture(texture, nullptr, nullptr, &size.x, &size.y);
        return size;
    }

    // The box of the ink SDL_ttf puts down for `content`, relative to the surface's corner.
    static SDL_Rect inkOf(TTF_Font* font, const std::string& content) {
        const SurfacePtr surface = renderBlended(font, content, white);
        if (!surface) {
            ADD_FAILURE() << "cannot render \"" << content << "\": " << TTF_GetError();
            return {};
        }
        // SDL requires the lock before the pixels of some surfaces may be read; for the others it
        // costs nothing.
        SDL_LockSurface(surface.get());
        // The box starts inside out, so the first inked pixel sets all four edges: ink only at (3,
        // 5) gives left = right = 3 and top = bottom = 5. The content must have at least one
        // visible pixel for the result to be a real box.
        int left = surface->w;
        int top = surface->h;
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < surface->h; ++y) {
            // Rows are found by pitch, in bytes, because a row may be longer than its pixels.
            // Reading 32-bit values fits the format SDL_ttf's blended rendering produces.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                Uint8 r = 0;
                Uint8 g = 0;
                Uint8 b = 0;
                Uint8 a = 0;
                SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
                // Alpha decides what counts as ink: a blended rendering carries the text colour
                // even in its fully transparent pixels.
                if (a != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        SDL_UnlockSurface(surface.get());
        // Both edges are inclusive, hence the + 1: left 3 and right 7 make a width of 5.
        return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    }
};

TEST_F(TextTest, LabelNeverUpdatedDrawsNothingAndMeasuresNothing) {
    Text text = label();
    EXPECT_EQ(text.Width(), 0);
    EXPECT_EQ(text.Height(), 0);
    EXPECT_EQ(text.texture, nullptr);
    text.Draw(applicationRenderer, 100, 100);
    EXPECT_EQ(screen().litBounds().w, 0);
}

TEST_F(TextTest, EveryLabelOpensItsOwnFont) {
    const Text a = label(42);
    const Text b = label(42);
    ASSERT_TRUE(a.font);
    ASSERT_TRUE(b.font);
    // Path and size are the same for both labels, so a font shared between them would show up here
    // as equal pointers.
    EXPECT_NE(a.font.layout(), b.font.layout());
}

TEST_F(TextTest, UpdatedLabelDrawsWhiteInkAtItsPlaceUnscaled) {
    Text text = label();
    text.Update("Meteorkeys", applicationRenderer);
    int measuredWidth = 0;
    int measuredHeight = 0;
    ASSERT_EQ(TTF_SizeUTF8(text.font.layout(), "Meteorkeys", &measuredWidth, &measuredHeight), 0);
    EXPECT_EQ(text.Width(), measuredWidth);
    EXPECT_EQ(text.Height(), measuredHeight);
    ASSERT_NE(text.texture, nullptr);
    const SDL_Point size = textureSize(text.texture.get());
    EXPECT_EQ(size.x, text.Width());
    EXPECT_EQ(size.y, text.Height());

    text.Draw(applicationRenderer, 300, 200);

    const SDL_Rect ink = inkOf(text.font.layout(), "Meteorkeys");
    const SDL_Rect lit = screen().litBounds();
    // Glyphs need not begin at the texture's corner, so the offset of the ink is added to the
    // drawing position: an ink.x of 2 would put the first lit column at 302.
    EXPECT_EQ(lit.x, 300 + ink.x);
    EXPECT_EQ(lit.y, 200 + ink.y);
    EXPECT_EQ(lit.w, ink.w) << "the label is drawn at its own size";
    EXPECT_EQ(lit.h, ink.h) << "the label is drawn at its own size";
    // The stems of the letters are solid white; every lit pixel is a grey level of white.
    EXPECT_GT(screen().countPixels(lit, white), 50);
    for (int y = lit.y; y < lit.y + lit.h; ++y) {
        for (int x = lit.x; x < lit.x + lit.w; ++x) {
            const SDL_Color c = screen().pixel(x, y);
            ASSERT_TRUE(c.r == c.g && c.g == c.b) << "coloured ink at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(TextTest, SdlTtfRefusesToRenderAnEmptyString) {
    const Text text = label();
    // An empty string is the simplest way to make a render fail while font and renderer both stay
    // good.
    EXPECT_EQ(renderBlended(text.font.layout(), "", white), nullptr)
        << "the failing-render tests below rely on this";
}

TEST_F(TextTest, FailedRenderKeepsThePreviousTextureAndSize) {
    Text text = label();
    text.Update("Quit", applicationRenderer);
    SDL_Texture* const before = text.texture.get();
    const std::int32_t width = text.Width();
    const std::int32_t height = text.Height();
    const std::int64_t textures = liveTextureCount();
    // A new texture could be given the address of a freed one, so equal pointers alone would not
    // prove that nothing was rendered; the mark does.
    mark(before);

    text.Update("", applicationRenderer);

    EXPECT_EQ(text.texture.get(), before);
    EXPECT_TRUE(isMarked(text.texture.get())) << "the old texture is kept, not re-rendered";
    EXPECT_EQ(text.Width(), width);
    EXPECT_EQ(text.Height(), height);
    EXPECT_EQ(liveTextureCount(), textures);
    // The mark would multiply the white ink down to almost black, so the default modulation is put
    // back before the pixels are examined.
    SDL_SetTextureColorMod(text.texture.get(), 255, 255, 255);
    text.Draw(applicationRenderer, 10, 10);
    EXPECT_EQ(screen().litBounds().w, inkOf(text.font.layout(), "Quit").w)
        << "still shows \"Quit\"";
}

TEST_F(TextTest, FailedTextureCreationLeavesTheLabelInvisibleWithTheNewSize) {
    Text text = label();
    text.Update("Quit", applicationRenderer);
    const std::int64_t textures = liveTextureCount();
    int newWidth = 0;
    int newHeight = 0;
    // The new string differs from "Quit", so the size checks below can tell a new size from a kept
    // one.
    ASSERT_EQ(TTF_SizeUTF8(text.font.layout(), "* New Game *", &newWidth, &newHeight), 0);

    // No renderer: SDL renders the string but cannot make a texture of it.
    text.Update("* New Game *", nullptr);

    EXPECT_EQ(text.texture, nullptr);
    EXPECT_EQ(text.Width(), newWidth);
    EXPECT_EQ(text.Height(), newHeight);
    EXPECT_EQ(liveTextureCount(), textures - 1) << "the old texture is released";
    text.Draw(applicationRenderer, 10, 10);
    EXPECT_EQ(screen().litBounds().w, 0);

    text.Update("* New Game *", applicationRenderer);
    ASSERT_NE(text.texture, nullptr) << "the next good update makes the label visible again";
    text.Draw(applicationRenderer, 10, 10);
    EXPECT_EQ(screen().litBounds().w, inkOf(text.font.layout(), "* New Game *").w);
}

TEST_F(TextTest, UpdateWithTheSameContentRendersANewTexture) {
    Text text = label();
    text.Update("New Game", applicationRenderer);
    // Counted while the first texture is alive: an equal count afterwards means that one was made
    // and one released.
    const std::int64_t textures = liveTextureCount();
    SDL_Texture* const before = text.texture.get();
    mark(before);

    text.Update("New Game", applicationRenderer);

    ASSERT_NE(text.texture, nullptr);
    EXPECT_FALSE(isMarked(text.texture.get())) << "the texture was not rendered again";
    EXPECT_EQ(liveTextureCount(), textures) << "the old texture is released when replaced";
}

// Every kind of label keeps its pixels with the scale they were rasterised for. Drawn for a
// screen of another scale it is rasterised again, once: a render that fails there claims no
// pixels for that scale, is not tried again on the next frames even once it could work, and is
// tried again when the scale changes.
TEST_F(TextTest, FailedRenderAtANewScaleClaimsNoRasterAndIsTriedOncePerScale) {
    // Each case supplies its steps as functions because its raster exists only after make has run,
    // and because the four cases keep it in different places.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<Raster&()> raster;
        std::function<void()> draw;
        std::function<void(bool)> breakRendering;  // true breaks, false mends
        double heldAfterFailure;                   // what the raster holds pixels for then
    };
    // The lambdas below capture these by reference, so they are declared outside the loop and
    // outlive every case.
    std::optional<Text> menuItem;
    std::shared_ptr<Asteroid> asteroid;
    // The optional lets the failure begin in one call and end in another, which a plain scoped
    // object could not do.
    std::optional<FailingTextRendering> noText;
    const auto takeText = [&noText](bool take) {
        if (take) {
            noText.emplace();
        } else {
            noText.reset();
        }
    };
    const Case cases[] = {
        {"a menu label",
         [&] {
             menuItem = label();
             menuItem->Update("Quit", applicationRenderer);
         },
         [&]() -> Raster& { return menuItem->texture; },
         [&] { menuItem->Draw(applicationRenderer, 10, 10); }, takeText, 1.0},
        {"an asteroid's label",
         [&] {
             asteroidFont = openFont(fontPath, asteroidFontSize);
             asteroid = makeAsteroid("queue");
         },
         [&]() -> Raster& { return asteroid->wordTexture; },
         [&] { asteroid->Draw(applicationRenderer); }, takeText, 1.0},
        // The typed-word box empties its slot when a render fails: no pixels, no scale.
        {"the typed word",
         [&] {
             // updateCurrentWordTexture takes no arguments, so the font and the word must be in
             // their globals before it is called.
             currentWordFont = openFont(fontPath, currentWordFontSize);
             currentWord = "ab";
             updateCurrentWordTexture();
         },
         [&]() -> Raster& { return currentWordTexture; }, [&] { drawCurrentWord(); }, takeText,
         0.0},
        // The same when the texture cannot be made: no pixels, for the label as for the word.
        {"the typed word without a renderer",
         [&] {
             currentWordFont = openFont(fontPath, currentWordFontSize);
             currentWord = "ab";
             updateCurrentWordTexture();
         },
         [&]() -> Raster& { return currentWordTexture; }, [&] { drawCurrentWord(); },
         [&](bool broken) { applicationRenderer = broken ? nullptr : screen().renderer(); }, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left another viewport behind; each case has to start from pixels made
        // for scale 1.0.
        applicationViewport = Viewport{};
        c.make();
        ASSERT_TRUE(c.raster());
        EXPECT_EQ(c.raster().scale(), 1.0);

        // Twice the layout in both directions, so pixels held for scale 1.0 no longer fit and the
        // draw has to try a new rendering.
        applicationViewport = ViewportFor(2 * ScreenWidth, 2 * ScreenHeight);
        c.breakRendering(true);
        c.draw();
        EXPECT_EQ(c.raster().scale(), c.heldAfterFailure) << "pixels claimed for the new scale";
        // A raster with a scale has pixels and one without has none: 1.0 goes with true, 0.0 with
        // false.
        EXPECT_EQ(static_cast<bool>(c.raster()), c.heldAfterFailure != 0.0);
        c.breakRendering(false);
        // Rendering works again here, so a second attempt would succeed and show itself as a
        // changed scale.
        c.draw();
        EXPECT_EQ(c.raster().scale(), c.heldAfterFailure)
            << "rasterised again at the scale that failed";

        // A third scale, different from both earlier ones, allows a new attempt. The typed word
        // has to come back from an empty slot here, so its content cannot depend on the old
        // pixels.
        applicationViewport = ViewportFor(1366, 768);
        c.draw();
        EXPECT_TRUE(c.raster());
        EXPECT_EQ(c.raster().scale(), applicationViewport.scale)
            << "not rasterised again at the next scale";
    }
}

// Where the font file cannot be opened at the screen's size, a text is the layout's rendering
// stretched to the screen's pixels as a copy: every pixel, its half-transparent edges too,
// carries the colour and alpha it was rendered with, and is blended over the picture once, when
// it is drawn.
TEST_F(TextTest, TextWithoutAFontForTheScreenIsItsLayoutRenderingStretchedAsACopy) {
    // Declared before the label, so the renderer outlives the textures made on it.
    SoftwareScreen laptop(1366, 768);
    Text text;
    {
        const ScratchDirectory scratch{fontPath};
        // The label opens its layout font while the file exists. The file is removed before
        // Update, so opening it again at the screen's size fails and only the layout font is left
        // to render with.
        text = label();
        std::filesystem::remove(fontPath);
        applicationRenderer = laptop.renderer();
        // Comes after the renderer is switched, since the viewport has to fit the new screen.
        fitToScreen();
        text.Update("* New Game *", applicationRenderer);
    }
    ASSERT_NE(text.texture, nullptr);
    const Viewport& view = applicationViewport;
    const SDL_Point corner{700, 500};
    // On a coloured ground a wrong edge colour, or alpha applied twice, changes the picture.
    const SDL_Color ground{40, 90, 160, 255};
    laptop.clear(ground);
    text.Draw(applicationRenderer, corner.x, corner.y);
    const SurfacePtr drawn = laptop.snapshot();

    const SurfacePtr rendered = renderBlended(text.font.layout(), "* New Game *", white);
    ASSERT_NE(rendered, nullptr);
    // The reference has the label's size in screen pixels, not in layout units.
    const SurfacePtr stretched(SDL_CreateRGBSurfaceWithFormat(
        0, view.Length(text.Width()), view.Length(text.Height()), 32, SDL_PIXELFORMAT_ARGB8888));
    // Blending onto the empty surface would apply alpha now and again when drawn. A white edge
    // pixel of alpha 128 would be stored as about 128 grey and then add only about 64 to the
    // picture instead of 128.
    SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_NONE);
    ASSERT_EQ(SDL_BlitScaled(rendered.get(), nullptr, stretched.get(), nullptr), 0);
    // The stretched surface has an alpha channel, so SDL makes its texture blend by default; this
    // is the single blending the expected picture gets.
    const TexturePtr plain =
        adoptTexture(SDL_CreateTextureFromSurface(applicationRenderer, stretched.get()));
    laptop.clear(ground);
    const SDL_Point at = view.ToScreen(corner);
    const SDL_Rect place{at.x, at.y, stretched->w, stretched->h};
    SDL_RenderCopy(applicationRenderer, plain.get(), nullptr, &place);
    const SurfacePtr expected = laptop.snapshot();
    EXPECT_EQ(differingPixels(drawn.get(), expected.get()), 0);
    // The label's texture belongs to the laptop's renderer, so it is dropped before the globals go
    // back to the shared screen.
    text = Text{};
    applicationRenderer = screen().renderer();
    fitToScreen();
}

// The typed word is rasterised for a new screen as it was last typed, though the render of it
// failed: the box shows the word that is typed, not nothing and not an older one.
TEST_F(TextTest, TypedWordOnANewScreenIsTheWordAsLastTypedAfterAFailedRender) {
    currentWordFont = openFont(fontPath, currentWordFontSize);
    currentWord = "ab";
    updateCurrentWordTexture();
    currentWord = "abc";
    {
        // Rendering fails only until the end of this block, so "abc" is typed but never rasterised
        // before the screen changes.
        const FailingTextRendering noText;
        updateCurrentWordTexture();
    }
    EXPECT_EQ(currentWordTexture, nullptr) << "the box is empty after the failed render";
    applicationViewport = ViewportFor(2 * ScreenWidth, 2 * ScreenHeight);
    drawCurrentWord();
    ASSERT_NE(currentWordTexture, nullptr);
    const Font sharp = openFont(fontPath, applicationViewport.PointSize(currentWordFontSize));
    // The width is that of "abc" plus the underscore at the new point size; a box still holding
    // "ab" would be narrower.
    EXPECT_EQ(currentWordTexture.Area().w, textWidth(sharp.layout(), "abc_"));
    applicationViewport = Viewport{};
}

TEST_F(TextTest, LabelWithAMissingFontIsFatalAndNamesThePath) {
    try {
        NewText("resources/font/NoSuchFace.ttf", 42);
        // Reached only if NewText returns. FAIL records the failure and returns rather than
        // throwing FatalError, so the handler below cannot swallow it.
        FAIL() << "a missing font must be fatal";
    } catch (const FatalError& error) {
        EXPECT_NE(std::string(error.what()).find("resources/font/NoSuchFace.ttf"),
                  std::string::npos)
            << error.what();
    }
}

// The line the program prints before it exits names the problem and the library's reason, or
// says that none was given.
TEST_F(TextTest, FatalErrorJoinsTheProblemAndTheLibrarysReason) {
    EXPECT_STREQ(FatalError("cannot open the font f.ttf", "No such file").what(),
                 "cannot open the font f.ttf: No such file");
    // A null reason is accepted and replaced by fixed words.
    EXPECT_STREQ(FatalError("cannot create the window", nullptr).what(),
                 "cannot create the window: unknown error");
}

// Gives each test an open font and an empty slot for calling updateFontTexture directly, without
// the typed-word globals.
class FontTextureTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        font = openFont(fontPath, currentWordFontSize);
    }
    void TearDown() override {
        // Members of a fixture are destroyed only after TearDown, so the texture and the font are
        // let go by hand while what the base fixture set up still exists.
        slot.reset();
        font.reset();
        TextTest::TearDown();
    }

    Font font;
    Raster slot;
    // Neither a rendered size nor the 0 of an emptied slot, so a passing check proves that the
    // call wrote the value.
    std::int32_t width = -1;
    std::int32_t height = -1;
};

TEST_F(FontTextureTest, RendersInTheGivenColourOnTheApplicationRenderer) {
    const SDL_Color green{133, 153, 0, 255};
    const std::int64_t textures = liveTextureCount();
    updateFontTexture("typed_", font, slot, width, height, green);

    ASSERT_NE(slot, nullptr);
    int measuredWidth = 0;
    int measuredHeight = 0;
    TTF_SizeUTF8(font.layout(), "typed_", &measuredWidth, &measuredHeight);
    EXPECT_EQ(width, measuredWidth);
    EXPECT_EQ(height, measuredHeight);
    EXPECT_EQ(liveTextureCount(), textures + 1);
    const SDL_Rect destination{50, 60, width, height};
    // SDL refuses to copy a texture that another renderer made, so success shows which renderer
    // was used.
    ASSERT_EQ(SDL_RenderCopy(applicationRenderer, slot.get(), nullptr, &destination), 0)
        << "the texture belongs to the application's renderer: " << SDL_GetError();
    // Only solid pixels match the colour exactly, as smoothed edges mix with the ground; a handful
    // is enough.
    EXPECT_GT(screen().countPixels(destination, green), 20);
    EXPECT_EQ(screen().countPixels(destination, white), 0);
}

TEST_F(FontTextureTest, EachCallReplacesTheTexture) {
    updateFontTexture("a_", font, slot, width, height, white);
    const std::int64_t textures = liveTextureCount();
    mark(slot.get());
    updateFontTexture("a_", font, slot, width, height, white);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(isMarked(slot.get()));
    EXPECT_EQ(liveTextureCount(), textures);
}

TEST_F(FontTextureTest, FailedRenderEmptiesTheSlots) {
    updateFontTexture("abc_", font, slot, width, height, white);
    ASSERT_NE(slot, nullptr);
    const std::int64_t textures = liveTextureCount();

    // Unlike a label's Update, which keeps the old texture when the string cannot be rendered,
    // this call clears its slots.
    updateFontTexture("", font, slot, width, height, white);

    EXPECT_EQ(slot, nullptr) << "the previous texture is gone, not kept";
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(liveTextureCount(), textures - 1);
}

TEST_F(FontTextureTest, FailedTextureCreationEmptiesTheSlots) {
    updateFontTexture("abc_", font, slot, width, height, white);
    ASSERT_NE(slot, nullptr);
    const std::int64_t textures = liveTextureCount();

    SDL_Renderer* const renderer = applicationRenderer;
    // updateFontTexture takes no renderer and uses this global; without it the string still
    // renders but no texture can be made.
    applicationRenderer = nullptr;
    updateFontTexture("abcd_", font, slot, width, height, white);
    // Restored before the checks, so that a failing one cannot leave later code without a
    // renderer.
    applicationRenderer = renderer;

    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(liveTextureCount(), textures - 1);
}

}  // namespace
}  // namespace meteorkeys::testing
