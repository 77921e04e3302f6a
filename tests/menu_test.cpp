/*
 * Drives the main menu through its global state and checks layout, key handling and which labels
 * are rendered anew. The fixture rebuilds the menu and raises the two flags before each test, so a
 * test starts with "New Game" selected. Tests queue keys with pushKey, then let handleEvents take
 * the whole queue in one call. Results are read from the globals, from label widths and textures,
 * or from the bounds of the ink left on the software screen after a draw.
 */
#include "menu.h"

#include <string>
#include <vector>

#include "session.h"
#include "state.h"
#include "support.h"
#include "text.h"
#include "typing.h"

namespace meteorkeys::testing {
namespace {

constexpr SDL_Color white{255, 255, 255, 255};

class MenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        createMainMenu();
        // Both flags start true, so a test that later finds one false knows that a key cleared it.
        mainMenu = true;
        applicationRunning = true;
    }

    // The ink of the menu as drawn, in three bands of rows: title, "New Game" and below.
    struct MenuInk {
        SDL_Rect title;
        SDL_Rect start;
        SDL_Rect quit;
    };
    // Clears the screen, draws the menu and measures the lit pixels in each band. The cuts assume
    // that "New Game" ends at the middle row: with the middle at 540 and an item 40 high, the
    // bands start at rows 0, 500 and 540. An item placed lower would leak its ink into the last
    // band.
    MenuInk drawnMenu() {
        screen().clear();
        drawMainMenu();
        const int middle = ScreenHeight / 2;
        const int startTop = middle - menuItemStart->Height();
        return MenuInk{
            screen().litBounds(SDL_Rect{0, 0, ScreenWidth, startTop}),
            screen().litBounds(SDL_Rect{0, startTop, ScreenWidth, middle - startTop}),
            screen().litBounds(SDL_Rect{0, middle, ScreenWidth, ScreenHeight - middle}),
        };
    }
};

TEST_F(MenuTest, LabelsStandWhereTheLayoutPutsThem) {
    // Ink bounds are relative to the label's own corner, so moving them by the label's expected
    // position gives the expected bounds on the screen. A label 300 wide starts at column 960 -
    // 150 = 810.
    const SDL_Rect titleInk = labelInk(screen(), *menuLogo);
    const SDL_Rect startInk = labelInk(screen(), *menuItemStart);
    const SDL_Rect quitInk = labelInk(screen(), *menuItemQuit);
    const int startHeight = menuItemStart->Height();

    const MenuInk drawn = drawnMenu();

    EXPECT_EQ(describe(drawn.title), describe(moved(titleInk, 960 - menuLogo->Width() / 2, 128)))
        << "title";
    EXPECT_EQ(describe(drawn.start),
              describe(moved(startInk, 960 - menuItemStart->Width() / 2, 540 - startHeight)))
        << "\"* New Game *\" with its bottom edge on row 540";
    EXPECT_EQ(describe(drawn.quit),
              describe(moved(quitInk, 960 - menuItemQuit->Width() / 2, 540 + startHeight)))
        << "\"Quit\" one item height below the middle row";
    EXPECT_EQ(screen().litBounds(SDL_Rect{0, 540, ScreenWidth, startHeight}).w, 0)
        << "the gap between the items is one \"New Game\" high";

    // The title is white ink starting a little below row 128 and centred on the screen.
    EXPECT_GE(drawn.title.y, 128);
    EXPECT_LT(drawn.title.y, 128 + menuLogo->Height() / 2);
    EXPECT_GT(screen().countPixels(drawn.title, white), 500);
    // The labels are centred, not their ink, and glyphs need not fill a label evenly; hence the 8
    // pixels of tolerance.
    EXPECT_NEAR(drawn.title.x + drawn.title.w / 2, 960, 8);
    EXPECT_NEAR(drawn.start.x + drawn.start.w / 2, 960, 8);
    EXPECT_NEAR(drawn.quit.x + drawn.quit.w / 2, 960, 8);
}

TEST_F(MenuTest, QuitIsPlacedByTheHeightOfNewGame) {
    // A taller "New Game" label shows which height places "Quit".
    menuItemStart = NewText(fontPath, 2 * menuItemFontSize);
    menuItemStart->Update("* New Game *", applicationRenderer);
    // With equal heights, either label would put "Quit" on the same row and the check below could
    // not tell them apart.
    ASSERT_NE(menuItemStart->Height(), menuItemQuit->Height());
    const SDL_Rect quitInk = labelInk(screen(), *menuItemQuit);

    const MenuInk drawn = drawnMenu();

    EXPECT_EQ(drawn.quit.y, 540 + menuItemStart->Height() + quitInk.y);
    EXPECT_LE(drawn.start.y + drawn.start.h, 540) << describe(drawn.start);
}

// The width of a label tells which text it was last rendered with, so the asterisks can be checked
// without reading glyphs.
TEST_F(MenuTest, SelectedItemIsFramedByAsterisks) {
    EXPECT_EQ(menuItemStart->Width(), textWidth(menuItemStart->font.layout(), "* New Game *"));
    EXPECT_EQ(menuItemQuit->Width(), textWidth(menuItemQuit->font.layout(), "Quit"));
    const MenuInk first = drawnMenu();

    pushKey(SDLK_DOWN);
    handleEvents();

    EXPECT_EQ(menuItemStart->Width(), textWidth(menuItemStart->font.layout(), "New Game"));
    EXPECT_EQ(menuItemQuit->Width(), textWidth(menuItemQuit->font.layout(), "* Quit *"));
    const MenuInk second = drawnMenu();
    EXPECT_LT(second.start.w, first.start.w) << "\"New Game\" lost its asterisks";
    EXPECT_GT(second.quit.w, first.quit.w) << "\"Quit\" gained its asterisks";
    EXPECT_EQ(describe(second.title), describe(first.title));
}

struct ToggleCase {
    // Becomes part of the GoogleTest name, so it must be unique and hold letters and digits
    // without spaces.
    const char* name;
    std::vector<SDL_Keycode> keys;
    // Passed with each key of the case; auto-repeated presses have to move the selection just as
    // fresh ones do.
    bool repeat;
};

class MenuToggleTest : public MenuTest, public ::testing::WithParamInterface<ToggleCase> {};

// With two items and wrap-around, Up and Down both switch to the other item, so only the number of
// presses matters. Down, Up, Down is three presses, and 3 % 2 = 1 selects "Quit".
TEST_P(MenuToggleTest, OddCountsSelectTheOtherItemEvenCountsKeepIt) {
    const ToggleCase& c = GetParam();
    for (const SDL_Keycode key : c.keys) {
        pushKey(key, c.repeat);
    }
    handleEvents();

    const std::int64_t expected = static_cast<std::int64_t>(c.keys.size() % 2);
    EXPECT_EQ(menuItemSelected, expected);
    EXPECT_EQ(menuItemStart->Width(),
              textWidth(menuItemStart->font.layout(), expected == 0 ? "* New Game *" : "New Game"));
    EXPECT_EQ(menuItemQuit->Width(),
              textWidth(menuItemQuit->font.layout(), expected == 1 ? "* Quit *" : "Quit"));
    EXPECT_TRUE(applicationRunning);
    EXPECT_TRUE(mainMenu);
    EXPECT_FALSE(currentGame.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    MenuKeys, MenuToggleTest,
    ::testing::Values(ToggleCase{"Down", {SDLK_DOWN}, false}, ToggleCase{"Up", {SDLK_UP}, false},
                      ToggleCase{"DownDown", {SDLK_DOWN, SDLK_DOWN}, false},
                      ToggleCase{"UpDown", {SDLK_UP, SDLK_DOWN}, false},
                      ToggleCase{"DownUpDown", {SDLK_DOWN, SDLK_UP, SDLK_DOWN}, false},
                      ToggleCase{"FourUps", {SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP}, false},
                      ToggleCase{"FiveAutoRepeatedDowns",
                                 {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN},
                                 true}),
    [](const ::testing::TestParamInfo<ToggleCase>& toggle) {
        return std::string(toggle.param.name);
    });

TEST_F(MenuTest, TitleIsRenderedOnceButItemsOnEveryCall) {
    SDL_Texture* const title = menuLogo->texture.get();
    // Counted with the title and both items already rendered, so an equal count at the end means
    // each new item texture replaced a released one.
    const std::int64_t textures = liveTextureCount();
    // The colour modulation serves as a mark: a new SDL texture starts at 255, so a 1 read back
    // later means the same texture is still there. An address alone would not prove that, since a
    // freed one can be reused.
    ASSERT_EQ(SDL_SetTextureColorMod(title, 1, 2, 3), 0);
    ASSERT_EQ(SDL_SetTextureColorMod(menuItemStart->texture.get(), 1, 2, 3), 0);
    ASSERT_EQ(SDL_SetTextureColorMod(menuItemQuit->texture.get(), 1, 2, 3), 0);

    pushKey(SDLK_DOWN);
    pushKey(SDLK_UP);
    pushKey(SDLK_UP);
    handleEvents();
    createMainMenu();

    EXPECT_EQ(menuLogo->texture.get(), title);
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetTextureColorMod(menuLogo->texture.get(), &r, &g, &b);
    EXPECT_EQ(r, 1) << "the title was rendered again";
    SDL_GetTextureColorMod(menuItemStart->texture.get(), &r, &g, &b);
    EXPECT_EQ(r, 255) << "\"New Game\" is rendered on every call";
    SDL_GetTextureColorMod(menuItemQuit->texture.get(), &r, &g, &b);
    EXPECT_EQ(r, 255) << "\"Quit\" is rendered on every call";
    EXPECT_EQ(liveTextureCount(), textures) << "replaced item textures are released";
}

TEST_F(MenuTest, ReturnOnQuitEndsTheRunWithoutAGame) {
    pushKey(SDLK_DOWN);
    pushKey(SDLK_RETURN);
    handleEvents();
    EXPECT_FALSE(applicationRunning);
    EXPECT_FALSE(currentGame.has_value());
    EXPECT_TRUE(mainMenu);
}

TEST_F(MenuTest, EscapeEndsTheRunWhateverIsSelected) {
    for (const std::int64_t selected : {0, 1}) {
        menuItemSelected = selected;
        // The first pass ended the run, so the flag has to be raised again for the second.
        applicationRunning = true;
        pushKey(SDLK_ESCAPE);
        handleEvents();
        EXPECT_FALSE(applicationRunning) << "with item " << selected << " selected";
        EXPECT_FALSE(currentGame.has_value());
    }
}

TEST_F(MenuTest, ReturnOnNewGameStartsAGame) {
    pushKey(SDLK_RETURN);
    handleEvents();
    EXPECT_TRUE(applicationRunning);
    EXPECT_FALSE(mainMenu);
    EXPECT_FALSE(gameOver);
    // Stops the test here when there is no game, because reading through an empty optional is
    // undefined.
    ASSERT_TRUE(currentGame.has_value());
    EXPECT_EQ(currentGame->level, 1);
    ASSERT_TRUE(currentPlayer.has_value());
    EXPECT_EQ(currentPlayer->CurrentHealth(), 100);
}

TEST_F(MenuTest, BackFromAGameTheMenuShowsTheSameSelectionUnchanged) {
    SDL_Texture* const start = menuItemStart->texture.get();
    ASSERT_EQ(SDL_SetTextureColorMod(start, 1, 2, 3), 0);
    pushKey(SDLK_RETURN);
    handleEvents();
    // Needed before the next key: Escape pressed while still in the menu would end the run instead
    // of returning to it.
    ASSERT_FALSE(mainMenu);
    pushKey(SDLK_ESCAPE);
    handleEvents();

    ASSERT_TRUE(mainMenu) << "Escape with nothing typed leaves the game";
    EXPECT_TRUE(applicationRunning);
    EXPECT_EQ(menuItemSelected, 0);
    EXPECT_EQ(menuItemStart->texture.get(), start);
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetTextureColorMod(start, &r, &g, &b);
    EXPECT_EQ(r, 1) << "returning to the menu renders nothing";
}

}  // namespace
}  // namespace meteorkeys::testing
