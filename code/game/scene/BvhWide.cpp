// From the binary tree to the shader's four-wide nodes: widen, flatten,
// collapse children into their parents where the slots fit, emit.
#include "Bvh.h"

namespace {

// Widens in place, so children are written where they live.
void widenInto(const BVHNode<2>& node, BVHNode<4>& wide)
{
    wide.count = node.count;
    wide.isLeaf = node.isLeaf;
    if (node.isLeaf) {
        for (uint32_t s = 0; s < node.count; ++s)
            wide.entries[s] = node.entries[s];
    } else {
        // Four children are allocated, but only the first node.count are filled; the others stay
        // zeroed and are not visited, because count is carried over unchanged.
        wide.children = std::make_unique<BVHNode<4>[]>(4);
        for (uint32_t s = 0; s < node.count; ++s)
            widenInto(node.children[s], wide.children[s]);
    }
    for (uint32_t c = 0; c < BOX_COMPONENTS; ++c)
        for (uint32_t s = 0; s < node.count; ++s)
            wide.box[c][s] = node.box[c][s];
}

} // namespace

BVHNode<4> widenTree(const BVHNode<2>& node)
{
    BVHNode<4> wide;
    widenInto(node, wide);
    return wide;
}

// The node takes its place in the array before its children do, which gives the pre-order. A root
// with two leaf children gets index 0, and its slots hold references 2 and 4 to nodes 1 and 2.
// Slots past node.count keep reference 0 and the inverted box.
uint64_t flattenTree(const BVHNode<4>& node, std::vector<IntGPUNode>& intGPUNodes)
{
    const uint32_t index = static_cast<uint32_t>(intGPUNodes.size());
    intGPUNodes.push_back(IntGPUNode{});
    IntGPUNode* flat = &intGPUNodes[index];
    for (uint32_t s = 0; s < 4; ++s) {
        const bool used = s < node.count;
        for (uint32_t a = 0; a < 3; ++a) {
            flat->box[BOX_MIN_X + a][s] = used ? node.box[BOX_MIN_X + a][s] : EMPTY_SLOT_MIN;
            flat->box[BOX_MAX_X + a][s] = used ? node.box[BOX_MAX_X + a][s] : EMPTY_SLOT_MAX;
        }
    }
    for (uint32_t s = 0; s < node.count; ++s) {
        const uint64_t reference =
            node.isLeaf ? entryReference(node.entries[s]) : flattenTree(node.children[s], intGPUNodes);
        // The recursion may have grown the array.
        flat = &intGPUNodes[index];
        flat->children[s] = reference;
    }
    return nodeReference(index);
}

// Children are collapsed first, so a parent sees their final slot counts. Used slots always form a
// prefix, so the first zero reference ends the scan.
uint32_t collapseNode(std::vector<IntGPUNode>& intGPUNodes, uint32_t index)
{
    uint32_t childSlots[4] = {};
    uint32_t used = 0;
    uint32_t entrySlots = 0;
    for (; used < 4; ++used) {
        const uint64_t reference = intGPUNodes[index].children[used];
        if (reference == 0)
            break;
        if (isEntryReference(reference))
            ++entrySlots;
        else
            childSlots[used] = collapseNode(intGPUNodes, referencedIndex(reference));
    }
    // Only entries, or nothing at all: there is no child to take over.
    if (entrySlots == used)
        return used;

    // The array does not grow during collapsing, so references into it stay valid.
    IntGPUNode& node = intGPUNodes[index];
    uint32_t slots = used;
    for (uint32_t s = 0; s < used; ++s) {
        const uint32_t taken = childSlots[s];
        // Taking over a child frees its own slot, so slots + taken - 1 must not exceed 4. With two
        // children of two slots each, the first passes (2 <= 3) and makes three slots, the second
        // passes (2 <= 2) and makes four. A count of 0 marks an entry slot or an empty child.
        if (taken == 0 || taken > 5 - slots)
            continue;
        // The child's slot 0 replaces the reference to it; the rest go to
        // the end.  The child is left unreferenced and is not emitted.
        const IntGPUNode& child = intGPUNodes[referencedIndex(node.children[s])];
        for (uint32_t t = 0; t < taken; ++t) {
            // With s = 0 and two slots in use, a child's three slots land in 0, 2 and 3. Appended
            // slots lie past `used`, so this loop does not visit them again.
            const uint32_t target = t == 0 ? s : slots++;
            node.children[target] = child.children[t];
            for (uint32_t c = 0; c < BOX_COMPONENTS; ++c)
                node.box[c][target] = child.box[c][t];
        }
    }
    return slots;
}

uint32_t emitGpuNodes(const std::vector<IntGPUNode>& intGPUNodes, uint32_t index, std::vector<GPUNode>& out)
{
    const IntGPUNode& node = intGPUNodes[index];
    const uint32_t outIndex = static_cast<uint32_t>(out.size());
    out.push_back(GPUNode{});
    float* lanes[BOX_COMPONENTS] = {out[outIndex].childMinX, out[outIndex].childMinY, out[outIndex].childMinZ,
                                    out[outIndex].childMaxX, out[outIndex].childMaxY, out[outIndex].childMaxZ};
    // The lanes point into `out`, so they are filled before the recursion below can reallocate it.
    for (uint32_t c = 0; c < BOX_COMPONENTS; ++c)
        for (uint32_t s = 0; s < 4; ++s)
            lanes[c][s] = node.box[c][s];
    for (uint32_t s = 0; s < 4; ++s) {
        const uint64_t reference = node.children[s];
        uint32_t slot = SLOT_EMPTY;
        // Entry 3 has reference 7 and becomes 0x80000003. A node slot is never 0, because index 0
        // is the root and no slot refers to it.
        if (reference != 0 && isEntryReference(reference))
            slot = referencedIndex(reference) | SLOT_ENTRY_BIT;
        else if (reference != 0)
            slot = emitGpuNodes(intGPUNodes, referencedIndex(reference), out);
        out[outIndex].childOffsets[s] = slot;
    }
    return outIndex;
}
