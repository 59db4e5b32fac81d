// The loop's time keeping with a clock the test drives: the 60 fps cap,
// catch-up steps on slow frames, the bound after a stall, and a game that
// comes out the same however its steps fall into frames.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "LoopTiming.h"
#include "MainLoop.h"

namespace {

// Simulated time: only the frames' work and the loop's own waits move it.
struct DrivenClock {
    double now = 1000.0;
    double slept = 0.0;

    FrameClock clock()
    {
        return {[this] { return now; }, [this](double seconds) {
                    now += seconds;
                    slept += seconds;
                }};
    }
};

struct FramePacing : ::testing::Test {
    DrivenClock driven;
    LoopTiming timing;

    void SetUp() override { timing.clock = driven.clock(); }

    // One frame: wait for the cap, take the steps, then work for `work` s.
    uint32_t frame(double work)
    {
        const uint32_t steps = waitForSteps(timing);
        driven.now += work;
        return steps;
    }
};

TEST_F(FramePacing, StepsPerSecondFollowTheClockWhateverTheFrameTime)
{
    struct Case {
        double frameSeconds;
        double minStepsPerSecond;
        double maxStepsPerSecond;
    };
    const Case cases[] = {
        {0.001, 59.0, 60.0},   // fast machine: capped at one step a frame
        {1.0 / 60.0, 59.0, 61.0},
        {0.050, 59.0, 61.0},   // three steps a frame
        {0.137, 59.0, 61.0},   // steps do not divide the frame
        {0.400, 59.0, 61.0},
        {0.900, 59.0, 61.0},   // still within the bound
        {1.600, 37.0, 38.0},   // beyond the bound the game slows: 60 steps a frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSeconds);
        timing = LoopTiming();
        timing.clock = driven.clock();
        frame(c.frameSeconds); // the first frame starts the count
        const double start = timing.frameStart;
        // The steps a frame takes stand for the time up to its start.
        uint32_t steps = 0;
        double end = start;
        for (uint32_t s = frame(c.frameSeconds); timing.frameStart - start <= 20.0; s = frame(c.frameSeconds)) {
            steps += s;
            end = timing.frameStart;
        }
        const double perSecond = steps / (end - start);
        EXPECT_GE(perSecond, c.minStepsPerSecond);
        EXPECT_LE(perSecond, c.maxStepsPerSecond + 1e-9); // the clock's own rounding
    }
}

TEST_F(FramePacing, FastFramesWaitForTheirTickAndGetOneStepEach)
{
    frame(0.001);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(frame(0.001), 1u) << "frame " << i;
    EXPECT_NEAR(driven.slept, 300 * (STEP_SECONDS - 0.001), 1e-6);
}

TEST_F(FramePacing, AStallCatchesUpAtMostTheBoundAndLeavesNoBacklog)
{
    for (int i = 0; i < 10; ++i)
        frame(0.010);
    frame(5.0);
    EXPECT_EQ(frame(0.010), MAX_STEPS_PER_FRAME);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(frame(0.010), 1u) << "frame " << i << " after the stall";
}

TEST_F(FramePacing, AClockThatGoesBackGivesNoSteps)
{
    frame(0.010);
    frame(0.010);
    driven.now -= 3.0;
    EXPECT_LE(frame(0.010), 1u);
    EXPECT_EQ(frame(0.010), 1u);
}

// Everything a playing step changes that the next step reads.
struct GameSnapshot {
    uint32_t frameCounter;
    float snow;
    uint32_t snowflakes, snowballs, fireballs;
    std::vector<ObjectId> ids;
    std::vector<BodyTransform> bodies;
    uint32_t entries;

    bool operator==(const GameSnapshot& o) const
    {
        return frameCounter == o.frameCounter && snow == o.snow && snowflakes == o.snowflakes &&
               snowballs == o.snowballs && fireballs == o.fireballs && ids == o.ids && entries == o.entries &&
               bodies.size() == o.bodies.size() &&
               std::memcmp(bodies.data(), o.bodies.data(), bodies.size() * sizeof(BodyTransform)) == 0;
    }
};

GameSnapshot snapshot(HeadlessGame& world)
{
    GameSnapshot s{};
    const Game& g = world.game;
    s.frameCounter = g.frameCounter;
    s.snow = g.snow;
    s.snowflakes = g.snowflakeCount;
    s.snowballs = g.snowballCount;
    s.fireballs = g.fireballCount;
    world.physics().getTransforms(s.ids, s.bodies);
    s.entries = world.scene().entryCount();
    return s;
}

// The held input of this test: D held on every step.
int heldReads = 0;
void holdRight(Game& game)
{
    ++heldReads;
    rollPlayer(game, 0.8f);
}

struct CatchUpGame : ::testing::Test {
    // Plays through `frameSeconds` (cycled) until `totalSteps` steps have run,
    // each frame as the loop runs it; returns the state at the end.
    GameSnapshot play(const std::vector<double>& frameSeconds, uint32_t totalSteps)
    {
        HeadlessGame world;
        if (!world.start())
            return {};
        Game& game = world.game;
        game.state = GameState::PLAYING;
        game.aimInput = {0.0f, 0.0f};
        addAimInput(game, {1.0f, 1.0f});
        DrivenClock driven;
        LoopTiming timing;
        timing.clock = driven.clock();
        uint32_t done = 0;
        for (size_t f = 0; done < totalSteps; ++f) {
            uint32_t steps = std::min(waitForSteps(timing), totalSteps - done);
            heldReads = 0;
            holdRight(game); // processEvents reads the held keys for the first step
            playSteps(game, steps, holdRight);
            EXPECT_EQ(heldReads, static_cast<int>(std::max(steps, 1u)));
            done += steps;
            world.graphics().frameCount += steps;
            flushRemovals(world.systems());
            driven.now += frameSeconds[f % frameSeconds.size()];
        }
        EXPECT_EQ(world.brokenInvariant(), "");
        return snapshot(world);
    }
};

TEST_F(CatchUpGame, TheSameStepsGiveTheSameGameHoweverTheyFallIntoFrames)
{
    const uint32_t steps = SANITIZED_BUILD ? 400 : 1200;
    const GameSnapshot oneEach = play({1.0 / 60.0}, steps);
    ASSERT_EQ(oneEach.frameCounter, steps + 1);
    const std::vector<double> uneven = {0.004, 0.050, 0.120, 0.016, 0.700, 0.033, 1.5, 0.2};
    const GameSnapshot caughtUp = play(uneven, steps);
    EXPECT_TRUE(caughtUp == oneEach) << "frame counters " << caughtUp.frameCounter << " and "
                                     << oneEach.frameCounter << ", snow " << caughtUp.snow << " and "
                                     << oneEach.snow;
    EXPECT_TRUE(play(uneven, steps) == caughtUp) << "the same clock gave another game";
}

} // namespace
