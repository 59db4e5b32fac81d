// The real game binary on a virtual display: the window opens, Escape in the
// main menu and closing the window both end it with code 0, and machines
// without OpenGL 4.6 or without any sound device get their one-line message
// and exit code 0 instead of a crash or a hang.
#include <gtest/gtest.h>

#include <fstream>

#include "GameProcess.h"

namespace {

TEST(StartupEndToEnd, EscapeInTheMainMenuQuits)
{
    GameProcess game;
    ASSERT_TRUE(game.start());
    ASSERT_NE(game.findWindow(), 0u) << game.output();
    // The window shows before the game listens for input, and a frame takes
    // seconds on the software renderer: press until the game has seen it.
    ASSERT_TRUE(game.repeatUntilExit([&] { game.key("Escape"); }, 300.0)) << game.output();
    EXPECT_EQ(game.exitCode, 0);
}

TEST(StartupEndToEnd, ClosingTheWindowQuits)
{
    GameProcess game;
    ASSERT_TRUE(game.start());
    ASSERT_NE(game.findWindow(), 0u) << game.output();
    ASSERT_TRUE(game.repeatUntilExit([&] { game.requestClose(); }, 300.0)) << game.output();
    EXPECT_EQ(game.exitCode, 0);
}

TEST(StartupEndToEnd, ADriverWithoutOpenGL46FailsCleanly)
{
    GameProcess game;
    ASSERT_TRUE(game.start({"MESA_GL_VERSION_OVERRIDE="}));
    ASSERT_TRUE(game.exited(20.0)) << "the game hung without an OpenGL 4.6 context";
    EXPECT_EQ(game.exitCode, 0);
    EXPECT_EQ(game.output(), "Failed to create display.\n");
}

TEST(StartupEndToEnd, NoSoundDeviceFailsCleanly)
{
    // An OpenAL Soft configuration whose only driver does not exist: no
    // driver can open a device.
    const std::string conf = std::string(std::getenv("BRIMBLEFROST_TEST_DIR")) + "/no-sound.conf";
    std::ofstream(conf) << "[general]\ndrivers=no-such-driver\n";
    GameProcess game;
    ASSERT_TRUE(game.start({"ALSOFT_CONF=" + conf}));
    ASSERT_TRUE(game.exited(30.0)) << "the game hung without a sound device";
    EXPECT_EQ(game.exitCode, 0);
    const std::string out = game.output();
    EXPECT_TRUE(out == "Failed to initialize game->\n" || out == "Failed to initialize allegro.\n") << out;
}

} // namespace
