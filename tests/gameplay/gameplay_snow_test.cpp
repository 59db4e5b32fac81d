// Snow, throws, the snowman and the win.
#include <gtest/gtest.h>

#include <cmath>

#include "GameplayFixture.h"

namespace {

// Fixture for a running game. start() leaves the game in the main menu, so SetUp switches it to
// PLAYING by hand. Every test gets a fresh world, and a failed start skips the test body.
class Snow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.start());
        game.state = GameState::PLAYING;
    }

    // The type value carries the mesh type in its whole part and the fill level in its fraction:
    // 4.05 is a snowman at 5 of 100 snow. The whole part is checked too, since a fraction that
    // reached 1 would turn it into 5.
    float snowmanSubType()
    {
        const float value = world.scene().sceneObjects.get(game.snowmanId)->typeValue();
        EXPECT_EQ(std::floor(value), 4.0f);
        return value - std::floor(value);
    }

    HeadlessGame world;
    // Declared after world because members are initialised in declaration order and this reference
    // binds into it.
    Game& game = world.game;
};

enum class Action { THROW, CATCH, MELT };

struct SnowCase {
    const char* name;
    float snowBefore;
    Action action;
    float snowAfter;
    float subTypeAfter;
    bool won;
};

// A throw costs 2 and is refused below that. A catch adds 1.5: 97.5 + 1.5 = 99 already wins, 96 +
// 1.5 = 97.5 does not. A melt takes a third of 100, so 20 - 33.3 clamps to 0. At the full 100 the
// sub-type stops at 0.999999 so that it stays a fraction.
const SnowCase SNOW_CASES[] = {
    {"cannot throw with 1.9", 1.9f, Action::THROW, 1.9f, 0.05f, false},
    {"throw with 2 leaves 0", 2.0f, Action::THROW, 0.0f, 0.0f, false},
    {"catch at 98.5 clamps to the goal", 98.5f, Action::CATCH, 100.0f, 0.999999f, true},
    {"catch at 97.5 reaches 99", 97.5f, Action::CATCH, 99.0f, 0.99f, true},
    {"catch at 96 stays short", 96.0f, Action::CATCH, 97.5f, 0.975f, false},
    {"melt at 20 leaves 0", 20.0f, Action::MELT, 0.0f, 0.0f, false},
};

class SnowTable : public Snow, public ::testing::WithParamInterface<SnowCase> {};

TEST_P(SnowTable, ChangesSnowSnowmanAndState)
{
    const SnowCase& c = GetParam();
    game.snow = c.snowBefore;
    // Taken before the action. Ids are handed out in rising order, so an unchanged next id later
    // proves that no object was created, not even one that was dropped again.
    const ObjectId nextId = world.systems().nextObjectId;
    const size_t throwSounds = world.soundsOf(AudioTrack::THROW).size();
    switch (c.action) {
    case Action::THROW:
        throwSnowball(game);
        break;
    case Action::CATCH: {
        // A real catch: a snowflake in the helper's core.
        const b2Vec2 helper = world.body(game.helperId)->GetPosition();
        world.place(world.spawnSnowflake(), helper.x, helper.y + 0.1f);
        world.frame();
        break;
    }
    case Action::MELT: {
        const ObjectId fireball = world.spawnFireball();
        // The position is passed in, so no physics step is needed. At 20 snow the snowman's top is
        // at -6.35, which puts -6.4 just inside it.
        checkFireball(game, fireball, 0.0f, -6.4f);
        break;
    }
    }
    EXPECT_FLOAT_EQ(game.snow, c.snowAfter);
    // The refused throw must leave no trace: no id used, no ball listed, no sound. The exact float
    // comparison works because the value is copied unchanged from the table.
    if (c.snowBefore == 1.9f) {
        EXPECT_EQ(world.systems().nextObjectId, nextId);
        EXPECT_EQ(game.snowballCount, 0u);
        EXPECT_EQ(world.soundsOf(AudioTrack::THROW).size(), throwSounds);
    } else {
        EXPECT_NEAR(snowmanSubType(), c.subTypeAfter, 1e-6f);
    }
    EXPECT_EQ(game.state == GameState::WON, c.won);
    EXPECT_EQ(world.soundsOf(AudioTrack::HOORAY).size(), c.won ? 1u : 0u);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so "throw with 2
// leaves 0" becomes "throw_with_2_leaves_0". The names must stay unique after this replacement.
INSTANTIATE_TEST_SUITE_P(Cases, SnowTable, ::testing::ValuesIn(SNOW_CASES),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // The cast below matters because std::isalnum is undefined for
                             // negative char values.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Removal has two stages. Winning empties the fireball list and queues the ids at once; bodies and
// sounds go only when the next frame works through the queue.
TEST_F(Snow, WinRemovesEveryFireballAndKeepsTheRest)
{
    const ObjectId fireballs[] = {world.spawnFireball(), world.spawnFireball()};
    const ObjectId flake = world.spawnSnowflake();
    game.aimDir = {1.0f, 0.0f};
    throwSnowball(game);
    // Set after the throw, which costs 2 itself. 98 + 1.5 = 99.5 then passes the winning mark of
    // 99.
    game.snow = 98.0f;
    addSnow(game, 1.5f);
    EXPECT_EQ(game.state, GameState::WON);
    EXPECT_EQ(game.fireballCount, 0u);
    // The whole queue is compared, so this also shows that the flake and the ball were not queued.
    EXPECT_EQ(world.systems().pendingRemovals, std::vector<ObjectId>(fireballs, fireballs + 2));
    world.frame();
    EXPECT_EQ(world.body(fireballs[0]), nullptr);
    EXPECT_EQ(world.audio().instances.get(fireballs[1]), nullptr);
    EXPECT_EQ(game.snowflakeCount, 1u);
    EXPECT_EQ(game.snowballCount, 1u);
    EXPECT_NE(world.body(flake), nullptr);
    EXPECT_EQ(world.brokenInvariant(), "");
}

TEST_F(Snow, ThrowLaunchesAlongTheAimAndPushesThePlayerBack)
{
    world.frames(2);
    // The ball's start is measured from playerPos, so the player has to be standing on the floor
    // before the throw is judged.
    ASSERT_NEAR(game.playerPos.y, -8.0f, 0.05f);
    const glm::vec2 aim = glm::normalize(glm::vec2(1.0f, 1.0f));
    game.aimDir = aim;
    // Read before the throw, because the recoil is added to whatever velocity the player already
    // has.
    const b2Vec2 playerVelocity = world.body(game.playerId)->GetLinearVelocity();
    throwSnowball(game);

    ASSERT_EQ(game.snowballCount, 1u);
    b2Body* ball = world.body(game.snowballs[0]);
    ASSERT_NE(ball, nullptr);
    // The ball starts 0.75 above the player's position and 0.2 along the aim. With the diagonal
    // aim (0.707, 0.707) and the player at y -8, that is y = -8 + 0.75 + 0.141 = -7.109.
    const glm::vec2 start = game.playerPos + glm::vec2(0.0f, 0.75f) + 0.2f * aim;
    EXPECT_NEAR(ball->GetPosition().x, start.x, 1e-5f);
    EXPECT_NEAR(ball->GetPosition().y, start.y, 1e-5f);
    // An impulse of 20 on a resting ball gives 20 / mass. No frame runs between the throw and
    // these checks, so gravity has not changed the speed yet.
    const float ballSpeed = 20.0f / ball->GetMass();
    EXPECT_NEAR(ball->GetLinearVelocity().x, ballSpeed * aim.x, 1e-3f);
    EXPECT_NEAR(ball->GetLinearVelocity().y, ballSpeed * aim.y, 1e-3f);
    // The player takes the same impulse in the opposite direction, divided by the player's own
    // mass.
    const float recoil = 20.0f / world.body(game.playerId)->GetMass();
    EXPECT_NEAR(world.body(game.playerId)->GetLinearVelocity().x, playerVelocity.x - recoil * aim.x, 1e-3f);
    EXPECT_NEAR(world.body(game.playerId)->GetLinearVelocity().y, playerVelocity.y - recoil * aim.y, 1e-3f);

    const auto throws = world.soundsOf(AudioTrack::THROW);
    ASSERT_EQ(throws.size(), 1u);
    EXPECT_FLOAT_EQ(al_get_sample_instance_pan(throws[0]), -1.0f);
    EXPECT_EQ(game.snow, 3.0f);
}

// A zero aim has no direction to normalise, so the throw needs a fallback: down, with no sideways
// speed at all.
TEST_F(Snow, ThrowWithoutAimGoesStraightDown)
{
    game.aimDir = {0.0f, 0.0f};
    throwSnowball(game);
    ASSERT_EQ(game.snowballCount, 1u);
    const b2Vec2 v = world.body(game.snowballs[0])->GetLinearVelocity();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_LT(v.y, -15.0f);
}

TEST_F(Snow, SeventeenthSnowballEvictsTheOldest)
{
    // Enough for all seventeen throws, which cost 34 together. With the starting 5 snow the third
    // throw would already be refused.
    game.snow = 90.0f;
    for (uint32_t i = 0; i < MAX_SNOWBALLS; ++i)
        throwSnowball(game);
    ASSERT_EQ(game.snowballCount, MAX_SNOWBALLS);
    const std::vector<ObjectId> before(game.snowballs, game.snowballs + MAX_SNOWBALLS);
    throwSnowball(game);

    EXPECT_EQ(game.snowballCount, MAX_SNOWBALLS);
    const std::vector<ObjectId> after(game.snowballs, game.snowballs + MAX_SNOWBALLS);
    // The list stays ordered from oldest to newest: the survivors move down one place and the new
    // ball goes last. Its id is the last one handed out, nextObjectId - 1.
    std::vector<ObjectId> expected(before.begin() + 1, before.end());
    expected.push_back(world.systems().nextObjectId - 1);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(world.systems().pendingRemovals, std::vector<ObjectId>{before[0]});
    world.frame();
    EXPECT_EQ(world.body(before[0]), nullptr);
    EXPECT_EQ(world.brokenInvariant(), "");
}

// A full renderer does not stop a throw: the ball gets a body and a list place but no scene entry.
// Code that handles snowballs must therefore cope with a missing entry.
TEST_F(Snow, ThrowIntoAFullRendererStillFlies)
{
    while (world.scene().entryCount() < MAX_SCENE_ENTRIES)
        world.spawnSnowflake();
    throwSnowball(game);
    ASSERT_EQ(game.snowballCount, 1u);
    const ObjectId ball = game.snowballs[0];
    EXPECT_EQ(world.scene().sceneObjects.get(ball), nullptr);
    EXPECT_NE(world.body(ball), nullptr);
    world.frame();
    EXPECT_EQ(world.brokenInvariant(), "");
}

struct FallCase {
    bool snowball;
    float y;
    bool removed;
};

class FallingOut : public Snow, public ::testing::WithParamInterface<FallCase> {};

// The check functions get the height as an argument, so the limit is tested without letting
// anything fall. A removed object leaves its list at once and waits in the queue.
TEST_P(FallingOut, BelowTheFloorLeavesTheGame)
{
    const FallCase& c = GetParam();
    ObjectId id;
    if (c.snowball) {
        throwSnowball(game);
        id = game.snowballs[0];
        checkSnowball(game, id, c.y);
        EXPECT_EQ(game.snowballCount, c.removed ? 0u : 1u);
    } else {
        id = world.spawnSnowflake();
        checkSnowflake(game, id, c.y);
        EXPECT_EQ(game.snowflakeCount, c.removed ? 0u : 1u);
    }
    EXPECT_EQ(world.systems().pendingRemovals.size(), c.removed ? 1u : 0u);
}

// Each pair brackets one limit: a snowball's lies between -7.78 and -7.80, a snowflake's between
// -7.74 and -7.76.
INSTANTIATE_TEST_SUITE_P(Floor, FallingOut,
                         ::testing::Values(FallCase{true, -7.78f, false}, FallCase{true, -7.80f, true},
                                           FallCase{false, -7.74f, false}, FallCase{false, -7.76f, true}));

TEST_F(Snow, PlayAgainClearsMovingObjectsAndKeepsThePlayer)
{
    world.frames(20);
    world.spawnSnowflake();
    throwSnowball(game);
    world.frame();
    game.snow = 98.0f;
    addSnow(game, 1.5f);
    ASSERT_EQ(game.state, GameState::WON);
    world.frames(3);
    const b2Vec2 player = world.body(game.playerId)->GetPosition();
    const uint32_t frozen = game.frameCounter;
    // The counter starts at 1 and 21 playing frames bring it to 22. The three frames after the win
    // add nothing.
    EXPECT_EQ(frozen, 22u);

    startNewGame(game);
    EXPECT_EQ(game.state, GameState::PLAYING);
    EXPECT_EQ(game.snow, 5.0f);
    EXPECT_NEAR(snowmanSubType(), 0.05f, 1e-6f);
    EXPECT_EQ(game.frameCounter, 1u);
    EXPECT_EQ(game.snowflakeCount + game.snowballCount + game.fireballCount, 0u);
    // Exact equality holds because no frame has run since the position was read; a new game leaves
    // the player in place.
    EXPECT_EQ(world.body(game.playerId)->GetPosition(), player);
    // This frame carries out the queued removals. Only then can the body count be back to the
    // fixed objects alone.
    world.frame();
    EXPECT_EQ(world.brokenInvariant(), "");
    EXPECT_EQ(world.physics().bodies.size(), HeadlessGame::FIXED_BODIES);
}

} // namespace
