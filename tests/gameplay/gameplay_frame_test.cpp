// The playing frame and the hand-over of body positions to the renderer.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "GameplayFixture.h"

namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.start()); }

    // The world transform an entry stands for (its inverse, type value out).
    glm::mat4 drawnTransform(ObjectId id)
    {
        glm::mat4 m = world.scene().sceneObjects.get(id)->inverseTransform;
        m[3][3] = 1.0f;
        return glm::inverse(m);
    }

    HeadlessGame world;
    Game& game = world.game;
};

TEST_F(Frame, NothingRunsOutsideThePlayingState)
{
    for (GameState state : {GameState::MAIN_MENU, GameState::PAUSED, GameState::WON, GameState::QUIT}) {
        game.state = state;
        game.frameCounter = 15; // a spawn frame
        const uint32_t random = randomState();
        const glm::mat4 player = drawnTransform(game.playerId);
        world.frames(3);
        EXPECT_EQ(game.frameCounter, 15u);
        EXPECT_EQ(randomState(), random);
        EXPECT_EQ(game.snowflakeCount, 0u);
        EXPECT_EQ(drawnTransform(game.playerId), player);
    }
}

TEST_F(Frame, CountsPlayingFramesAndSpawnsOnSchedule)
{
    game.state = GameState::PLAYING;
    world.frames(149);
    EXPECT_EQ(game.frameCounter, 150u);
    // Snowflakes in frames 15, 30, ..., 135; the fireball chance comes at 150.
    EXPECT_EQ(world.systems().nextObjectId, 20u + 9u);
    EXPECT_EQ(game.fireballCount, 0u);
}

TEST_F(Frame, EveryBodyHandsItsTransformToTheRenderer)
{
    game.state = GameState::PLAYING;
    world.frames(20);
    const ObjectId flake = game.snowflakes[0];
    world.body(flake)->SetAngularVelocity(3.0f);
    world.frame();

    EXPECT_EQ(drawnTransform(game.platformsId), glm::mat4(1.0f));
    const b2Vec2 player = world.body(game.playerId)->GetPosition();
    EXPECT_EQ(game.playerPos, glm::vec2(player.x, player.y));
    const glm::mat4 drawnPlayer = drawnTransform(game.playerId);
    EXPECT_NEAR(drawnPlayer[3][0], player.x, 1e-5f);
    EXPECT_NEAR(drawnPlayer[3][1], player.y, 1e-5f);

    // M = T x R; the renderer lifts snowflakes 0.3 towards the camera.
    const b2Body* body = world.body(flake);
    const glm::mat4 expected =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(body->GetPosition().x, body->GetPosition().y, 0.3f)),
                    body->GetAngle(), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 drawn = drawnTransform(flake);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(drawn[c][r], expected[c][r], 1e-4f) << "column " << c << " row " << r;
    EXPECT_NE(body->GetAngle(), 0.0f);
    EXPECT_EQ(std::floor(world.scene().sceneObjects.get(flake)->typeValue()), 2.0f);
}

// Caught in this frame and queued, the snowflake still gets its matrix.
TEST_F(Frame, ObjectQueuedThisFrameIsStillSynchronised)
{
    game.state = GameState::PLAYING;
    const ObjectId flake = world.spawnSnowflake();
    world.place(flake, 0.0f, 4.2f);
    playFrame(game);
    ASSERT_EQ(game.snowflakeCount, 0u);
    ASSERT_EQ(world.systems().pendingRemovals, std::vector<ObjectId>{flake});
    const b2Vec2 p = world.body(flake)->GetPosition();
    const glm::mat4 drawn = drawnTransform(flake);
    EXPECT_NEAR(drawn[3][0], p.x, 1e-5f);
    EXPECT_NEAR(drawn[3][1], p.y, 1e-5f);
    flushRemovals(world.systems());
    EXPECT_EQ(world.scene().sceneObjects.get(flake), nullptr);
}

TEST_F(Frame, SceneDataIsRebuiltOverEveryEntry)
{
    game.state = GameState::PLAYING;
    world.frames(40);
    uint32_t entries = 0;
    for (const GPUNode& node : world.scene().gpuNodes)
        for (uint32_t slot : node.childOffsets)
            entries += (slot & SLOT_ENTRY_BIT) ? 1u : 0u;
    // Removal rebuilds the nodes too, so they match the entries after every frame.
    EXPECT_EQ(entries, world.scene().entryCount());
}

} // namespace
