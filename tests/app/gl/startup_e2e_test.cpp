// The real game binary on a virtual display: the window opens, Escape in the
// main menu and closing the window both end it with code 0 (even a close
// sent the moment the window appears, and twenty runs in a row each leave
// within seconds of their window), a window destroyed by another program
// ends it too, and machines without OpenGL 4.6 or without any sound device
// get their one-line message and exit code 0 instead of a crash or a hang.
#include <gtest/gtest.h>

#include <cstdio>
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

// One close request, sent as soon as the window can be found: the game is
// still starting up (half a second before its first frame) and must not
// lose it.  Twenty runs: each ends, and the process is gone within a few
// seconds of its window (the sound output's stop is the part that could hang).
TEST(StartupEndToEnd, TwentyRunsEachQuitOnACloseSentAtOnce)
{
    int failedStarts = 0;
    for (int run = 0; run < 20; ++run) {
        GameProcess game;
        ASSERT_TRUE(game.start());
        if (game.findWindow() == 0u && game.output() == "Failed to initialize allegro.\n" && failedStarts++ < 2) {
            // Seen about once in 30 starts on a busy Xvfb, in al_install_mouse:
            // a start-up fault of its own, not what this test is about.
            std::printf("run %d: Allegro failed to start; starting again\n", run--);
            continue;
        }
        ASSERT_NE(game.window, 0u) << "run " << run << ": " << game.output();
        game.requestClose();
        ASSERT_TRUE(game.windowGone(60.0)) << "run " << run << ": the close request was lost";
        ASSERT_TRUE(game.exited(3.0)) << "run " << run << ": still running 3 s after its window closed";
        EXPECT_EQ(game.exitCode, 0) << "run " << run;
    }
}

TEST(StartupEndToEnd, AWindowDestroyedFromOutsideEndsTheGame)
{
    GameProcess game;
    ASSERT_TRUE(game.start());
    ASSERT_NE(game.findWindow(), 0u) << game.output();
    game.destroyWindow();
    ASSERT_TRUE(game.exited(60.0)) << "the game kept running without its window";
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
