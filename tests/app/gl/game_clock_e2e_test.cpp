// The real game, started, run and shut down as the executable does it, on
// the virtual display with the real clock: over 20 seconds of play its timer
// keeps to the wall clock both when the software renderer is slow (the
// 1024 x 768 window) and when frames are fast (a tiny window), and F3 shows
// the frame-rate readout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "App.h"
#include "Gameplay.h"
#include "Graphics.h"
#include "MainLoop.h"
#include "Ui.h"

namespace {

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a window manager or a player does to the game's window, by xdotool.
void toWindow(const std::string& action)
{
    const std::string command = "xdotool search --name '^Brimblefrost!$' " + action + " >/dev/null 2>&1";
    std::system(command.c_str());
}

struct GameClock : ::testing::Test {
    GameRun run;
    bool started = false;

    void SetUp() override { ASSERT_TRUE(started = startGame(run) == StartUp::STARTED); }
    void TearDown() override
    {
        if (started)
            shutDownGame(run);
    }

    void frame() { runFrame(run.queue, run.display, run.game, run.timing); }

    // Frames until `done` holds; false when `seconds` pass first.
    template <typename Done>
    bool framesUntil(Done done, double seconds)
    {
        const double end = wallSeconds() + seconds;
        while (!done()) {
            if (wallSeconds() > end || run.game.state == GameState::QUIT)
                return false;
            frame();
        }
        return true;
    }

    // Frames in the menu until the render scale has held for three seconds.
    void settle()
    {
        float scale = -1.0f;
        double since = wallSeconds();
        framesUntil(
            [&] {
                if (run.game.systems->graphics->renderScale != scale) {
                    scale = run.game.systems->graphics->renderScale;
                    since = wallSeconds();
                }
                return wallSeconds() - since > 3.0;
            },
            90.0);
    }

    // Plays for 20 wall-clock seconds; returns the seconds the timer counted
    // meanwhile.  A won round (fireballs shrink the goal while the helper
    // catches flakes on its own) is started again, its time kept.  The
    // count starts after two playing frames, so that one-off work on the
    // way into play (once seconds of shader compiling in the software
    // driver, now about 0.03 s) is not counted.
    double timerOverTwentySeconds(double& wall)
    {
        Game& game = run.game;
        game.state = GameState::PLAYING;
        frame();
        frame();
        uint64_t counted = 0;
        uint32_t from = game.frameCounter;
        const double start = wallSeconds();
        while (wallSeconds() - start < 20.0) {
            frame();
            if (game.state == GameState::WON) {
                counted += game.frameCounter - from;
                startNewGame(game);
                from = game.frameCounter;
            }
        }
        wall = wallSeconds() - start;
        counted += game.frameCounter - from;
        game.state = GameState::PAUSED;
        return counted / 60.0;
    }
};

TEST_F(GameClock, TheTimerKeepsToTheWallClockOnASlowAndAFastWindowAndF3ShowsTheRates)
{
    Graphics& graphics = *run.game.systems->graphics;

    settle();
    double wall = 0.0;
    const double slowTimer = timerOverTwentySeconds(wall);
    std::printf("1024 x 768: %.2f s of timer in %.2f s, %.1f fps at scale %g\n", slowTimer, wall,
                run.timing.rates.framesPerSecond, graphics.renderScale);
    EXPECT_NEAR(slowTimer, wall, 0.05 * wall);

    toWindow("windowsize --sync %1 96 72");
    ASSERT_TRUE(framesUntil([&] { return graphics.windowSize() == glm::uvec2(96, 72); }, 30.0))
        << "the window did not shrink";
    settle();
    const double fastTimer = timerOverTwentySeconds(wall);
    std::printf("96 x 72: %.2f s of timer in %.2f s, %.1f fps at scale %g\n", fastTimer, wall,
                run.timing.rates.framesPerSecond, graphics.renderScale);
    EXPECT_NEAR(fastTimer, wall, 0.05 * wall);

    // F3 as a player presses it.
    ASSERT_FALSE(run.game.showReadout);
    toWindow("key --window %1 F3");
    ASSERT_TRUE(framesUntil([&] { return run.game.showReadout; }, 20.0)) << "F3 was not seen";
    frame();
    const ImGuiWindow* readout = ImGui::FindWindowByName("Frame Rate");
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->Active);
    const std::string text = frameReadoutText(frameReadout(run.timing, *run.game.systems->graphics));
    float fps = 0.0f;
    ASSERT_EQ(std::sscanf(text.c_str(), "%f fps", &fps), 1) << text;
    EXPECT_NEAR(fps, run.timing.rates.framesPerSecond, 0.1) << text;
    EXPECT_GT(fps, 0.0f) << text;
    EXPECT_NE(text.find("steps/s"), std::string::npos) << text;
    EXPECT_NE(text.find("scale"), std::string::npos) << text;
}

} // namespace
