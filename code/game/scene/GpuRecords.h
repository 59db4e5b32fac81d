#pragma once
// The scene's records for the GPU: the entries, laid out byte for byte as
// the scene shader reads them from its storage buffer, and the BVH's nodes,
// four-wide as a GPU would walk them (the CPU walks them for cells of rays:
// RayCells.h).
#include <cstddef>
#include <cstdint>

#include <glm/mat4x4.hpp>

// One visible object: the inverse of its world transform (world to object
// space), column-major, with the type value (mesh type + sub-type) in place
// of column 3, row 3.
struct SceneEntry {
    glm::mat4 inverseTransform;

    float typeValue() const { return inverseTransform[3][3]; }
    void setTypeValue(float value) { inverseTransform[3][3] = value; }
};
static_assert(sizeof(SceneEntry) == 64, "scene entry record is 64 bytes");
static_assert(offsetof(SceneEntry, inverseTransform) == 0, "matrix starts the record");

// Slot references: 0 empty, bit 31 set an entry index, else a node index.
constexpr uint32_t SLOT_EMPTY = 0;
constexpr uint32_t SLOT_ENTRY_BIT = 0x80000000u;

// A four-slot BVH node; child boxes as structure of arrays, lane i = slot i.
struct GPUNode {
    uint32_t childOffsets[4];
    float childMinX[4];
    float childMinY[4];
    float childMinZ[4];
    float childMaxX[4];
    float childMaxY[4];
    float childMaxZ[4];
};
static_assert(sizeof(GPUNode) == 112, "BVH node record is 112 bytes");
static_assert(offsetof(GPUNode, childOffsets) == 0, "node layout");
static_assert(offsetof(GPUNode, childMinX) == 16, "node layout");
static_assert(offsetof(GPUNode, childMinY) == 32, "node layout");
static_assert(offsetof(GPUNode, childMinZ) == 48, "node layout");
static_assert(offsetof(GPUNode, childMaxX) == 64, "node layout");
static_assert(offsetof(GPUNode, childMaxY) == 80, "node layout");
static_assert(offsetof(GPUNode, childMaxZ) == 96, "node layout");

// Box lanes of an empty slot.
constexpr float EMPTY_SLOT_MIN = 3.4028235e38f;
constexpr float EMPTY_SLOT_MAX = -3.4028235e38f;
