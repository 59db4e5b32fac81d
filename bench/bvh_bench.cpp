// BVH rebuild cost (it runs every playing frame), the clustering alone, a
// plain binary median split for comparison, and what the shader's BVH walk
// gathers per ray from the four-wide tree versus binary trees.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "BoxPartition.h"
#include "Bvh.h"
#include "GameplayShared.h"
#include "Scene.h"
#include "Random.h"

namespace {

// Measures BVH building and walking over two reproducible scenes, a 20-entry start-up level and a
// full 256-entry one. The building cases time the game's own build, one bare two-way partition,
// and a median-split builder that emits the same GPUNode layout. Because the layout is shared, one
// CPU ray walk can run over all three kinds of tree and count nodes visited, entries gathered and
// what overflowed. Scene set-up stays outside the timed loops, and results leave through the
// benchmark counters. The walk starts at node 0, so each builder has to put its root there.
glm::mat4 at(float x, float y, float z = 0.0f) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

// The start-up level's render objects, placed as the level does it.
void addLevel(Scene& scene, ObjectId& nextId)
{
    // Restarts the shared generator, so the trees land in the same places however many numbers
    // were drawn before this call.
    randomSeed(6);
    addToScene(scene, nextId++, ObjectType::STATIC_PLATFORMS, glm::mat4(1.0f));
    ++nextId; // the walls have no render object
    addToScene(scene, nextId++, ObjectType::GROUND, at(0, -7.9f));
    for (uint32_t i = 0; i < TREE_COUNT; ++i) {
        const float u1 = randomUnit(randomDraw());
        const float u2 = randomUnit(randomDraw());
        // Depth runs from -25 to -55, and the sideways spread below grows with it: at z = -40 a
        // tree lies within 25 units of the centre, at z = -25 within about 15.6.
        const float z = -(u1 * 30.0f + 25.0f);
        addToScene(scene, nextId++, ObjectType::TREE, at((u2 - 0.5f) * z * 1.25f, -7.5f, z));
    }
    addToScene(scene, nextId++, ObjectType::SNOWMAN, glm::mat4(1.0f));
    addToScene(scene, nextId++, ObjectType::PLAYER, at(-8, -6));
    addToScene(scene, nextId++, ObjectType::HELPER, at(0, 4));
}

// 20 entries: the level plus the first snowflake.
void buildStartupScene(Scene& scene)
{
    ObjectId nextId = 0;
    addLevel(scene, nextId);
    addToScene(scene, nextId++, ObjectType::SNOWFLAKE, at(3, 7.5f));
}

// 256 entries: the level, 16 fireballs, 16 snowballs and snowflakes up to
// the limit, spread over the playfield.
void buildFullScene(Scene& scene)
{
    ObjectId nextId = 0;
    addLevel(scene, nextId);
    // The fixed seed gives each case that builds this scene the same layout, so their timings and
    // counters can be compared.
    std::mt19937 rng(256);
    std::uniform_real_distribution<float> x(-9.5f, 9.5f), y(-7.5f, 7.5f), angle(0.0f, 6.2831853f);
    // The scene's own entry count ends the loop, while i only picks the type. With 19 level
    // entries, i = 0 to 15 are fireballs, 16 to 31 snowballs and 32 to 236 snowflakes, which makes
    // 256.
    for (uint32_t i = 0; scene.entryCount() < MAX_SCENE_ENTRIES; ++i) {
        const ObjectType type = i < MAX_FIREBALLS ? ObjectType::FIREBALL
                                : i < MAX_FIREBALLS + MAX_SNOWBALLS ? ObjectType::SNOWBALL
                                                                    : ObjectType::SNOWFLAKE;
        addToScene(scene, nextId++, type, glm::rotate(at(x(rng), y(rng)), angle(rng), glm::vec3(0, 0, 1)));
    }
    scene.updateTransforms({}, {});
}

// The scene is built once, before the timed loop, so only buildGpuNodes is measured. The node
// counter calls it once more after the loop, where it costs no measured time.
void BM_BuildGpuNodes(benchmark::State& state, void (*buildScene)(Scene&))
{
    Scene scene;
    buildScene(scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.buildGpuNodes());
    state.counters["entries"] = scene.entryCount();
    state.counters["nodes"] = static_cast<double>(scene.buildGpuNodes().size());
}
BENCHMARK_CAPTURE(BM_BuildGpuNodes, StartupLevel20, buildStartupScene)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildGpuNodes, FullScene256, buildFullScene)->Unit(benchmark::kMicrosecond);

// Entry boxes in corner-array order (min x, min y, min z, max x, max y, max z).
std::vector<std::vector<float>> entryCorners(const Scene& scene)
{
    const uint32_t n = scene.entryCount();
    // Three spare zeros follow the entries, so reading four floats from any entry, even the last,
    // stays inside the array.
    std::vector<std::vector<float>> corners(BOX_COMPONENTS, std::vector<float>(n + 3, 0.0f));
    for (uint32_t i = 0; i < n; ++i) {
        glm::vec3 lo, hi;
        scene.computeEntryBounds(i, lo, hi);
        for (uint32_t a = 0; a < 3; ++a) {
            corners[BOX_MIN_X + a][i] = lo[a];
            corners[BOX_MAX_X + a][i] = hi[a];
        }
    }
    return corners;
}

// One two-way split of the full scene; the corner arrays are restored from
// a copy every iteration (a few hundred bytes, included in the time).
void BM_PartitionBoxes256(benchmark::State& state)
{
    Scene scene;
    buildFullScene(scene);
    const std::vector<std::vector<float>> original = entryCorners(scene);
    std::vector<std::vector<float>> corners = original;
    const uint32_t n = scene.entryCount();
    std::vector<uint32_t> permute(n);
    uint32_t ends[2];
    std::vector<uint8_t> work(partitionWorkSize(n) + 64);
    void* workMem = work.data();
    // These pointers are taken once and stay valid, because the restore in the loop copies into
    // the existing storage and never resizes the arrays.
    float* const mins[3] = {corners[BOX_MIN_X].data(), corners[BOX_MIN_Y].data(), corners[BOX_MIN_Z].data()};
    float* const maxs[3] = {corners[BOX_MAX_X].data(), corners[BOX_MAX_Y].data(), corners[BOX_MAX_Z].data()};
    for (auto _ : state) {
        // For 256 entries this rewrites six arrays of 259 floats. Without it, later iterations
        // would start from whatever the previous call left in the arrays.
        for (uint32_t c = 0; c < BOX_COMPONENTS; ++c)
            std::copy(original[c].begin(), original[c].end(), corners[c].begin());
        benchmark::DoNotOptimize(partitionBoxes(2, mins, maxs, n, permute.data(), ends, workMem));
    }
    state.counters["cluster0"] = ends[0];
}
BENCHMARK(BM_PartitionBoxes256)->Unit(benchmark::kMicrosecond);

// --- plain binary median split, for comparison ---

struct MedianSplitBuilder {
    // Both members are references: the corner arrays and the node list belong to the caller and
    // must outlive the builder.
    const std::vector<std::vector<float>>& corners;
    std::vector<GPUNode>& nodes;

    // Returns minimum plus maximum, which is twice the centre: a box from 2 to 4 gives 6. Halving
    // is unnecessary because the values are only compared with each other.
    float centre(uint32_t entry, uint32_t axis) const
    {
        return corners[BOX_MIN_X + axis][entry] + corners[BOX_MAX_X + axis][entry];
    }

    // Box of a range of entries: per axis the smallest minimum, largest maximum.
    void unionOf(const uint32_t* first, const uint32_t* last, float box[BOX_COMPONENTS]) const
    {
        // Starting from the empty slot's bounds makes an empty range come out as an empty slot's
        // box. It relies on no corner lying above EMPTY_SLOT_MIN or below EMPTY_SLOT_MAX.
        for (uint32_t a = 0; a < 3; ++a) {
            box[BOX_MIN_X + a] = EMPTY_SLOT_MIN;
            box[BOX_MAX_X + a] = EMPTY_SLOT_MAX;
        }
        for (const uint32_t* e = first; e != last; ++e) {
            for (uint32_t a = 0; a < 3; ++a) {
                box[BOX_MIN_X + a] = std::min(box[BOX_MIN_X + a], corners[BOX_MIN_X + a][*e]);
                box[BOX_MAX_X + a] = std::max(box[BOX_MAX_X + a], corners[BOX_MAX_X + a][*e]);
            }
        }
    }

    static void setSlot(GPUNode& node, uint32_t slot, uint32_t reference, const float box[BOX_COMPONENTS])
    {
        // A node stores each box component as an array over its four slots, so one box is
        // scattered over six arrays at the same slot position.
        float* lanes[BOX_COMPONENTS] = {node.childMinX, node.childMinY, node.childMinZ,
                                        node.childMaxX, node.childMaxY, node.childMaxZ};
        node.childOffsets[slot] = reference;
        for (uint32_t c = 0; c < BOX_COMPONENTS; ++c)
            lanes[c][slot] = box[c];
    }

    // Two slots per node, leaves of one or two entries, split at the median
    // centre along the longest axis of the centres' extent.
    uint32_t build(uint32_t* first, uint32_t* last)
    {
        // The node is appended before its children, so the root is node 0 and a child's index is
        // never 0, the value the walk skips as an empty slot. Keep the index rather than a
        // reference, since the recursion appends to the vector and may move it.
        const uint32_t index = static_cast<uint32_t>(nodes.size());
        nodes.push_back(GPUNode{});
        float empty[BOX_COMPONENTS] = {EMPTY_SLOT_MIN, EMPTY_SLOT_MIN, EMPTY_SLOT_MIN,
                                       EMPTY_SLOT_MAX, EMPTY_SLOT_MAX, EMPTY_SLOT_MAX};
        // Slots 2 and 3 are never filled in this binary tree, and a leaf with one entry leaves
        // slot 1 unused too, so all four start out empty.
        for (uint32_t s = 0; s < 4; ++s)
            setSlot(nodes[index], s, SLOT_EMPTY, empty);
        const uint32_t count = static_cast<uint32_t>(last - first);
        if (count <= 2) {
            for (uint32_t s = 0; s < count; ++s) {
                float box[BOX_COMPONENTS];
                unionOf(first + s, first + s + 1, box);
                // The entry bit tells a leaf reference from a node index, and keeps entry 0 from
                // reading as an empty slot.
                setSlot(nodes[index], s, first[s] | SLOT_ENTRY_BIT, box);
            }
            return index;
        }
        float lo[3] = {EMPTY_SLOT_MIN, EMPTY_SLOT_MIN, EMPTY_SLOT_MIN};
        float hi[3] = {EMPTY_SLOT_MAX, EMPTY_SLOT_MAX, EMPTY_SLOT_MAX};
        for (const uint32_t* e = first; e != last; ++e) {
            for (uint32_t a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], centre(*e, a));
                hi[a] = std::max(hi[a], centre(*e, a));
            }
        }
        uint32_t axis = 0;
        // The strict comparison lets the earlier axis win a tie, so entries whose centres all
        // coincide are split along x.
        for (uint32_t a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > hi[axis] - lo[axis])
                axis = a;
        // Splitting by count leaves both halves non-empty, since at least three entries get here:
        // 3 become 1 and 2. The recursion therefore ends even when all centres are equal.
        uint32_t* middle = first + count / 2;
        // Only the division around the middle matters, so a partial ordering is enough and a full
        // sort would be wasted work. It reorders the caller's entry list in place.
        std::nth_element(first, middle, last,
                         [this, axis](uint32_t l, uint32_t r) { return centre(l, axis) < centre(r, axis); });
        uint32_t* halves[3] = {first, middle, last};
        for (uint32_t s = 0; s < 2; ++s) {
            float box[BOX_COMPONENTS];
            unionOf(halves[s], halves[s + 1], box);
            const uint32_t child = build(halves[s], halves[s + 1]);
            // The slot is written after the child is built, and nodes[index] is looked up afresh,
            // because build may have reallocated the vector.
            setSlot(nodes[index], s, child, box);
        }
        return index;
    }
};

std::vector<GPUNode> buildMedianSplit(const Scene& scene)
{
    const std::vector<std::vector<float>> corners = entryCorners(scene);
    std::vector<uint32_t> entries(scene.entryCount());
    std::iota(entries.begin(), entries.end(), 0u);
    std::vector<GPUNode> nodes;
    // Leaves hold at least one entry, so n entries need at most 2n - 1 nodes and the vector does
    // not grow while building. 256 entries halve evenly down to 128 leaves, 255 nodes in all.
    nodes.reserve(2 * entries.size());
    MedianSplitBuilder{corners, nodes}.build(entries.data(), entries.data() + entries.size());
    return nodes;
}

// Each iteration times the whole of buildMedianSplit, including collecting the entry boxes and
// allocating its vectors, not just the splitting.
void BM_BinaryMedianSplit256(benchmark::State& state)
{
    Scene scene;
    buildFullScene(scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildMedianSplit(scene));
    state.counters["nodes"] = static_cast<double>(buildMedianSplit(scene).size());
}
BENCHMARK(BM_BinaryMedianSplit256)->Unit(benchmark::kMicrosecond);

// --- what a ray gathers: the scene shader's walk, on the CPU ---

struct GatherStats {
    // Totals over all rays of one pass; the caller divides them by the ray count.
    double entries = 0, nodes = 0, droppedEntries = 0, droppedNodes = 0;
};

// Stack of 8 nodes, at most 8 entries, lanes pushed 0 to 3 so lane 3 is
// visited first; what does not fit is dropped.
void gather(const std::vector<GPUNode>& bvh, glm::vec3 origin, glm::vec3 direction, GatherStats& stats)
{
    const glm::vec3 invDir = 1.0f / direction;
    uint32_t stack[8];
    uint32_t stackSize = 0;
    uint32_t entries = 0;
    // The root goes on the stack without a box test, so even a ray that misses everything counts
    // one node.
    stack[stackSize++] = 0;
    while (stackSize > 0) {
        const GPUNode& node = bvh[stack[--stackSize]];
        stats.nodes += 1;
        const float* mins[3] = {node.childMinX, node.childMinY, node.childMinZ};
        const float* maxs[3] = {node.childMaxX, node.childMaxY, node.childMaxZ};
        for (uint32_t lane = 0; lane < 4; ++lane) {
            const uint32_t childOffset = node.childOffsets[lane];
            if (childOffset == 0)
                continue;
            float tMin = 0.0f, tMax = 0.0f;
            for (uint32_t a = 0; a < 3; ++a) {
                // Distances to the two planes of this axis. From z = 39 looking along -z, a box
                // from -1 to 1 gives 40 and 38; the min and max below put them in order whatever
                // the ray's sign.
                const float tEnter = (mins[a][lane] - origin[a]) * invDir[a];
                const float tExit = (maxs[a][lane] - origin[a]) * invDir[a];
                if (a == 0) {
                    // Clamping the entry distance to 0 rejects boxes wholly behind the origin,
                    // whose exit is negative, and keeps a box the origin lies in.
                    tMin = std::max(std::min(tEnter, tExit), 0.0f);
                    tMax = std::max(tEnter, tExit);
                } else {
                    tMin = std::max(tMin, std::min(tEnter, tExit));
                    tMax = std::min(tMax, std::max(tEnter, tExit));
                }
            }
            // Written as a negated comparison so that a NaN in either distance also counts as a
            // miss.
            if (!(tMax >= tMin))
                continue;
            if (childOffset & SLOT_ENTRY_BIT) {
                // A full entry list does not stop the walk: later hits count as dropped, and their
                // nodes still count as visited.
                if (entries < 8)
                    ++entries;
                else
                    stats.droppedEntries += 1;
            } else if (stackSize < 8) {
                // A node takes one place and can push four. If every child is hit, the stack holds
                // 4 after the root and 7 after the next node; the third leaves room for two
                // children and drops two. A dropped node loses its whole subtree, whose entries
                // are not counted as dropped.
                stack[stackSize++] = childOffset;
            } else {
                stats.droppedNodes += 1;
            }
        }
    }
    stats.entries += entries;
}

// Camera rays through random pixels of a 1024 x 768 window, from the game's
// fixed camera at (0, 0, 39) looking down -z.
std::vector<glm::vec3> cameraRays(uint32_t count)
{
    // About 2.414, which puts the image plane some 1854 pixels away. At z = 0, 39 units from the
    // camera, the rays cover roughly 10.8 units to each side and 8.1 up and down.
    const float invFov = static_cast<float>(1.0 / std::tan(3.14159265358979323846 / 8.0));
    std::mt19937 rng(4096);
    std::uniform_real_distribution<float> px(0.0f, 1024.0f), py(0.0f, 768.0f);
    std::vector<glm::vec3> rays;
    for (uint32_t i = 0; i < count; ++i)
        rays.push_back(glm::normalize(glm::vec3(px(rng) - 512.0f, py(rng) - 384.0f, -768.0f * invFov)));
    return rays;
}

// The clustered binary tree before widening, written as two-slot nodes.
std::vector<GPUNode> binaryClusteredTree(const Scene& scene)
{
    const BVHNode<2> root = buildTree(scene.entryBoxes());
    std::vector<IntGPUNode> flat;
    flattenTree(widenTree(root), flat);
    std::vector<GPUNode> nodes;
    emitGpuNodes(flat, 0, nodes);
    return nodes;
}

// The tree and the rays are made before timing, and the rays' fixed seed gives all three trees the
// same 4096. One iteration walks every ray once.
void BM_RayGather(benchmark::State& state, int treeKind)
{
    Scene scene;
    buildFullScene(scene);
    const std::vector<GPUNode> bvh = treeKind == 0   ? scene.buildGpuNodes()
                                     : treeKind == 1 ? binaryClusteredTree(scene)
                                                     : buildMedianSplit(scene);
    const std::vector<glm::vec3> rays = cameraRays(4096);
    const glm::vec3 camera(0.0f, 0.0f, 39.0f);
    GatherStats stats;
    for (auto _ : state) {
        // Cleared for each pass, so the counters describe a single pass of the rays however many
        // iterations the benchmark runs.
        stats = GatherStats{};
        for (const glm::vec3& ray : rays)
            gather(bvh, camera, ray, stats);
        benchmark::DoNotOptimize(stats);
    }
    const double rayCount = static_cast<double>(rays.size());
    state.counters["treeNodes"] = static_cast<double>(bvh.size());
    state.counters["entriesPerRay"] = stats.entries / rayCount;
    state.counters["nodesPerRay"] = stats.nodes / rayCount;
    state.counters["droppedEntriesPerRay"] = stats.droppedEntries / rayCount;
    state.counters["droppedNodesPerRay"] = stats.droppedNodes / rayCount;
}
BENCHMARK_CAPTURE(BM_RayGather, FourWide, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RayGather, BinaryClustered, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RayGather, BinaryMedianSplit, 2)->Unit(benchmark::kMicrosecond);

} // namespace
