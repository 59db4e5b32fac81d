// The whole rebuild: entries -> binary tree -> four-wide GPU nodes.  Only
// the returned node array survives.
#include <cassert>

#include "Bvh.h"
#include "ObjectKinds.h"

std::vector<GPUNode> buildGpuNodes(const std::vector<EntryBox>& boxes)
{
    const uint32_t entryCount = static_cast<uint32_t>(boxes.size());
    std::vector<IntGPUNode> intGPUNodes;
    {
        const BVHNode<2> root = buildTree(boxes);
        intGPUNodes.reserve(entryCount * 2);
        const BVHNode<4> wide = widenTree(root);
        flattenTree(wide, intGPUNodes);
    }
    // An empty scene still gets its root, four empty slots, for the shader.
    if (entryCount > 0)
        assert(intGPUNodes.size() < entryCount * 2);

    collapseNode(intGPUNodes, 0);
    std::vector<GPUNode> gpuNodes;
    gpuNodes.reserve(intGPUNodes.size());
    emitGpuNodes(intGPUNodes, 0, gpuNodes);
    // Every node has at least two children, so there are fewer nodes than
    // entries: the scene shader keeps node and entry indices in a byte each.
    assert(gpuNodes.size() <= MAX_SCENE_ENTRIES);
    return gpuNodes;
}
