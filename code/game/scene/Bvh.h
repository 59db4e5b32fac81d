#pragma once
// The four-wide BVH over the scene entries, rebuilt from scratch on every
// update:
//   buildTree      binary tree, each internal node split by box clustering
//   widenTree      the same tree with four slots per node, two still empty
//   flattenTree    pre-order array of intermediate nodes
//   collapseNode   nodes take over their children's slots where they fit
//   emitGpuNodes   the reachable nodes as GPUNode records, pre-order
// buildGpuNodes runs the five in order.
#include <cstdint>
#include <memory>
#include <vector>

#include "EntryBox.h"
#include "GpuRecords.h"

// Box component order of a slot box: the GPUNode order.
enum BoxAxis : uint32_t { BOX_MIN_X, BOX_MIN_Y, BOX_MIN_Z, BOX_MAX_X, BOX_MAX_Y, BOX_MAX_Z, BOX_COMPONENTS };

// A tree node with K slots.  A leaf's slots hold entry indices (kept in the
// node itself, which saves an allocation per leaf), an internal node's slots
// hold its children, which it owns.  A fresh node is all zero.
template <uint32_t K>
struct BVHNode {
    float box[BOX_COMPONENTS][K] = {};
    bool isLeaf = false;
    uint8_t count = 0;
    std::unique_ptr<BVHNode[]> children;
    uint32_t entries[K] = {};
};

// One node of the flattened tree.  Slot references: 0 empty, odd
// 2 * entry + 1 an entry, else 2 * index of another IntGPUNode (the root is
// never referred to, so a node reference is never 0).
struct IntGPUNode {
    uint64_t children[4];
    float box[BOX_COMPONENTS][4];
};

inline bool isEntryReference(uint64_t reference) { return (reference & 1) != 0; }
inline uint64_t entryReference(uint32_t entry) { return uint64_t(entry) * 2 + 1; }
inline uint64_t nodeReference(uint32_t index) { return uint64_t(index) * 2; }
inline uint32_t referencedIndex(uint64_t reference) { return static_cast<uint32_t>(reference >> 1); }

// The whole rebuild: boxes -> binary tree -> four-wide GPU nodes, whose
// entry slots are indices into `boxes`.
std::vector<GPUNode> buildGpuNodes(const std::vector<EntryBox>& boxes);

// Binary tree over the boxes; its leaves hold indices into `boxes`.
BVHNode<2> buildTree(const std::vector<EntryBox>& boxes);

// Fills `node` from `count` boxes: count <= 2 makes a leaf, more splits in
// two by clustering.  `entryPointers` lead to the entry indices, `corners`
// are the boxes' corner arrays (in BoxAxis order) and are reordered with
// them; `scratch` is shared by every level of the recursion.
void buildSubtree(BVHNode<2>& node, const uint32_t** entryPointers, float* const corners[BOX_COMPONENTS],
                  uint32_t count, uint8_t* scratch);

BVHNode<4> widenTree(const BVHNode<2>& node);
// Appends the node and then its subtree in pre-order; returns its reference.
uint64_t flattenTree(const BVHNode<4>& node, std::vector<IntGPUNode>& intGPUNodes);
// Bottom-up; returns the node's number of used slots afterwards.
uint32_t collapseNode(std::vector<IntGPUNode>& intGPUNodes, uint32_t index);
// Writes the node and its reachable subtree in pre-order; returns its index.
uint32_t emitGpuNodes(const std::vector<IntGPUNode>& intGPUNodes, uint32_t index, std::vector<GPUNode>& out);
