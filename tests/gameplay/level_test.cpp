/*
 * Checks the level as start() leaves it, in the main menu and before any frame: ids, components,
 * places, random draws and sounds. Each test gets its own HeadlessGame from the fixture and only
 * reads it. Places and sub-types are taken back out of the render entries, so the tests see what
 * would be drawn, while bodies are asked separately. The expected trees are exact results of a
 * seeded random sequence, so creating objects in another order, or drawing one number more, shifts
 * everything that follows.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include <allegro5/allegro_audio.h>
#include <glm/glm.hpp>

#include "GameplayFixture.h"
#include "MeshType.h"

namespace {

// Entries hold the world-to-object transform, so the position is the translation column of its
// inverse. A missing entry gives NaN, which fails the comparisons made with it instead of crashing
// the test.
glm::vec3 worldPosition(Scene& scene, ObjectId id)
{
    const SceneEntry* entry = scene.sceneObjects.get(id);
    if (!entry)
        return glm::vec3(NAN);
    glm::mat4 m = entry->inverseTransform;
    // Needed before inverting: any other value in this corner would divide the position by it, so
    // a 4 would bring x = 8 back as 2.
    m[3][3] = 1.0f;
    return glm::vec3(glm::inverse(m)[3]);
}

// Keeps the fraction and drops the mesh type: 4.05 gives 0.05. The object must have a render
// entry, as the result of get is used unchecked.
float subType(Scene& scene, ObjectId id)
{
    const float value = scene.sceneObjects.get(id)->typeValue();
    return value - std::floor(value);
}

class Level : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.start()); }
    HeadlessGame world;
    Game& game = world.game;
};

// Ids follow creation order, with the trees taking 3 to 16. The next id is 20, which is what the
// first spawned object will get.
TEST_F(Level, FixedObjectsTakeIdsZeroToNineteen)
{
    EXPECT_EQ(game.platformsId, 0u);
    EXPECT_EQ(game.boundsId, 1u);
    EXPECT_EQ(game.groundId, 2u);
    for (uint32_t i = 0; i < TREE_COUNT; ++i)
        EXPECT_EQ(game.treeIds[i], 3u + i);
    EXPECT_EQ(game.snowmanId, 17u);
    EXPECT_EQ(game.playerId, 18u);
    EXPECT_EQ(game.helperId, 19u);
    EXPECT_EQ(world.systems().nextObjectId, 20u);
    EXPECT_EQ(game.frameCounter, 1u);
    EXPECT_EQ(game.state, GameState::MAIN_MENU);
}

TEST_F(Level, EveryObjectHasItsComponents)
{
    Scene& scene = world.scene();
    // Render objects: everything but the walls, in creation order.
    const std::vector<ObjectId> drawn = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // The order is compared as well as the contents. Id 1 is absent because the walls have a body
    // but nothing to draw.
    EXPECT_EQ(scene.sceneObjects.idToObj, drawn);
    EXPECT_EQ(scene.sceneObjects.get(game.boundsId), nullptr);

    // The ground, the trees and the snowman have no body of their own. The helper alone has a
    // joint, and the player alone owns a sound.
    const std::vector<ObjectId> bodies = {game.platformsId, game.boundsId, game.playerId, game.helperId};
    EXPECT_EQ(world.physics().bodies.idToObj, bodies);
    EXPECT_EQ(world.physics().joints.idToObj, std::vector<ObjectId>{game.helperId});
    EXPECT_EQ(world.audio().instances.idToObj, std::vector<ObjectId>{game.playerId});

    const std::pair<ObjectId, MeshType> types[] = {
        {game.platformsId, MeshType::STATIC_PLATFORMS}, {game.groundId, MeshType::GROUND},
        {game.treeIds[0], MeshType::TREE},             {game.snowmanId, MeshType::SNOWMAN},
        {game.playerId, MeshType::PLAYER},             {game.helperId, MeshType::HELPER},
    };
    // The cast to an integer cuts off the sub-type, so 4.05 compares as mesh type 4.
    for (const auto& [id, mesh] : types)
        EXPECT_EQ(static_cast<uint32_t>(scene.sceneObjects.get(id)->typeValue()), static_cast<uint32_t>(mesh))
            << "object " << id;
}

TEST_F(Level, PlacesObjectsWhereTheyBelong)
{
    Scene& scene = world.scene();
    // These are drawn positions. The player is drawn at y -6 while its body is at -8, so the two
    // must not be mixed up.
    const std::pair<ObjectId, glm::vec3> places[] = {
        {game.platformsId, {0.0f, 0.0f, 0.0f}}, {game.groundId, {0.0f, -7.9f, 0.0f}},
        {game.snowmanId, {0.0f, 0.0f, 0.0f}},   {game.playerId, {-8.0f, -6.0f, 0.0f}},
        {game.helperId, {0.0f, 4.0f, 0.0f}},
    };
    for (const auto& [id, place] : places) {
        const glm::vec3 p = worldPosition(scene, id);
        EXPECT_NEAR(glm::length(p - place), 0.0f, 1e-5f) << "object " << id;
    }
    // The player's body stands its feet on the floor; the helper floats.
    EXPECT_FLOAT_EQ(world.body(game.playerId)->GetPosition().y, -8.0f);
    EXPECT_FLOAT_EQ(world.body(game.helperId)->GetPosition().y, 4.0f);
}

TEST_F(Level, SeedSixGivesTheKnownDrawsAndTrees)
{
    Scene& scene = world.scene();
    // A sub-type is one draw divided by 32768, so these three lines pin down single draws of the
    // sequence.
    EXPECT_FLOAT_EQ(subType(scene, game.platformsId), 58.0f / 32768.0f);
    EXPECT_FLOAT_EQ(subType(scene, game.groundId), 6673.0f / 32768.0f);
    EXPECT_FLOAT_EQ(subType(scene, game.treeIds[0]), 5206.0f / 32768.0f);

    const glm::vec3 first = worldPosition(scene, game.treeIds[0]);
    EXPECT_NEAR(first.x, 1.2806f, 1e-3f);
    EXPECT_NEAR(first.y, -7.5f, 1e-5f);
    EXPECT_NEAR(first.z, -52.5756f, 1e-3f);
    const glm::vec3 second = worldPosition(scene, game.treeIds[1]);
    EXPECT_NEAR(second.x, -11.1268f, 1e-3f);
    EXPECT_NEAR(second.z, -27.3704f, 1e-3f);
    for (ObjectId id : game.treeIds) {
        const glm::vec3 p = worldPosition(scene, id);
        EXPECT_GE(p.z, -55.0f);
        EXPECT_LE(p.z, -25.0f);
        // The allowed width grows with depth: at z = -27.37 a tree may stand up to 17.1 from the
        // middle, and the second tree's 11.13 fits. The small extra term absorbs rounding.
        EXPECT_LE(std::fabs(p.x), 0.625f * std::fabs(p.z) + 1e-4f);
    }
}

TEST_F(Level, TwoRunsGiveTheSameTrees)
{
    std::array<glm::vec3, TREE_COUNT> firstRun;
    for (uint32_t i = 0; i < TREE_COUNT; ++i)
        firstRun[i] = worldPosition(world.scene(), game.treeIds[i]);
    // The generator is shared by both games, so start() has to seed it anew; otherwise the second
    // game would carry on the first one's sequence. The positions must match exactly, not just
    // closely.
    HeadlessGame again;
    ASSERT_TRUE(again.start());
    for (uint32_t i = 0; i < TREE_COUNT; ++i)
        EXPECT_EQ(worldPosition(again.scene(), again.game.treeIds[i]), firstRun[i]) << "tree " << i;
}

TEST_F(Level, SnowmanStartsAtFivePercent)
{
    EXPECT_NEAR(subType(world.scene(), game.snowmanId), 0.05f, 1e-6f);
}

// The first BVH covers all nineteen render objects, so the main menu draws
// the player, the helper and the snowman before any playing frame.
TEST_F(Level, FirstSceneDataCoversEveryRenderObject)
{
    const Scene& scene = world.scene();
    ASSERT_EQ(scene.entryCount(), 19u);
    std::vector<uint32_t> seen(scene.entryCount(), 0);
    // Walks the child slots of all nodes. A slot with SLOT_ENTRY_BIT set refers to a render entry,
    // and its remaining bits are the index. Counting per index finds both entries left out and
    // entries listed twice.
    for (const GPUNode& node : scene.gpuNodes)
        for (uint32_t slot : node.childOffsets)
            if (slot & SLOT_ENTRY_BIT) {
                // Has to stop the test here, because the next line uses the index to write into
                // the vector.
                ASSERT_LT(slot & ~SLOT_ENTRY_BIT, scene.entryCount());
                ++seen[slot & ~SLOT_ENTRY_BIT];
            }
    EXPECT_EQ(seen, std::vector<uint32_t>(scene.entryCount(), 1u)) << "each entry once";
    for (ObjectId id : {game.snowmanId, game.playerId, game.helperId})
        EXPECT_NE(world.scene().sceneObjects.get(id), nullptr) << "object " << id;
}

TEST_F(Level, FootstepsPlayOnceAndTheThemeLoopsQuietly)
{
    ALLEGRO_SAMPLE_INSTANCE* footsteps = *world.audio().instances.get(game.playerId);
    EXPECT_TRUE(al_get_sample_instance_playing(footsteps));
    EXPECT_EQ(al_get_sample_instance_playmode(footsteps), ALLEGRO_PLAYMODE_ONCE);
    EXPECT_FLOAT_EQ(al_get_sample_instance_gain(footsteps), 5.0f);

    // The theme belongs to no object, so it is kept among the one-shots although it loops. It is
    // the only one there at the start.
    ASSERT_EQ(world.audio().oneShots.size(), 1u);
    ALLEGRO_SAMPLE_INSTANCE* theme = world.audio().oneShots[0];
    EXPECT_EQ(al_get_sample_instance_playmode(theme), ALLEGRO_PLAYMODE_LOOP);
    EXPECT_FLOAT_EQ(al_get_sample_instance_gain(theme), 0.1f);
    EXPECT_EQ(al_get_sample_instance_length(theme), trackSampleCount(AudioTrack::THEME));
}

} // namespace
