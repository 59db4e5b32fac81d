// Snowflakes, fireballs and the helper: spawning, catches and hits.
#include <gtest/gtest.h>

#include <cmath>

#include "GameplayFixture.h"

namespace {

// Fixture for a running game. start() gives the same random sequence each time, which is what lets
// the tests below name exact draws and positions.
class Snowfield : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.start());
        game.state = GameState::PLAYING;
    }

    // The gain tells which event made a sizzle: 1.0 for a fireball that melts the snowman or
    // touches an already caught snowflake, 0.8 for one hit by a snowball, 0.1 for a melted
    // snowflake.
    std::vector<float> sizzleGains()
    {
        std::vector<float> gains;
        for (ALLEGRO_SAMPLE_INSTANCE* sizzle : world.soundsOf(AudioTrack::SIZZLE))
            gains.push_back(al_get_sample_instance_gain(sizzle));
        return gains;
    }

    HeadlessGame world;
    Game& game = world.game;
};

TEST_F(Snowfield, FirstSnowflakeTakesTheFortyEighthDraw)
{
    // The counter starts at 1, so after 14 frames it stands at 15 and the fifteenth frame is the
    // first to spawn. Ids 0 to 19 belong to the fixed objects, which makes the flake number 20.
    world.frames(14);
    EXPECT_EQ(game.snowflakeCount, 0u);
    EXPECT_EQ(world.systems().nextObjectId, 20u);
    world.frame();
    ASSERT_EQ(game.snowflakeCount, 1u);
    const ObjectId flake = game.snowflakes[0];
    EXPECT_EQ(flake, 20u);
    b2Body* body = world.body(flake);
    ASSERT_NE(body, nullptr);
    // 21783 / 32767 for x, 553 for the sub-type, 21414 for the spin.
    EXPECT_NEAR(body->GetPosition().x, 3.2957f, 1e-4f);
    // The expected values follow from the draws: 21783 / 32767 * 20 - 10 = 3.2957 for x and 21414
    // / 32767 * 6 - 3 = 0.9211 for the spin.
    EXPECT_NEAR(body->GetAngularVelocity(), 0.9211f, 1e-4f);
    // The sub-type divides by 32768, not 32767, so even the largest draw stays below 1 and cannot
    // spill into the mesh type 2.
    EXPECT_FLOAT_EQ(world.scene().sceneObjects.get(flake)->typeValue(), 2.0f + 553.0f / 32768.0f);
    EXPECT_EQ(game.frameCounter, 16u);
}

TEST_F(Snowfield, FireballsComeFromBeyondTheWallsTowardsTheMiddle)
{
    for (int i = 0; i < 8; ++i) {
        const ObjectId id = world.spawnFireball();
        b2Body* body = world.body(id);
        ASSERT_NE(body, nullptr);
        const b2Vec2 p = body->GetPosition();
        EXPECT_FLOAT_EQ(std::fabs(p.x), 14.45f);
        // Start heights lie on lanes 1.5 apart from -6.05 upwards, so the lane number must come
        // out whole: y = -3.05 gives 2.
        const float lane = (p.y + 6.05f) / 1.5f;
        EXPECT_NEAR(lane, std::round(lane), 1e-5f);
        // A negative product means that speed and position have opposite signs, which covers both
        // sides with one check.
        EXPECT_LT(body->GetLinearVelocity().x * p.x, 0.0f) << "flies inwards";
        EXPECT_GT(body->GetLinearVelocity().y, 0.0f);
        ALLEGRO_SAMPLE_INSTANCE** fire = world.audio().instances.get(id);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(al_get_sample_instance_playmode(*fire), ALLEGRO_PLAYMODE_LOOP);
        EXPECT_TRUE(al_get_sample_instance_playing(*fire));
    }
}

// With the fireball list full, a spawn frame must not draw a lane or a side, since extra draws
// would shift every later random value.
TEST_F(Snowfield, SixteenFireballsDrawNoLaneOrSide)
{
    while (game.fireballCount < MAX_FIREBALLS)
        world.spawnFireball();
    // A spawn frame: the snowflake draws three numbers, the even test one.
    const uint32_t state = randomState();
    for (int i = 0; i < 4; ++i)
        randomDraw();
    const uint32_t expected = randomState();
    // Rewinds the generator after the four trial draws, so that spawnObjects starts from the same
    // state and must end at the expected one.
    randomSeed(state);
    const ObjectId next = world.systems().nextObjectId;
    // 150 is a spawn frame for snowflakes and also reaches the fireball's even test. Only the
    // snowflake may take an id.
    game.frameCounter = 150;
    spawnObjects(game);
    EXPECT_EQ(randomState(), expected);
    EXPECT_EQ(game.fireballCount, MAX_FIREBALLS);
    EXPECT_EQ(world.systems().nextObjectId, next + 1);
}

// A spawn takes its id before the renderer is asked for room. When the renderer refuses, the id
// gets no body and no list place, and goes to the removal queue instead.
TEST_F(Snowfield, FullRendererRefusesSpawnsAndTheirIdsAreDropped)
{
    while (world.scene().entryCount() < MAX_SCENE_ENTRIES)
        world.spawnSnowflake();
    const uint32_t flakes = game.snowflakeCount;
    const uint32_t state = randomState();
    game.frameCounter = 15;
    spawnObjects(game);
    EXPECT_EQ(game.snowflakeCount, flakes);
    ASSERT_EQ(world.systems().pendingRemovals.size(), 1u);
    EXPECT_EQ(world.systems().pendingRemovals[0], world.systems().nextObjectId - 1);
    EXPECT_EQ(world.body(world.systems().nextObjectId - 1), nullptr);
    // Only the position was drawn: a refused add draws nothing.
    const uint32_t after = randomState();
    // Replays one draw from the saved state. Equal states prove that the refused spawn used
    // exactly one number.
    randomSeed(state);
    randomDraw();
    EXPECT_EQ(after, randomState());
}

TEST_F(Snowfield, HelperCatchesASnowflakeForOneAndAHalf)
{
    const ObjectId flake = world.spawnSnowflake();
    // The helper floats at (0, 4), so the flake is 0.2 above it and touches within one frame. That
    // same frame also carries out the removal, which is why the body is already gone below.
    world.place(flake, 0.0f, 4.2f);
    world.frame();
    EXPECT_FLOAT_EQ(game.snow, 6.5f);
    EXPECT_EQ(game.snowflakeCount, 0u);
    EXPECT_EQ(world.body(flake), nullptr);
    const auto tings = world.soundsOf(AudioTrack::TING);
    ASSERT_EQ(tings.size(), 1u);
    EXPECT_FLOAT_EQ(al_get_sample_instance_gain(tings[0]), 1.5f);
    EXPECT_NEAR(al_get_sample_instance_pan(tings[0]), panForX(world.body(game.helperId)->GetPosition().x), 1e-6f);
}

TEST_F(Snowfield, HelperPullsNearbySnowflakesIn)
{
    const ObjectId flake = world.spawnSnowflake();
    // One unit to the side is near enough to be pulled but too far to be caught within ten frames.
    // Ten frames also end before the first regular spawn, so the one listed flake is this one.
    world.place(flake, 1.0f, 4.0f);
    const float before = world.body(flake)->GetPosition().x;
    world.frames(10);
    ASSERT_EQ(game.snowflakeCount, 1u);
    EXPECT_LT(world.body(flake)->GetPosition().x, before - 0.05f);
}

// A fireball touching two snowballs puts both out and leaves its list once;
// the other fireball stays listed.
TEST_F(Snowfield, TwoSnowballsOnOneFireball)
{
    const ObjectId hit = world.spawnFireball();
    const ObjectId other = world.spawnFireball();
    world.place(hit, 3.0f, 0.0f);
    world.place(other, -3.0f, 2.0f);
    game.aimDir = {1.0f, 0.0f};
    throwSnowball(game);
    throwSnowball(game);
    // Copied now, because the game's list is empty after the hit and the ids are still needed to
    // look up the bodies.
    const ObjectId balls[2] = {game.snowballs[0], game.snowballs[1]};
    // The balls sit 0.4 to the left and right of the fireball at x = 3, so both contacts fall into
    // the same frame. The other fireball is well out of reach.
    world.place(balls[0], 2.6f, 0.0f);
    world.place(balls[1], 3.4f, 0.0f);
    const size_t sizzlesBefore = sizzleGains().size();

    world.frame();
    EXPECT_EQ(game.snowballCount, 0u);
    ASSERT_EQ(game.fireballCount, 1u);
    EXPECT_EQ(game.fireballs[0], other);
    EXPECT_EQ(world.body(hit), nullptr);
    EXPECT_EQ(world.body(balls[0]), nullptr);
    EXPECT_EQ(world.body(balls[1]), nullptr);
    EXPECT_EQ(world.audio().instances.get(hit), nullptr);
    const std::vector<float> gains = sizzleGains();
    EXPECT_EQ(gains.size(), sizzlesBefore + 2);
    EXPECT_EQ(std::count(gains.begin(), gains.end(), 0.8f), 2);
    EXPECT_EQ(world.brokenInvariant(), "");
}

// Caught first, then the fireball finds the snowflake gone: full sizzle.
TEST_F(Snowfield, SnowflakeCaughtAndTouchedInOneFrame)
{
    const ObjectId flake = world.spawnSnowflake();
    const ObjectId fireball = world.spawnFireball();
    world.place(flake, 0.0f, 4.2f);
    // Near enough to touch the flake, which lies within the helper's reach at the same time. Snow
    // 6.5 shows that the catch counted; a melt would have sizzled at 0.1.
    world.place(fireball, 0.6f, 4.45f);
    world.frame();
    EXPECT_FLOAT_EQ(game.snow, 6.5f);
    EXPECT_EQ(game.snowflakeCount, 0u);
    EXPECT_EQ(game.fireballCount, 1u);
    const std::vector<float> gains = sizzleGains();
    ASSERT_FALSE(gains.empty());
    for (float gain : gains)
        EXPECT_EQ(gain, 1.0f);
}

TEST_F(Snowfield, FireballMeltsASnowflakeItTouches)
{
    const ObjectId flake = world.spawnSnowflake();
    const ObjectId fireball = world.spawnFireball();
    // Far from the helper at (0, 4), so only the fireball can reach this flake and the snow stays
    // at 5.
    world.place(flake, 5.0f, 0.0f);
    world.place(fireball, 5.3f, 0.0f);
    world.frame();
    EXPECT_EQ(game.snowflakeCount, 0u);
    EXPECT_EQ(world.body(flake), nullptr);
    EXPECT_EQ(game.fireballCount, 1u);
    EXPECT_FLOAT_EQ(game.snow, 5.0f);
    EXPECT_EQ(sizzleGains(), std::vector<float>{0.1f});
}

struct ColumnCase {
    float snow;
    float x;
    float y;
    bool melts;
    bool removed;
    float snowAfter;
};

class FireballAtTheSnowman : public Snowfield, public ::testing::WithParamInterface<ColumnCase> {};

// Position and snow are set directly, so each row tests one decision: melt the snowman, drop the
// fireball silently, or let it fly on. A melt sizzles once at full gain; a silent drop leaves no
// sizzle.
TEST_P(FireballAtTheSnowman, MeltsByHeightInsideTheColumn)
{
    const ColumnCase& c = GetParam();
    const ObjectId fireball = world.spawnFireball();
    game.snow = c.snow;
    checkFireball(game, fireball, c.x, c.y);
    EXPECT_FLOAT_EQ(game.snow, c.snowAfter);
    EXPECT_EQ(game.fireballCount, c.removed ? 0u : 1u);
    EXPECT_EQ(world.systems().pendingRemovals.size(), c.removed ? 1u : 0u);
    const std::vector<float> gains = sizzleGains();
    EXPECT_EQ(gains, c.melts ? std::vector<float>{1.0f} : std::vector<float>{});
}

// The snowman's top follows -7.95 + 0.08 * snow: 60 gives -3.15, so a fireball at -3.5 hits and
// leaves 60 - 33.3 = 26.7. The column's edge lies between 0.45 and 0.5 from the middle. The last
// row is outside it but not yet low enough to be dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FireballAtTheSnowman,
    ::testing::Values(
        // Snow 0 puts the snowman's top at -7.95: the fireball passes and,
        // inside the column, is not dropped for being low either.
        ColumnCase{0.0f, 0.3f, -7.9f, false, false, 0.0f},
        ColumnCase{0.0f, 0.5f, -7.9f, false, true, 0.0f},   // outside the column: sunk, dropped silently
        ColumnCase{5.0f, 0.3f, -7.6f, true, true, 0.0f},    // a third of the goal melts everything
        ColumnCase{20.0f, -0.45f, -6.4f, true, true, 0.0f}, // top at -6.35
        ColumnCase{60.0f, 0.0f, -3.5f, true, true, 60.0f - 100.0f / 3.0f},
        ColumnCase{50.0f, 0.0f, -3.5f, false, false, 50.0f}, // top at -3.95: passes above
        ColumnCase{50.0f, 5.0f, -7.5f, false, false, 50.0f}));

struct GainCase {
    float x;
    float gain;
};

class FireGain : public Snowfield, public ::testing::WithParamInterface<GainCase> {};

TEST_P(FireGain, FadesBeyondTheWalls)
{
    const ObjectId fireball = world.spawnFireball();
    // Height 2 is clear of both the snowman and the floor limit, so the fireball survives and its
    // sound can still be read below.
    checkFireball(game, fireball, GetParam().x, 2.0f);
    EXPECT_NEAR(al_get_sample_instance_gain(*world.audio().instances.get(fireball)), GetParam().gain, 1e-6f);
    EXPECT_FLOAT_EQ(al_get_sample_instance_pan(*world.audio().instances.get(fireball)), 0.0f);
}

// Full gain holds out to 9 on the right and left, drops to 0.05 at 9.5 and is gone at 10.5. The
// pan stays centred throughout.
INSTANTIATE_TEST_SUITE_P(Cases, FireGain,
                         ::testing::Values(GainCase{-14.45f, 0.0f}, GainCase{-9.5f, 0.05f}, GainCase{9.5f, 0.05f},
                                           GainCase{-9.0f, 1.0f}, GainCase{3.0f, 1.0f}, GainCase{10.5f, 0.0f}));

TEST_F(Snowfield, HelperFollowsItsTargetOnlyWhilePlaying)
{
    game.state = GameState::PAUSED;
    // The target is accepted during a pause but not acted on: the position stays exactly equal for
    // 30 frames. The same target then takes effect once play resumes, without being set again.
    setHelperTarget(game, {6.0f, -2.0f});
    world.frames(30);
    EXPECT_EQ(world.body(game.helperId)->GetPosition(), b2Vec2(0.0f, 4.0f));
    game.state = GameState::PLAYING;
    world.frames(120);
    const b2Vec2 p = world.body(game.helperId)->GetPosition();
    EXPECT_NEAR(p.x, 6.0f, 0.2f);
    EXPECT_NEAR(p.y, -2.0f, 0.2f);
}

TEST_F(Snowfield, HelperStaysInsideTheWalls)
{
    // The target lies far beyond the right wall. After three seconds of play the helper must still
    // be on the near side of x = 10.
    setHelperTarget(game, {25.0f, 4.0f});
    world.frames(180);
    EXPECT_LT(world.body(game.helperId)->GetPosition().x, 10.0f);
}

} // namespace
