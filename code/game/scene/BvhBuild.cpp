// The binary tree: top-down, two clusters per internal node, leaves of one
// or two entries.  All scratch comes from one 64-byte-aligned block per build.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include <glm/vec3.hpp>

#include "BoxPartition.h"
#include "Bvh.h"
#include "InvariantCheck.h"

namespace {

// Works for powers of two only, since the mask clears the low bits: alignUp(70, 64) is 133 with
// its low six bits cleared, 128. An aligned value stays as it is.
uintptr_t alignUp(uintptr_t x, uintptr_t alignment) { return (x + alignment - 1) & ~(alignment - 1); }

// Corner array order inside the work block.
constexpr BoxAxis WORK_ARRAY_ORDER[BOX_COMPONENTS] = {BOX_MIN_X, BOX_MAX_X, BOX_MIN_Y,
                                                     BOX_MAX_Y, BOX_MIN_Z, BOX_MAX_Z};

// Starts from an inverted box, so the first used slot replaces every bound. A node with no used
// slots yields the inverted box itself, the same values that mark an empty slot.
template <uint32_t K>
void unionOfSlots(const BVHNode<K>& node, float out[BOX_COMPONENTS])
{
    for (uint32_t a = 0; a < 3; ++a) {
        out[BOX_MIN_X + a] = EMPTY_SLOT_MIN;
        out[BOX_MAX_X + a] = EMPTY_SLOT_MAX;
    }
    for (uint32_t s = 0; s < node.count; ++s) {
        for (uint32_t a = 0; a < 3; ++a) {
            out[BOX_MIN_X + a] = std::min(out[BOX_MIN_X + a], node.box[BOX_MIN_X + a][s]);
            out[BOX_MAX_X + a] = std::max(out[BOX_MAX_X + a], node.box[BOX_MAX_X + a][s]);
        }
    }
}

// The caller keeps count at 2 or less, the size of the slot arrays. Pointer i and corner column i
// must describe the same box, which is why the two are always reordered together.
void makeLeaf(BVHNode<2>& node, const uint32_t** entryPointers, float* const corners[BOX_COMPONENTS], uint32_t count)
{
    node.isLeaf = true;
    node.count = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        node.entries[i] = *entryPointers[i];
        for (uint32_t c = 0; c < BOX_COMPONENTS; ++c)
            node.box[c][i] = corners[c][i];
    }
}

// Brings the entry pointers into the order the partition gave the corners:
// position j receives the pointer from position permute[j].
void permutePointers(const uint32_t** entryPointers, const uint32_t* permute, uint32_t count, uint8_t* marks)
{
    std::memset(marks, 0, count);
    // Each cycle of the permutation is walked once, with its first pointer held aside until the
    // cycle closes. With permute = {2, 0, 1}, position 0 takes pointer 2, position 2 takes pointer
    // 1, and position 1 takes the saved pointer 0.
    for (uint32_t i = 0; i < count; ++i) {
        if (marks[i])
            continue;
        const uint32_t* first = entryPointers[i];
        uint32_t j = i;
        for (;;) {
            marks[j] = 1;
            const uint32_t source = permute[j];
            if (source == i) {
                entryPointers[j] = first;
                break;
            }
            entryPointers[j] = entryPointers[source];
            j = source;
        }
    }
}

} // namespace

void buildSubtree(BVHNode<2>& node, const uint32_t** entryPointers, float* const corners[BOX_COMPONENTS],
                  uint32_t count, uint8_t* scratch)
{
    if (count <= 2) {
        makeLeaf(node, entryPointers, corners, count);
        return;
    }

    // Every level reuses the same scratch from its start. That works because permute and the
    // region are finished with before the recursion below, while the cluster ends live on the
    // stack.
    uint32_t* permute = reinterpret_cast<uint32_t*>(alignUp(reinterpret_cast<uintptr_t>(scratch), 64));
    uint8_t* region = reinterpret_cast<uint8_t*>(permute + count) + 64;
    float* const minCorner[3] = {corners[BOX_MIN_X], corners[BOX_MIN_Y], corners[BOX_MIN_Z]};
    float* const maxCorner[3] = {corners[BOX_MAX_X], corners[BOX_MAX_Y], corners[BOX_MAX_Z]};
    uint32_t ends[2];
    partitionBoxes(2, minCorner, maxCorner, count, permute, ends, region);
    // The partition is done with its work memory; the region now holds marks.
    permutePointers(entryPointers, permute, count, region);

    // The first term is 0 if cluster 0 is empty, the second if cluster 1 is.
    const uint32_t nonEmpty = (ends[0] != 0) + (ends[0] != ends[1]);
    if (nonEmpty < 2) {
        // Clustering could not separate the boxes: split in the middle.
        const uint32_t half = std::max(2u, (count + 1) / 2);
        // count is at least 3 here, so both halves get a box and the recursion always shrinks.
        // Five boxes give half = 3 and ends {3, 5}; three boxes give ends {2, 3}.
        ends[0] = std::min(count, half);
        ends[1] = std::min(count, 2 * half);
    }

    node.isLeaf = false;
    node.count = 2;
    node.children = std::make_unique<BVHNode<2>[]>(2);
    uint32_t start = 0;
    for (uint32_t c = 0; c < 2; ++c) {
        const uint32_t end = ends[c];
        if (end > start) {
            float* subCorners[BOX_COMPONENTS];
            for (uint32_t k = 0; k < BOX_COMPONENTS; ++k)
                subCorners[k] = corners[k] + start;
            BVHNode<2>& child = node.children[c];
            // The child sees only its own range of pointers and corners, so its reordering cannot
            // disturb its sibling. Its box is taken from its slots afterwards, as they are filled
            // only by this call.
            buildSubtree(child, entryPointers + start, subCorners, end - start, scratch);
            float box[BOX_COMPONENTS];
            unionOfSlots(child, box);
            for (uint32_t k = 0; k < BOX_COMPONENTS; ++k)
                node.box[k][c] = box[k];
        }
        start = end;
    }
}

BVHNode<2> buildTree(const std::vector<EntryBox>& boxes)
{
    BVHNode<2> root;
    const uint32_t n = static_cast<uint32_t>(boxes.size());
    // The empty root is an internal node with no used slots, which the later steps turn into one
    // node of four empty slots.
    if (n == 0)
        return root;

    const uint32_t w = partitionWorkSize(n);
    // The term 32 * n holds one 8-byte pointer and six 4-byte corner floats per box; 4 * n is the
    // permutation.
    const size_t workMemSize = (4 * n + w) + ((4 * n + w) >> 3) + 32 * n + 32;
    // aligned_alloc wants a size that is a multiple of the alignment.
    const size_t allocationSize = alignUp(workMemSize + 64, 64);
    uint8_t* block = static_cast<uint8_t*>(std::aligned_alloc(64, allocationSize));
    INVARIANT_CHECK(block != nullptr);

    uintptr_t cursor = alignUp(reinterpret_cast<uintptr_t>(block), 8);
    const uint32_t** entryPointers = reinterpret_cast<const uint32_t**>(cursor);
    cursor += sizeof(const uint32_t*) * n;
    float* corners[BOX_COMPONENTS];
    for (BoxAxis component : WORK_ARRAY_ORDER) {
        cursor = alignUp(cursor, 4);
        corners[component] = reinterpret_cast<float*>(cursor);
        cursor += sizeof(float) * n;
    }
    uint8_t* scratch = reinterpret_cast<uint8_t*>(cursor);

    // The pointers lead into this list, so it must neither grow nor go away before buildSubtree
    // returns. Leaves copy the index values, so the finished tree needs neither the list nor the
    // block.
    std::vector<uint32_t> indexList(n);
    std::iota(indexList.begin(), indexList.end(), 0u);
    for (uint32_t i = 0; i < n; ++i) {
        entryPointers[i] = &indexList[i];
        const glm::vec3 lo = boxes[i].min;
        const glm::vec3 hi = boxes[i].max;
        for (uint32_t a = 0; a < 3; ++a) {
            // Written so that a NaN fails too.
            if (!(lo[a] <= hi[a]))
                invariantFailed("Object has invalid bounds");
            corners[BOX_MIN_X + a][i] = lo[a];
            corners[BOX_MAX_X + a][i] = hi[a];
        }
    }

    buildSubtree(root, entryPointers, corners, n, scratch);

    const size_t workMemUsed = static_cast<size_t>(scratch - block);
    INVARIANT_CHECK(workMemUsed <= workMemSize);
    std::free(block);
    return root;
}
