// The four-wide BVH: small scenes with known shapes, the collapse rule, and
// the node-array invariants the scene shader relies on over many random
// scenes.
#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "Bvh.h"
#include "GameplayShared.h"
#include "Scene.h"
#include "InvariantDeath.h"
#include "Random.h"

namespace {

// Bit patterns let the empty-slot check demand one exact value: 0x7F7FFFFF is the largest finite
// float and 0xFF7FFFFF its negative. Copying the bytes avoids reading a float through an integer
// pointer, which C++ leaves undefined.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Gives the node's six separate arrays one index, so the checks can loop with BOX_MIN_X + a and
// BOX_MAX_X + a. The list order has to match the numbering of the box components. Neither index is
// checked: component must stay below BOX_COMPONENTS and slot below 4.
float lane(const GPUNode& node, uint32_t component, uint32_t slot)
{
    const float* lanes[BOX_COMPONENTS] = {node.childMinX, node.childMinY, node.childMinZ,
                                          node.childMaxX, node.childMaxY, node.childMaxZ};
    return lanes[component][slot];
}

struct SceneFixture : ::testing::Test {
    Scene scene;
    ObjectId nextId = 0;

    // Adding an object draws a random number for its type value, so a fixed seed makes every run
    // start from the same state.
    void SetUp() override { randomSeed(6); }

    void add(ObjectType type, float x, float y, float z = 0.0f)
    {
        // A failed ASSERT leaves this helper but not the test that called it; the test then runs
        // on with one entry fewer.
        ASSERT_TRUE(addToScene(scene, nextId++, type, glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z))));
    }

    // Empty lists move nothing, yet the update still rebuilds the nodes over the entries added so
    // far. The result refers to the scene's own array, so a later rebuild changes what an earlier
    // caller holds.
    const std::vector<GPUNode>& rebuild()
    {
        scene.updateTransforms({}, {});
        return scene.gpuNodes;
    }
};

// Checks every invariant of a node array over the scene's entries.
void expectValidNodeArray(const Scene& scene, const std::vector<GPUNode>& nodes)
{
    const uint32_t entryCount = scene.entryCount();
    // Even a scene without entries needs its root; nodeRefs[0] further down would otherwise read
    // past the end.
    ASSERT_FALSE(nodes.empty());
    ASSERT_LT(nodes.size(), 512u);
    std::vector<int> entryRefs(entryCount, 0);
    std::vector<int> nodeRefs(nodes.size(), 0);

    // Boxes are checked bottom-up: children always sit after their parent.
    std::vector<std::array<float, BOX_COMPONENTS>> nodeUnion(nodes.size());
    // The test comes before the decrement, so three nodes are visited as 2, 1, 0 and the unsigned
    // index is never used after wrapping.
    for (size_t n = nodes.size(); n-- > 0;) {
        const GPUNode& node = nodes[n];
        // Starts as the box of an empty slot, whose min lies above its max, so the first used slot
        // replaces it whole. A node without used slots keeps this box.
        std::array<float, BOX_COMPONENTS> u = {EMPTY_SLOT_MIN, EMPTY_SLOT_MIN, EMPTY_SLOT_MIN,
                                               EMPTY_SLOT_MAX, EMPTY_SLOT_MAX, EMPTY_SLOT_MAX};
        bool emptySeen = false;
        for (uint32_t s = 0; s < 4; ++s) {
            const uint32_t ref = node.childOffsets[s];
            // Zero can mean empty because node 0 is the root, which no slot refers to, and entry 0
            // is written with the entry bit as 0x80000000.
            if (ref == SLOT_EMPTY) {
                emptySeen = true;
                for (uint32_t a = 0; a < 3; ++a) {
                    EXPECT_EQ(bitsOf(lane(node, BOX_MIN_X + a, s)), 0x7F7FFFFFu) << "node " << n;
                    EXPECT_EQ(bitsOf(lane(node, BOX_MAX_X + a, s)), 0xFF7FFFFFu) << "node " << n;
                }
                continue;
            }
            // Used slots must come first: one that follows an empty slot is a gap.
            EXPECT_FALSE(emptySeen) << "node " << n << " has a gap before slot " << s;
            float expected[BOX_COMPONENTS];
            if (ref & SLOT_ENTRY_BIT) {
                const uint32_t entry = ref & ~SLOT_ENTRY_BIT;
                ASSERT_LT(entry, entryCount);
                ++entryRefs[entry];
                glm::vec3 lo, hi;
                scene.computeEntryBounds(entry, lo, hi);
                for (uint32_t a = 0; a < 3; ++a) {
                    expected[BOX_MIN_X + a] = lo[a];
                    expected[BOX_MAX_X + a] = hi[a];
                }
            } else {
                // A larger index than the parent's means nodeUnion[ref] was already filled by this
                // backward loop, and it also rules out cycles. Both checks must stop the function,
                // since ref is used as an index straight after.
                ASSERT_GT(ref, n) << "node indices grow along every path";
                ASSERT_LT(ref, nodes.size());
                ++nodeRefs[ref];
                std::copy(nodeUnion[ref].begin(), nodeUnion[ref].end(), expected);
            }
            for (uint32_t c = 0; c < BOX_COMPONENTS; ++c) {
                // The comparison is exact: a slot's box is its entry's box or the union of its
                // child node's slots, with no padding or rounding allowed.
                EXPECT_EQ(lane(node, c, s), expected[c]) << "node " << n << " slot " << s << " component " << c;
                u[c] = c < BOX_MAX_X ? std::min(u[c], expected[c]) : std::max(u[c], expected[c]);
            }
        }
        nodeUnion[n] = u;
    }
    EXPECT_EQ(nodeRefs[0], 0) << "node 0 is never referred to";
    // One reference to each node after the root, always from a smaller index, makes the array a
    // single tree in which every node can be reached from node 0.
    for (size_t n = 1; n < nodes.size(); ++n)
        EXPECT_EQ(nodeRefs[n], 1) << "node " << n;
    // An entry counted zero times would be missed by a walk, and one counted twice could be
    // gathered twice.
    for (uint32_t e = 0; e < entryCount; ++e)
        EXPECT_EQ(entryRefs[e], 1) << "entry " << e;
}

std::vector<uint32_t> slots(const GPUNode& node)
{
    return {node.childOffsets[0], node.childOffsets[1], node.childOffsets[2], node.childOffsets[3]};
}

TEST_F(SceneFixture, OneEntryIsASingleNode)
{
    add(ObjectType::SNOWBALL, 1, 2);
    const auto& nodes = rebuild();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(slots(nodes[0]), (std::vector<uint32_t>{0x80000000u, 0, 0, 0}));
    expectValidNodeArray(scene, nodes);
}

// Slots follow the entry order here, not the position: the fireball at x = -5 lies left of the
// snowball at x = 1 but still comes second.
TEST_F(SceneFixture, TwoEntriesShareTheRoot)
{
    add(ObjectType::SNOWBALL, 1, 2);
    add(ObjectType::FIREBALL, -5, 0);
    const auto& nodes = rebuild();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(slots(nodes[0]), (std::vector<uint32_t>{0x80000000u, 0x80000001u, 0, 0}));
    expectValidNodeArray(scene, nodes);
}

// Taking over a two-slot child replaces one reference by two, so a root with two slots grows to 2
// - 1 + 2 = 3. That fits in one node and leaves the last slot empty.
TEST_F(SceneFixture, ThreeEntriesCollapseIntoTheRoot)
{
    add(ObjectType::SNOWBALL, -8, 0);
    add(ObjectType::SNOWBALL, 8, 0);
    add(ObjectType::SNOWBALL, 8.5f, 0);
    const auto& nodes = rebuild();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].childOffsets[3], 0u);
    expectValidNodeArray(scene, nodes);
}

// Both pairs can be taken over in turn: 2 <= 5 - 2 brings the root to three slots, then 2 <= 5 - 3
// brings it to four. No second node remains.
TEST_F(SceneFixture, TwoPairsFillTheRootsFourSlots)
{
    add(ObjectType::SNOWBALL, -8, 0);
    add(ObjectType::SNOWBALL, 8, 0);
    add(ObjectType::SNOWBALL, -8, 1);
    add(ObjectType::SNOWBALL, 8, 1);
    const auto& nodes = rebuild();
    ASSERT_EQ(nodes.size(), 1u);
    for (uint32_t s = 0; s < 4; ++s)
        EXPECT_TRUE(nodes[0].childOffsets[s] & SLOT_ENTRY_BIT) << "slot " << s;
    expectValidNodeArray(scene, nodes);
}

// Leaf entry lists of a binary tree, left to right.
void collectLeaves(const BVHNode<2>& node, std::vector<std::vector<uint32_t>>& leaves)
{
    // The leaf test has to come first because count has two meanings: the number of entries in a
    // leaf, the number of children in an inner node.
    if (node.isLeaf) {
        leaves.emplace_back(node.entries, node.entries + node.count);
        return;
    }
    for (uint32_t s = 0; s < node.count; ++s)
        collectLeaves(node.children[s], leaves);
}

// Nine equal boxes offer no position to split by, so the list order has to decide, with the odd
// entry going to the first half.
TEST_F(SceneFixture, IdenticalBoxesSplitInTheMiddle)
{
    for (int i = 0; i < 9; ++i)
        add(ObjectType::HELPER, 3, 3);
    const BVHNode<2> root = buildTree(scene.entryBoxes());
    std::vector<std::vector<uint32_t>> leaves;
    collectLeaves(root, leaves);
    // 9 -> 5 + 4; 5 -> 3 + 2; 3 -> 2 + 1; 4 -> 2 + 2, all in list order.
    EXPECT_EQ(leaves, (std::vector<std::vector<uint32_t>>{{0, 1}, {2}, {3, 4}, {5, 6}, {7, 8}}));
    expectValidNodeArray(scene, rebuild());
}

// A walk may start at node 0 without asking whether the scene holds anything, since the array
// still has a root.
TEST_F(SceneFixture, NoEntriesGiveARootWithFourEmptySlots)
{
    const auto& nodes = rebuild();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(slots(nodes[0]), (std::vector<uint32_t>{0, 0, 0, 0}));
    expectValidNodeArray(scene, nodes);
}

TEST_F(SceneFixture, NonFiniteEntryIsAnInvariantFailure)
{
    add(ObjectType::SNOWBALL, 0, 0);
    // A zero matrix has no inverse, so no finite box can come from it. The add itself is accepted;
    // the failure is expected when the nodes are rebuilt.
    ASSERT_TRUE(addToScene(scene, nextId++, ObjectType::SNOWBALL, glm::mat4(0.0f))); // singular
    EXPECT_INVARIANT_FAILURE(rebuild(), "Object has invalid bounds");
}

// Flattened nodes for the collapse rule: slot references and a box per slot
// whose min x tells where the slot came from.
IntGPUNode flatNode(std::initializer_list<uint64_t> references, float tag)
{
    // Zeroing the node leaves unused references at 0, which reads as empty, and the other box
    // components at 0. Callers may pass at most four references, as nothing here checks the slot
    // index.
    IntGPUNode node{};
    uint32_t s = 0;
    for (uint64_t reference : references) {
        node.children[s] = reference;
        node.box[BOX_MIN_X][s] = tag + static_cast<float>(s);
        ++s;
    }
    return node;
}

// Taking over a four-slot child would need 2 - 1 + 4 = 5 slots, so 4 > 5 - 2 keeps both
// references. The returned 2 is the number of slots in use.
TEST(CollapseNode, ChildrenOfFourSlotsStayAsTheyAre)
{
    std::vector<IntGPUNode> nodes = {
        flatNode({nodeReference(1), nodeReference(2)}, 0),
        flatNode({entryReference(0), entryReference(1), entryReference(2), entryReference(3)}, 10),
        flatNode({entryReference(4), entryReference(5), entryReference(6), entryReference(7)}, 20),
    };
    EXPECT_EQ(collapseNode(nodes, 0), 2u);
    EXPECT_EQ(nodes[0].children[0], nodeReference(1));
    EXPECT_EQ(nodes[0].children[1], nodeReference(2));
    EXPECT_EQ(nodes[0].children[2], 0u);
}

TEST(CollapseNode, TakesOverTheTwoSlotChildButNotTheThreeSlotOne)
{
    std::vector<IntGPUNode> nodes = {
        flatNode({nodeReference(1), nodeReference(2)}, 0),
        flatNode({entryReference(0), entryReference(1)}, 10),
        flatNode({entryReference(2), entryReference(3), entryReference(4)}, 20),
    };
    // 2 <= 5 - 2, so r becomes 3; then 3 > 5 - 3.
    EXPECT_EQ(collapseNode(nodes, 0), 3u);
    const IntGPUNode& root = nodes[0];
    EXPECT_EQ(root.children[0], entryReference(0));
    EXPECT_EQ(root.children[1], nodeReference(2));
    // The child's first slot takes the place of the reference to it, and its second goes to the
    // first free slot, so node 2 stays in slot 1. The boxes must move along with the references:
    // min x reads 10, 1, 11.
    EXPECT_EQ(root.children[2], entryReference(1));
    EXPECT_EQ(root.children[3], 0u);
    EXPECT_EQ(root.box[BOX_MIN_X][0], 10.0f);
    EXPECT_EQ(root.box[BOX_MIN_X][1], 1.0f);
    EXPECT_EQ(root.box[BOX_MIN_X][2], 11.0f);

    std::vector<GPUNode> out;
    EXPECT_EQ(emitGpuNodes(nodes, 0, out), 0u);
    ASSERT_EQ(out.size(), 2u) << "the taken-over child is not emitted";
    // References are renumbered on output: flat node 2 becomes node 1, because the taken-over flat
    // node 1 was left out.
    EXPECT_EQ(slots(out[0]), (std::vector<uint32_t>{0x80000000u, 1u, 0x80000001u, 0}));
    EXPECT_EQ(slots(out[1]), (std::vector<uint32_t>{0x80000002u, 0x80000003u, 0x80000004u, 0}));
}

TEST(BvhProperties, RandomScenesKeepEveryNodeArrayInvariant)
{
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> x(-10.0f, 10.0f), y(-8.0f, 8.0f), z(-3.0f, 3.0f), angle(0.0f, 6.2831853f);
    // Both ends of this distribution are included, hence the - 1; OBJECT_TYPE_COUNT itself is not
    // a type.
    std::uniform_int_distribution<uint32_t> type(0, OBJECT_TYPE_COUNT - 1);
    std::uniform_int_distribution<uint32_t> size(1, MAX_SCENE_ENTRIES);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        Scene scene;
        // A few scenes at the limit, the rest of any size.
        const uint32_t count = trial % 25 == 0 ? MAX_SCENE_ENTRIES : size(rng);
        std::vector<ObjectId> ids;
        std::vector<glm::mat4> transforms;
        for (uint32_t i = 0; i < count; ++i) {
            // Stacked objects make identical boxes.
            const bool stacked = i > 0 && rng() % 8 == 0;
            glm::mat4 t = stacked ? transforms.back()
                                  : glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(x(rng), y(rng), z(rng))),
                                                angle(rng), glm::vec3(0, 0, 1));
            ASSERT_TRUE(addToScene(scene, i, static_cast<ObjectType>(type(rng)), t));
            ids.push_back(i);
            transforms.push_back(t);
        }
        // Passing every id also lifts the snowflakes, so the boxes checked are those of an updated
        // frame and not only of freshly added objects.
        scene.updateTransforms(ids, transforms);
        expectValidNodeArray(scene, scene.gpuNodes);
        // A failed ASSERT inside the checker returns only from the checker. Stopping here keeps
        // one bad scene from being followed by the failures of all later trials.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

} // namespace
