// Box clustering: work-block sizes, the seeding and assignment rules that
// decide a split, the reported permutation, and the in-place permutation.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "BoxPartition.h"
#include "InvariantDeath.h"

namespace {

// Splits small sets of axis-aligned boxes with partitionBoxes and checks where they end up.
// Partition does the work in its constructor: it lays the boxes out as corner arrays, runs a split
// into two clusters and keeps the reordered arrays, permutation, cluster ends and convergence flag
// for the tests to read. Hand-placed boxes have splits that can be worked out on paper, while
// seeded random ones check properties that hold for whatever split comes out. The last tests run
// applyPermutation on its own.
struct Box {
    float lo[3];
    float hi[3];
};

Box cube(float x, float y, float z, float halfSize)
{
    return Box{{x - halfSize, y - halfSize, z - halfSize}, {x + halfSize, y + halfSize, z + halfSize}};
}

// Boxes as the builder hands them over: six corner arrays, here followed by
// `tail` extra elements of `tailValue` (what lies past the last box).
struct Partition {
    // Lower x, y, z at 0 to 2 and upper x, y, z at 3 to 5, in the new order once the split has
    // run.
    std::vector<float> corner[6];
    // Entry i is the old index of the box now at position i.
    std::vector<uint32_t> permute;
    // One past each cluster's last position: cluster 0 is [0, ends[0]) and cluster 1 is [ends[0],
    // ends[1]), so ends[1] equals the box count.
    uint32_t ends[2] = {};
    bool converged = false;

    Partition(const std::vector<Box>& boxes, float tailValue = 0.0f)
    {
        const size_t n = boxes.size();
        // Three spare elements are enough to fill up the last group of four for any count: 5 boxes
        // and 3 spares make 8.
        for (auto& array : corner)
            array.assign(n + 3, tailValue);
        for (size_t i = 0; i < n; ++i) {
            for (int a = 0; a < 3; ++a) {
                corner[a][i] = boxes[i].lo[a];
                corner[3 + a][i] = boxes[i].hi[a];
            }
        }
        // Far above any box count used here, so an entry left unwritten cannot pass for an index.
        permute.assign(n, 0xDEADBEEFu);
        std::vector<uint8_t> work(partitionWorkSize(static_cast<uint32_t>(n)));
        float* const mins[3] = {corner[0].data(), corner[1].data(), corner[2].data()};
        float* const maxs[3] = {corner[3].data(), corner[4].data(), corner[5].data()};
        converged = partitionBoxes(2, mins, maxs, static_cast<uint32_t>(n), permute.data(), ends, work.data());
    }

    float at(int component, uint32_t position) const { return corner[component][position]; }
};

// A seed repeats its boxes within one build, but the standard does not fix how the distributions
// draw or in which order the arguments are evaluated. Tests should therefore check properties, not
// exact places.
std::vector<Box> randomBoxes(uint32_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> position(-10.0f, 10.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    std::vector<Box> boxes;
    // z is squeezed to -2 to 2, so the boxes are spread mainly over x and y.
    for (uint32_t i = 0; i < count; ++i)
        boxes.push_back(cube(position(rng), position(rng), position(rng) * 0.2f, size(rng)));
    return boxes;
}

TEST(PartitionWorkSize, FollowsThePaddedBoxCount)
{
    const struct {
        uint32_t boxes;
        uint32_t bytes;
    } cases[] = {{1, 768}, {2, 768}, {3, 768}, {4, 768}, {5, 832}, {256, 10496}};
    for (const auto& c : cases)
        EXPECT_EQ(partitionWorkSize(c.boxes), c.bytes) << c.boxes << " boxes";
}

TEST(PartitionBoxes, TwoFarBoxesGoToOneClusterEach)
{
    const Partition p({cube(0, 0, 0, 0.5f), cube(100, 0, 0, 0.5f)});
    EXPECT_TRUE(p.converged);
    EXPECT_EQ(p.ends[0], 1u);
    EXPECT_EQ(p.ends[1], 2u);
    EXPECT_EQ(p.permute, (std::vector<uint32_t>{0, 1}));
}

TEST(PartitionBoxes, InterleavedGroupsComeBackContiguous)
{
    // near, far, near, far, near: the far pair ends up behind the near three.
    const Partition p({cube(0, 0, 0, 0.5f), cube(50, 0, 0, 0.5f), cube(1, 0, 0, 0.5f), cube(51, 0, 0, 0.5f),
                       cube(0, 1, 0, 0.5f)});
    EXPECT_EQ(p.ends[0], 3u);
    EXPECT_EQ(p.ends[1], 5u);
    // Lower x is at most 0.5 in the near group and at least 49.5 in the far one, so 25 tells them
    // apart. The order within a cluster is left open.
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(p.at(0, i) < 25.0f, i < 3) << "position " << i;
}

TEST(PartitionBoxes, IdenticalBoxesLeaveClusterZeroEmpty)
{
    // Every box is as close to centre 1 as to centre 0; a tie goes to the
    // newer centre, and the empty cluster's NaN centre never wins a box.
    const Partition p(std::vector<Box>(7, cube(2, 3, 4, 1.0f)));
    EXPECT_TRUE(p.converged);
    // An empty cluster shows as an end equal to its start.
    EXPECT_EQ(p.ends[0], 0u);
    EXPECT_EQ(p.ends[1], 7u);
    EXPECT_EQ(p.permute, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(PartitionBoxes, BoxContainingACentreJoinsItBeforeANearerOutsideCentre)
{
    // The long box is 0.11 from centre 0 but contains centre 1 (0.01 inside
    // its end), so its signed distance to centre 1 is negative.
    const Partition p({cube(0, 0, 0, 0.1f), cube(29.99f, 0, 0, 0.1f), Box{{0.11f, -1, -1}, {30, 1, 1}}});
    EXPECT_EQ(p.ends[0], 1u);
    EXPECT_EQ(p.ends[1], 3u);
    EXPECT_EQ(p.permute[0], 0u);
}

TEST(PartitionBoxes, PermuteNamesEachBoxsOldPosition)
{
    // 3, 6 and 37 leave the last group of four partly filled, while 256 fills it. The count
    // doubles as the seed.
    for (uint32_t n : {3u, 6u, 37u, 256u}) {
        const std::vector<Box> boxes = randomBoxes(n, n);
        const Partition p(boxes);
        EXPECT_EQ(p.ends[1], n);
        EXPECT_LE(p.ends[0], n);
        std::vector<bool> seen(n, false);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t old = p.permute[i];
            // Fatal, because `old` indexes both `seen` and `boxes` next. With n entries in range
            // and none repeated, the list is a full permutation.
            ASSERT_LT(old, n);
            EXPECT_FALSE(seen[old]) << "position " << old << " named twice";
            seen[old] = true;
            for (int a = 0; a < 3; ++a) {
                // Exact comparison is right because corners are moved, not recomputed.
                EXPECT_EQ(p.at(a, i), boxes[old].lo[a]);
                EXPECT_EQ(p.at(3 + a, i), boxes[old].hi[a]);
            }
        }
        // The caller brings its own per-box data into the same order.
        std::vector<uint32_t> ids(n);
        // Multiples of 7 keep ids distinct from positions: if permute[0] is 2, ids[0] must become
        // 14.
        for (uint32_t i = 0; i < n; ++i)
            ids[i] = i * 7;
        // A copy, since `p` is const and applyPermutation takes a writable list; the check below
        // requires it to come back unchanged.
        std::vector<uint32_t> permute = p.permute;
        applyPermutation(ids.data(), permute.data(), n);
        EXPECT_EQ(permute, p.permute);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(ids[i], p.permute[i] * 7);
    }
}

TEST(PartitionBoxes, WhatLiesPastTheLastBoxNeverMatters)
{
    // Read as part of a box, these would upset a minimum, a maximum or a centre.
    const float tails[] = {std::numeric_limits<float>::quiet_NaN(), -1e30f, 1e30f};
    // These counts leave 3, 2, 1 and 3 free places in the last group of four.
    for (uint32_t n : {5u, 6u, 7u, 13u}) {
        const std::vector<Box> boxes = randomBoxes(n, 100 + n);
        const Partition reference(boxes, 0.0f);
        for (float tail : tails) {
            const Partition p(boxes, tail);
            EXPECT_EQ(p.permute, reference.permute) << n << " boxes, tail " << tail;
            EXPECT_EQ(p.ends[0], reference.ends[0]);
            EXPECT_EQ(p.converged, reference.converged);
        }
    }
}

TEST(PartitionBoxes, MoreClustersThanBoxesIsAnInvariantFailure)
{
    float corner[6][4] = {};
    float* const mins[3] = {corner[0], corner[1], corner[2]};
    float* const maxs[3] = {corner[3], corner[4], corner[5]};
    uint32_t permute[4];
    uint32_t ends[3];
    std::vector<uint8_t> work(4096);
    // Three clusters are asked of two boxes. `ends` has room for all three, so it is the count
    // rule that is put to the test.
    EXPECT_INVARIANT_FAILURE(partitionBoxes(3, mins, maxs, 2, permute, ends, work.data()), "boxCount >= k");
}

TEST(ApplyPermutation, GathersAlongEveryCycleAndRestoresTheList)
{
    // Cycles (0 2 1), (3 4) and the fixed point 5.
    std::vector<uint32_t> permute = {2, 0, 1, 4, 3, 5};
    std::vector<float> values = {10, 11, 12, 13, 14, 15};
    std::vector<uint32_t> ints = {20, 21, 22, 23, 24, 25};
    // Position i receives the old element permute[i]: position 0 takes 12 from position 2,
    // position 2 takes 11, and position 1 takes 10. The second call reuses the list, so it works
    // only if the first one restored it.
    applyPermutation(values.data(), permute.data(), 6);
    applyPermutation(ints.data(), permute.data(), 6);
    EXPECT_EQ(values, (std::vector<float>{12, 10, 11, 14, 13, 15}));
    EXPECT_EQ(ints, (std::vector<uint32_t>{22, 20, 21, 24, 23, 25}));
    EXPECT_EQ(permute, (std::vector<uint32_t>{2, 0, 1, 4, 3, 5}));
}

TEST(ApplyPermutation, PositionOutOfRangeIsAnInvariantFailure)
{
    std::vector<uint32_t> permute = {9, 1, 2};
    std::vector<float> values = {1, 2, 3};
    // The pattern is a regular expression, hence the escaped brackets. Entry 0 names position 9 in
    // a list of three.
    EXPECT_INVARIANT_FAILURE(applyPermutation(values.data(), permute.data(), 3), "permute\\[index\\] < count");
}

} // namespace
