#pragma once
// The fixture of the tests that drive the player: the real headless game,
// started and playing, with the player settled on the left floor.  (Apart
// from GameplayFixture.h, which the benchmarks include without GoogleTest.)
#include <gtest/gtest.h>

#include "GameplayFixture.h"

class PlayerOnFloor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.start());
        game.state = GameState::PLAYING;
        world.frames(30); // settle on the floor
    }

    b2Body& player() { return *world.body(game.playerId); }

    HeadlessGame world;
    Game& game = world.game;
};
