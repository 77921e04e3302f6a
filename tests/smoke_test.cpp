/*
 * Starts a game from a freshly made menu and checks that it exists, at level 1 with full health.
 */
#include "menu.h"
#include "session.h"
#include "support.h"

namespace meteorkeys::testing {
namespace {

using SmokeTest = GameTest;

TEST_F(SmokeTest, NewGameFromTheMenuStartsLevelOne) {
    createMainMenu();
    startNewGame();
    ASSERT_TRUE(currentGame.has_value());
    EXPECT_EQ(currentGame->level, 1);
    EXPECT_EQ(currentPlayer->CurrentHealth(), 100);
}

}  // namespace
}  // namespace meteorkeys::testing
