// The real game binary on a virtual display: the window opens, Escape in the
// main menu and closing the window both end it with code 0 (even a close
// sent the moment the window exists, and twenty runs in a row each leave
// within seconds of their window), a window destroyed by another program
// ends it too, and machines without OpenGL 4.6, without any sound device or
// without a display get their one-line message and exit code 1 (a failed
// start) instead of a crash, a hang or a code that reads as a game played.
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

// A close sent the moment the X server has made the window, before Allegro
// has even returned it to the game: the game ends, as soon as start-up has
// reached a point where it can stop.
TEST(StartupEndToEnd, ACloseSentAsTheWindowIsMadeEndsTheGame)
{
    int failedStarts = 0;
    for (int run = 0; run < 6; ++run) {
        GameProcess game;
        const int sent = game.startAndCloseNewWindowsAtOnce(60.0);
        ASSERT_GE(sent, 0) << "run " << run << ": the display or the game could not be reached";
        if (sent == 0 && game.output() == "Failed to initialize allegro.\n" && failedStarts++ < 2) {
            // Allegro's own rare start-up fault on a busy Xvfb (see below).
            std::printf("run %d: Allegro failed to start; starting again\n", run--);
            continue;
        }
        ASSERT_GT(sent, 0) << "run " << run << ": no window was made; exit code " << game.exitCode << ": "
                           << game.output();
        ASSERT_TRUE(game.exited(60.0)) << "run " << run << ": the close request was lost";
        EXPECT_EQ(game.exitCode, 0) << "run " << run << ": " << game.output();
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

// A machine that cannot run the game: its one line on standard output and
// exit code 1, quickly, instead of a crash, a hang or a code that reads as
// a game played.
TEST(StartupEndToEnd, ADriverWithoutOpenGL46OrNoDisplayFailsCleanly)
{
    struct Case {
        const char* what;
        const char* environment;
        const char* output;
    };
    const Case cases[] = {
        {"a driver without OpenGL 4.6", "MESA_GL_VERSION_OVERRIDE=", "Failed to create display.\n"},
        {"no display", "DISPLAY=", "Failed to initialize allegro.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameProcess game;
        ASSERT_TRUE(game.start({c.environment}));
        ASSERT_TRUE(game.exited(20.0)) << "the game hung";
        EXPECT_EQ(game.exitCode, 1);
        EXPECT_EQ(game.output(), c.output);
    }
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
    EXPECT_EQ(game.exitCode, 1);
    const std::string out = game.output();
    EXPECT_TRUE(out == "Failed to initialize game->\n" || out == "Failed to initialize allegro.\n") << out;
}

} // namespace
