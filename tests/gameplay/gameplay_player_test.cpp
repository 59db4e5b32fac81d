// Player control: jumping, rolling along the ground and the footsteps.
#include <gtest/gtest.h>

#include "PlayerOnFloor.h"

namespace {

class Player : public PlayerOnFloor {
protected:
    // Needs an instance stored under the player's id, as the result of get() is dereferenced
    // unchecked.
    ALLEGRO_SAMPLE_INSTANCE* footsteps() { return *world.audio().instances.get(game.playerId); }

    // Lifts the player into the air, with one step so its contacts go.
    void lift(float y)
    {
        world.place(game.playerId, game.playerPos.x, y);
        world.frame();
        // Makes sure that the tests in the air really have no ground under the player.
        ASSERT_EQ(world.physics().findGround(game.playerId, nullptr), nullptr);
    }
};

TEST_F(Player, JumpsOnlyWhenStanding)
{
    const float before = player().GetLinearVelocity().y;
    jumpPlayer(game);
    // The jump changes the velocity at once by 20 / mass. No frame runs between the two readings,
    // so gravity plays no part.
    EXPECT_NEAR(player().GetLinearVelocity().y - before, 20.0f / player().GetMass(), 1e-4f);
    world.frames(5);
    const b2Vec2 inAir = player().GetLinearVelocity();
    jumpPlayer(game);
    EXPECT_EQ(player().GetLinearVelocity(), inAir);
}

TEST_F(Player, JumpsFromAPlatform)
{
    world.place(game.playerId, -5.0f, -5.5f);
    world.frames(30);
    // Confirms that the player has settled on the platform before the jump is tried.
    ASSERT_NEAR(game.playerPos.y, -5.9f, 0.05f);
    const float before = player().GetLinearVelocity().y;
    jumpPlayer(game);
    EXPECT_GT(player().GetLinearVelocity().y - before, 9.0f);
}

struct RollCase {
    // The value handed to rollPlayer; direction is the sign of the movement expected from it.
    float move;
    float direction;
};

class Rolling : public Player, public ::testing::WithParamInterface<RollCase> {};

// A and D held together give -0.8 (A wins), which pushes left.
TEST_P(Rolling, PushesAlongTheFloor)
{
    const b2Vec2 before = player().GetLinearVelocity();
    rollPlayer(game, GetParam().move);
    const b2Vec2 after = player().GetLinearVelocity();
    EXPECT_NEAR(after.x - before.x, GetParam().move / player().GetMass(), 1e-5f);
    EXPECT_EQ(after.y, before.y);
    world.frames(20);
    // The player starts near x = -8. Multiplying by direction makes one check serve both ways:
    // ending at -8.3 with direction -1 gives 0.3.
    EXPECT_GT((game.playerPos.x + 8.0f) * GetParam().direction, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Keys, Rolling, ::testing::Values(RollCase{0.8f, 1.0f}, RollCase{-0.8f, -1.0f}));

TEST_F(Player, FootstepsPlayInTheAirWithoutMovingThePlayer)
{
    lift(0.0f);
    // Stopped by hand, so that only rollPlayer can have started it again.
    al_set_sample_instance_playing(footsteps(), false);
    const b2Vec2 velocity = player().GetLinearVelocity();
    rollPlayer(game, 0.8f);
    EXPECT_EQ(player().GetLinearVelocity(), velocity);
    EXPECT_TRUE(al_get_sample_instance_playing(footsteps()));
}

TEST_F(Player, FootstepsPanFollowThePlayer)
{
    rollPlayer(game, 0.8f);
    // At the start, near x = -8, the pan is already at its left limit.
    EXPECT_FLOAT_EQ(al_get_sample_instance_pan(footsteps()), -1.0f);
    // Changes the stored position and not the body. No frame runs before the next call, so the
    // body's position does not overwrite it.
    game.playerPos.x = -2.0f;
    rollPlayer(game, 0.8f);
    EXPECT_NEAR(al_get_sample_instance_pan(footsteps()), -0.35f, 1e-6f);
}

TEST_F(Player, FootstepsRestartFromTheBeginningOnlyOnceEnded)
{
    ALLEGRO_SAMPLE_INSTANCE* steps = footsteps();
    al_set_sample_instance_playing(steps, false);
    al_set_sample_instance_position(steps, 5000);
    rollPlayer(game, 0.8f);
    EXPECT_TRUE(al_get_sample_instance_playing(steps));
    // A clip resumed where it stood would be at 5000 or later, so a smaller position means it
    // began again.
    EXPECT_LT(al_get_sample_instance_position(steps), 5000u);
    // A playing clip is left alone.
    al_set_sample_instance_position(steps, 7000);
    rollPlayer(game, 0.8f);
    // At least 7000, not exactly, because the mixer may have moved on in its own thread.
    EXPECT_GE(al_get_sample_instance_position(steps), 7000u);
}

TEST_F(Player, ThrowingDownLiftsThePlayerInTheAir)
{
    lift(-3.0f);
    const float before = player().GetLinearVelocity().y;
    // Throwing straight down pushes the player up by 20 / mass, as much as a jump but with no
    // ground needed.
    game.aimDir = {0.0f, -1.0f};
    throwSnowball(game);
    EXPECT_NEAR(player().GetLinearVelocity().y - before, 20.0f / player().GetMass(), 1e-4f);
}

} // namespace
