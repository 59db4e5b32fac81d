// A whole game played by a program: it steers the helper towards snowflakes
// and throws snowballs at fireballs that would reach the snowman, wins, takes
// "Play Again?" and wins the second round too.
#include <gtest/gtest.h>

#include "ScriptedPlayer.h"

namespace {

constexpr uint32_t ROUND_FRAME_LIMIT = 12000; // 200 s of play

class WholeGame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.start()); }

    // Plays until the game is won or the limit passes; returns the frames.
    uint32_t playRound()
    {
        uint32_t frames = 0;
        while (game.state == GameState::PLAYING && frames < ROUND_FRAME_LIMIT) {
            player.act();
            const float snow = game.snow;
            world.frame();
            ++frames;
            if (game.snow < snow - 2.0f)
                ++melts;
            if (frames % 500 == 0) {
                const std::string broken = world.brokenInvariant();
                EXPECT_EQ(broken, "") << "frame " << frames;
                if (!broken.empty())
                    break;
            }
        }
        return frames;
    }

    void expectWon(uint32_t frames)
    {
        ASSERT_EQ(game.state, GameState::WON) << "snow " << game.snow << " after " << frames << " frames";
        EXPECT_GE(game.snow, 99.0f);
        EXPECT_FALSE(world.soundsOf(AudioTrack::HOORAY).empty());
        EXPECT_EQ(game.fireballCount, 0u);
        EXPECT_EQ(world.audio().instances.size(), 1u) << "only the footsteps sound on";
        EXPECT_EQ(world.brokenInvariant(), "");
        // The timer and the world are frozen on the win screen.
        const uint32_t timer = game.frameCounter;
        const b2Vec2 helper = world.body(game.helperId)->GetPosition();
        player.act();
        world.frames(60);
        EXPECT_EQ(game.frameCounter, timer);
        EXPECT_EQ(game.frameCounter, frames + 1);
        EXPECT_EQ(world.body(game.helperId)->GetPosition(), helper);
    }

    HeadlessGame world;
    Game& game = world.game;
    ScriptedPlayer player{world};
    uint32_t melts = 0;
};

TEST_F(WholeGame, ProgramWinsTwiceWithPlayAgainBetween)
{
    game.state = GameState::PLAYING; // "Play!"
    const uint32_t first = playRound();
    expectWon(first);
    EXPECT_GT(player.throws, 0u) << "no fireball came near the snowman";
    std::printf("first round won in %u frames, %u throws, %u melts\n", first, player.throws, melts);

    startNewGame(game); // "Play Again?"
    world.frame();
    EXPECT_EQ(game.snowflakeCount + game.snowballCount + game.fireballCount, 0u);
    EXPECT_EQ(world.physics().bodies.size(), HeadlessGame::FIXED_BODIES);
    EXPECT_EQ(game.frameCounter, 2u);
    EXPECT_FLOAT_EQ(game.snow, 5.0f);

    const uint32_t second = playRound() + 1;
    expectWon(second);
    std::printf("second round won in %u frames, %u throws in all, %u melts\n", second, player.throws, melts);
}

} // namespace
