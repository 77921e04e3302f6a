/*
 * Keeps the menu's three labels and its selection, and acts on the choice. Nothing is drawn until
 * createMainMenu has made all the labels. The selection shows only as asterisks inside the item
 * texts, so it has to run again whenever menuItemSelected changes, as toggleMenuSelection does.
 */
#include "menu.h"

#include "session.h"
#include "state.h"

namespace meteorkeys {

void resetMenuState() {
    menuItemSelected = 0;
    menuLogo.reset();
    menuItemStart.reset();
    menuItemQuit.reset();
}

void createMainMenu() {
    if (!menuLogo) {
        // The logo's text never changes, so it is set only here, while both items are updated on
        // every call.
        menuLogo = NewText(fontPath, menuLogoFontSize);
        menuLogo->Update("Meteorkeys", applicationRenderer);
    }
    if (!menuItemStart) {
        menuItemStart = NewText(fontPath, menuItemFontSize);
    }
    menuItemStart->Update(menuItemSelected == 0 ? "* New Game *" : "New Game", applicationRenderer);
    if (!menuItemQuit) {
        menuItemQuit = NewText(fontPath, menuItemFontSize);
    }
    menuItemQuit->Update(menuItemSelected == 1 ? "* Quit *" : "Quit", applicationRenderer);
}

void drawMainMenu() {
    if (!menuLogo || !menuItemStart || !menuItemQuit) {
        return;
    }
    menuLogo->Draw(applicationRenderer, ScreenWidth / 2 - menuLogo->Width() / 2, 128);
    menuItemStart->Draw(applicationRenderer, ScreenWidth / 2 - menuItemStart->Width() / 2,
                        ScreenHeight / 2 - menuItemStart->Height());
    // Placed by the height of "New Game", so the gap between the items is one item high.
    menuItemQuit->Draw(applicationRenderer, ScreenWidth / 2 - menuItemQuit->Width() / 2,
                       ScreenHeight / 2 + menuItemStart->Height());
}

void toggleMenuSelection() {
    menuItemSelected = menuItemSelected == 0 ? 1 : 0;
    createMainMenu();
}

void activateMenuItem() {
    if (menuItemSelected == 0) {
        startGame();
        // Reached only once startGame has returned: an exception from it skips both assignments.
        mainMenu = false;
        gameOver = false;
    } else {
        applicationRunning = false;
    }
}

}  // namespace meteorkeys
