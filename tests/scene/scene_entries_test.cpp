// The renderer's scene entries: the 256-entry limit, type values and the
// mesh-type table, the snowflake lift, removal order, sub-types and the
// entry boxes the BVH is built from.
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "GameplayShared.h"
#include "Scene.h"
#include "InvariantDeath.h"
#include "Random.h"

namespace {

glm::mat4 at(float x, float y, float z = 0.0f) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

// A seed whose next draw is r.
uint32_t seedDrawing(int r)
{
    // The search has no upper end, so r must be a value that randomDraw can give. It leaves the
    // generator one draw past the seed; callers have to seed again with the result.
    for (uint32_t seed = 0;; ++seed) {
        randomSeed(seed);
        if (randomDraw() == r)
            return seed;
    }
}

struct SceneEntries : ::testing::Test {
    Scene scene;
    void SetUp() override { randomSeed(6); }
    // The lookup gives null for an unknown id and is dereferenced unchecked, so ask only for ids
    // that are in the scene.
    const SceneEntry& entry(ObjectId id) { return *scene.sceneObjects.get(id); }
};

// The fixture calls no setup for the table, so it must be right as soon as a Scene exists. The two
// numberings differ: object types 5, 6 and 7 have mesh types 7, 5 and 6.
TEST_F(SceneEntries, MeshTypeTableIsFilledWithoutInit)
{
    const uint32_t expected[OBJECT_TYPE_COUNT] = {0, 1, 2, 3, 4, 7, 5, 6, 8, 9};
    for (uint32_t i = 0; i < OBJECT_TYPE_COUNT; ++i)
        EXPECT_EQ(scene.meshTypeOfObjectType[i], expected[i]) << "object type " << i;
}

TEST_F(SceneEntries, FullListRefusesWithoutDrawingOrChangingAnything)
{
    for (ObjectId id = 0; id < MAX_SCENE_ENTRIES; ++id)
        ASSERT_TRUE(addToScene(scene, id, ObjectType::SNOWFLAKE, at(0, 0)));
    // A refused add that still drew a number would shift every later draw, so the generator's
    // state is compared as well as the entries.
    const uint32_t stateBefore = randomState();
    EXPECT_FALSE(addToScene(scene, MAX_SCENE_ENTRIES, ObjectType::SNOWFLAKE, at(1, 1)));
    EXPECT_EQ(randomState(), stateBefore) << "a refused add draws nothing";
    EXPECT_EQ(scene.entryCount(), MAX_SCENE_ENTRIES);
    EXPECT_EQ(scene.sceneObjects.get(MAX_SCENE_ENTRIES), nullptr);
    // The id map is checked apart from the entry count, because a refused id left in it would
    // point at an entry that does not exist.
    EXPECT_EQ(scene.sceneObjects.objToId.size(), MAX_SCENE_ENTRIES);
}

TEST_F(SceneEntries, TypeValueIsMeshTypePlusTheDrawnFraction)
{
    const struct {
        ObjectType objectType;
        float meshType;
    } cases[] = {
        {ObjectType::PLAYER, 0.0f},          {ObjectType::SNOWMAN, 4.0f},     {ObjectType::FIREBALL, 7.0f},
        {ObjectType::STATIC_PLATFORMS, 5.0f}, {ObjectType::SCENE_BOUNDS, 6.0f}, {ObjectType::TREE, 9.0f},
    };
    ObjectId id = 0;
    for (const auto& c : cases) {
        // Seeding twice with the same value first shows which number comes next, then lets
        // addToScene draw that same number.
        randomSeed(1000 + id);
        const int r = randomDraw();
        randomSeed(1000 + id);
        ASSERT_TRUE(addToScene(scene, id, c.objectType, at(1, 2)));
        // The sum is exact in a float, so equality is fair: a draw of 16384 gives 0.5, and a tree
        // would get 9.5.
        EXPECT_EQ(entry(id).typeValue(), static_cast<float>(r) / 32768.0f + c.meshType);
        // The fraction stays below 1, so rounding down gives the mesh type back.
        EXPECT_EQ(std::floor(entry(id).typeValue()), c.meshType);
        ++id;
    }
}

// The ends of the range matter most: a draw of 0 must leave exactly 7, and 32767 must stay just
// under 10, or rounding down would turn a tree into another mesh type.
TEST_F(SceneEntries, ExtremeDrawsGiveExactFractions)
{
    randomSeed(seedDrawing(0));
    addToScene(scene, 1, ObjectType::FIREBALL, at(0, 0));
    EXPECT_EQ(entry(1).typeValue(), 7.0f);
    randomSeed(seedDrawing(32767));
    addToScene(scene, 2, ObjectType::TREE, at(0, 0));
    EXPECT_EQ(entry(2).typeValue(), 9.0f + 32767.0f / 32768.0f);
}

TEST_F(SceneEntries, EntryHoldsTheInverseTransform)
{
    const glm::mat4 t = glm::rotate(at(3, -2), 0.7f, glm::vec3(0, 0, 1));
    addToScene(scene, 4, ObjectType::SNOWBALL, t);
    glm::mat4 inverse = entry(4).inverseTransform;
    // The copy gets the 1 that an ordinary inverse has in this corner, so that the product below
    // is a plain change from world to local space.
    inverse[3][3] = 1.0f;
    // The object's own position must land on its local origin; a stored forward transform would
    // move it further away instead.
    const glm::vec4 local = inverse * glm::vec4(3.0f, -2.0f, 0.0f, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(local)), 0.0f, 1e-6f);
}

TEST_F(SceneEntries, SnowflakeIsLiftedTowardsTheCameraOnUpdate)
{
    addToScene(scene, 1, ObjectType::SNOWFLAKE, at(2.5f, -4.0f));
    addToScene(scene, 2, ObjectType::SNOWBALL, at(2.5f, -4.0f));
    EXPECT_EQ(entry(1).inverseTransform[3][2], 0.0f) << "no lift when added";
    const float typeValue = entry(1).typeValue();

    // The transforms are the ones used for adding, so any change in the flake's entry comes from
    // the update itself.
    scene.updateTransforms({1, 2}, {at(2.5f, -4.0f), at(2.5f, -4.0f)});
    EXPECT_EQ(entry(1).typeValue(), typeValue);
    glm::mat4 inverse = entry(1).inverseTransform;
    inverse[3][3] = 1.0f;
    // The point that maps to the local origin is where the flake now stands: z has gone from 0 to
    // 0.3 while x and y stay.
    const glm::vec4 origin = inverse * glm::vec4(2.5f, -4.0f, 0.3f, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(origin)), 0.0f, 1e-6f);

    glm::vec3 lo, hi;
    // Bounds are asked for by entry index, not by id: id 1 was added first and is entry 0, id 2 is
    // entry 1.
    scene.computeEntryBounds(0, lo, hi);
    const glm::vec3 centre = (lo + hi) * 0.5f;
    EXPECT_NEAR(centre.x, 2.5f, 1e-6f);
    EXPECT_NEAR(centre.y, -4.0f, 1e-6f);
    EXPECT_NEAR(centre.z, 0.3f, 1e-6f);
    scene.computeEntryBounds(1, lo, hi);
    EXPECT_EQ((lo.z + hi.z) * 0.5f, 0.0f) << "only snowflakes are lifted";
}

TEST_F(SceneEntries, SnowflakeLiftIsSummedInDouble)
{
    // A z where float and double sums round differently.
    float z = 1.0f;
    // Steps through neighbouring floats from 1 upwards until the two ways of adding 0.3 disagree.
    // With a z where they agree, the test would pass for either sum.
    while (static_cast<float>(static_cast<double>(z) + 0.3) == z + 0.3f)
        z = std::nextafter(z, 2.0f);
    addToScene(scene, 1, ObjectType::SNOWFLAKE, at(0, 0));
    scene.updateTransforms({1}, {at(0, 0, z)});
    // The inverse of a pure translation holds the negated position, hence the minus sign.
    EXPECT_EQ(entry(1).inverseTransform[3][2], -static_cast<float>(static_cast<double>(z) + 0.3));
}

TEST_F(SceneEntries, UpdateSkipsUnknownIdsAndAlwaysRebuildsTheNodes)
{
    addToScene(scene, 1, ObjectType::HELPER, at(0, 4));
    // Seven blank nodes stand in for an outdated array; a skipped rebuild would leave the size at
    // 7 instead of 1.
    scene.gpuNodes.assign(7, GPUNode{});
    EXPECT_TRUE(scene.updateTransforms({}, {}));
    ASSERT_EQ(scene.gpuNodes.size(), 1u);
    EXPECT_EQ(scene.gpuNodes[0].childOffsets[0], 0x80000000u);
    // An unknown id is no error: the update still reports success and must not create an entry for
    // it.
    EXPECT_TRUE(scene.updateTransforms({99}, {at(5, 5)}));
    EXPECT_EQ(scene.entryCount(), 1u);
}

TEST_F(SceneEntries, UpdateWithArraysOfDifferentLengthsAsserts)
{
    // The expected text is a regular expression, so its brackets are escaped, and each backslash
    // is doubled for the string literal. The call runs in a child process, so the test program
    // itself survives it.
    EXPECT_DEATH(scene.updateTransforms({1, 2}, {at(0, 0)}), "objectIds.size\\(\\) == transforms.size\\(\\)");
}

TEST_F(SceneEntries, RemovalMovesTheLastEntryIntoTheGap)
{
    for (ObjectId id = 100; id < 110; ++id)
        addToScene(scene, id, ObjectType::SNOWBALL, at(static_cast<float>(id), 0));
    // Copied before the removal, since index 9 no longer exists afterwards. Id 109 sits there and
    // has to end up at index 3, the place of id 103, with every byte unchanged.
    const SceneEntry last = scene.entries()[9];
    scene.removeObjects({103});
    ASSERT_EQ(scene.entryCount(), 9u);
    EXPECT_EQ(std::memcmp(&scene.entries()[3], &last, sizeof last), 0);
    EXPECT_EQ(scene.sceneObjects.objToId.at(109), 3u);
    EXPECT_EQ(scene.sceneObjects.get(103), nullptr);
}

// Frames that are not playing build no nodes, so removal itself must leave
// nodes that match the entries left: a node array from before would still
// draw the removed fireball, and the entry moved into its slot twice.
TEST_F(SceneEntries, RemovalRebuildsTheNodesOverTheEntriesLeft)
{
    for (ObjectId id = 0; id < 12; ++id)
        addToScene(scene, id, ObjectType::FIREBALL, at(static_cast<float>(id) * 2.0f - 11.0f, 3.0f));
    ASSERT_TRUE(scene.updateTransforms({}, {}));
    // Compares the stored array with a newly built one, byte for byte. The sizes are compared
    // first so that memcmp never reads past the shorter array.
    const auto nodesMatchTheEntries = [&] {
        const std::vector<GPUNode> fresh = scene.buildGpuNodes();
        return fresh.size() == scene.gpuNodes.size() &&
               std::memcmp(fresh.data(), scene.gpuNodes.data(), fresh.size() * sizeof(GPUNode)) == 0;
    };
    // The steps cover one id from the middle, several ids out of order, an unknown id and all the
    // rest. Id 11 was moved into slot 3 by the first step, so the second also removes an entry
    // that has changed place. Together 1 + 3 + 0 + 8 takes away all twelve.
    const std::vector<std::vector<ObjectId>> removals = {{3}, {0, 11, 5}, {99}, {1, 2, 4, 6, 7, 8, 9, 10}};
    for (const std::vector<ObjectId>& ids : removals) {
        scene.removeObjects(ids);
        EXPECT_TRUE(nodesMatchTheEntries()) << "after removing " << ids.size() << " ids, " << scene.entryCount()
                                            << " entries left";
    }
    EXPECT_EQ(scene.entryCount(), 0u);
}

TEST_F(SceneEntries, SubTypeReplacesTheFraction)
{
    addToScene(scene, 1, ObjectType::SNOWMAN, glm::mat4(1.0f));
    // Starts from a fraction other than zero, so that adding to the old value would show: the
    // result must be 4.5, not 4.55.
    scene.sceneObjects.get(1)->setTypeValue(4.05f);
    scene.setSubType(1, 0.5f);
    EXPECT_EQ(entry(1).typeValue(), 4.5f);
    scene.setSubType(1, 0.0f);
    EXPECT_EQ(entry(1).typeValue(), 4.0f);
    scene.setSubType(42, 0.5f); // no entry: nothing happens
    EXPECT_EQ(scene.entryCount(), 1u);
}

TEST_F(SceneEntries, SubTypeOutsideZeroToOneAsserts)
{
    addToScene(scene, 1, ObjectType::SNOWMAN, glm::mat4(1.0f));
    // A sub-type of 1 would turn mesh type 4 into 5, and a negative one would fall to 3. NaN fails
    // every comparison, so a check written as "inside the range" refuses it too.
    for (float subType : {1.0f, -0.25f, std::nanf("")})
        EXPECT_DEATH(scene.setSubType(1, subType), "subType >= 0.0f && subType < 1.0f") << subType;
}

// Each shape's reach plus a margin of 0.02 (the shapes themselves are checked
// against these boxes on the GPU, scene_shape_bounds_test).
TEST_F(SceneEntries, EntryBoxesFollowTheMeshTable)
{
    const float flake = 0.25f * 1.2094f + 0.02f, flakeDepth = 0.075f + 0.02f;
    const struct {
        ObjectType objectType;
        glm::vec3 lo, hi;
    } cases[] = {
        {ObjectType::PLAYER, {-0.27f, -0.02f, -0.27f}, {0.27f, 1.52f, 0.27f}},
        {ObjectType::HELPER, {-0.42f, -0.42f, -0.42f}, {0.42f, 0.42f, 0.42f}},
        {ObjectType::SNOWFLAKE, {-flake, -flake, -flakeDepth}, {flake, flake, flakeDepth}},
        {ObjectType::SNOWBALL, {-0.35f, -0.35f, -0.35f}, {0.35f, 0.35f, 0.35f}},
        {ObjectType::SNOWMAN, {-2.02f, -9.42f, -9.02f}, {2.02f, -1.38f, -4.98f}},
        {ObjectType::FIREBALL, {-1.01f, -1.01f, -1.01f}, {1.01f, 1.01f, 1.01f}},
        {ObjectType::STATIC_PLATFORMS, {-7.02f, -6.12f, -0.12f}, {7.02f, -1.88f, 0.12f}},
        {ObjectType::SCENE_BOUNDS, {-10.22f, -8.22f, -0.12f}, {10.22f, 8.22f, 0.12f}},
        {ObjectType::GROUND, {-100.02f, -1.02f, -100.02f}, {100.02f, 1.02f, 100.02f}},
        {ObjectType::TREE, {-2.02f, -1.145f, -2.02f}, {2.02f, 5.02f, 2.02f}},
    };
    // A position away from the origin on all three axes shows that the box moves with the object;
    // the expected values are relative to it.
    const glm::vec3 position(4.0f, -2.0f, -30.0f);
    uint32_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.objectType));
        // Rotation does not change the box.
        addToScene(scene, index, c.objectType, glm::rotate(at(position.x, position.y, position.z), 1.0f, {0, 0, 1}));
        // A new snowman has a random fraction as its sub-type, and its box height depends on that,
        // so it is set before the bounds are read.
        if (c.objectType == ObjectType::SNOWMAN)
            scene.setSubType(index, 0.99f); // finished: the whole figure
        glm::vec3 lo, hi;
        scene.computeEntryBounds(index, lo, hi);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], position[a] + c.lo[a], 1e-4f);
            EXPECT_NEAR(hi[a], position[a] + c.hi[a], 1e-4f);
        }
        ++index;
    }
}

// Until it is finished the snowman shows only its part below
// -9.4 + 8 x sub-type, and its box ends there (plus the margin).
TEST_F(SceneEntries, SnowmanBoxGrowsWithItsSubType)
{
    const glm::vec3 position(1.0f, 2.0f, 3.0f);
    addToScene(scene, 0, ObjectType::SNOWMAN, at(position.x, position.y, position.z));
    const struct {
        float subType, top;
    } cases[] = {
        {0.0f, -9.38f}, {0.05f, -8.98f}, {0.5f, -5.38f}, {0.97f, -1.62f}, {0.98f, -1.38f}, {0.99f, -1.38f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subType);
        scene.setSubType(0, c.subType);
        glm::vec3 lo, hi;
        scene.computeEntryBounds(0, lo, hi);
        EXPECT_NEAR(hi.y, position.y + c.top, 1e-4f);
        EXPECT_NEAR(lo.y, position.y - 9.42f, 1e-4f);
        EXPECT_NEAR(hi.x, position.x + 2.02f, 1e-4f);
    }
}

TEST_F(SceneEntries, UnknownMeshTypesGetAZeroBox)
{
    // 10.0 is the first value past the last mesh type, 9; the others lie well above and below the
    // range.
    for (float typeValue : {12.3f, 10.0f, -3.5f}) {
        // The three containers describe the same entries, so they are emptied together; id 0 can
        // then be added again and is entry 0 in every round.
        scene.sceneObjects.components.clear();
        scene.sceneObjects.objToId.clear();
        scene.sceneObjects.idToObj.clear();
        addToScene(scene, 0, ObjectType::TREE, at(1, 2, 3));
        scene.sceneObjects.get(0)->setTypeValue(typeValue);
        glm::vec3 lo, hi;
        scene.computeEntryBounds(0, lo, hi);
        // Equal corners make the box a single point, which must still sit at the object's position
        // and not at the world's origin.
        EXPECT_EQ(lo, hi) << typeValue;
        EXPECT_NEAR(lo.x, 1.0f, 1e-6f);
        EXPECT_NEAR(lo.y, 2.0f, 1e-6f);
        EXPECT_NEAR(lo.z, 3.0f, 1e-6f);
    }
}

} // namespace
