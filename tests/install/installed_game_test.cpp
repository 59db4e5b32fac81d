// The game as installed into the temporary root by the install_tree test:
// started from its installed place, it opens its window and quits with code
// 0 on Escape in the main menu.
#include <gtest/gtest.h>

#include "GameProcess.h"

namespace {

TEST(InstalledGame, StartsFromItsInstalledPlaceAndQuitsOnEscape)
{
    GameProcess game;
    ASSERT_TRUE(game.start());
    ASSERT_NE(game.findWindow(), 0u) << game.output();
    // A frame takes seconds on the software renderer: press until seen.
    ASSERT_TRUE(game.repeatUntilExit([&] { game.key("Escape"); }, 300.0)) << game.output();
    EXPECT_EQ(game.exitCode, 0);
}

} // namespace
