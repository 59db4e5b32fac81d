#pragma once
// What the renderer draws, without the GL: one entry per visible object
// (inverse world transform + type value), the ObjectType -> MeshType table,
// the entries' boxes, the BVH nodes over them, and the fixed camera.
// Gameplay fills it; the renderer uploads it.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "Camera.h"
#include "ComponentStore.h"
#include "EntryBox.h"
#include "GpuRecords.h"
#include "ObjectKinds.h"

class Scene {
public:
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Writes the ten ObjectType -> MeshType values (the constructor does).
    void fillMeshTypeTable();
    // A new entry of `objectType` at `transform`, with `subType` in [0, 1)
    // (its look: which tree, which flake pattern...).  False when full.
    bool addObject(ObjectId id, ObjectType objectType, const glm::mat4& transform, float subType);
    bool isFull() const { return entryCount() >= MAX_SCENE_ENTRIES; }
    // New world transforms for the listed objects (unknown ids are skipped),
    // then the BVH is rebuilt.
    bool updateTransforms(const std::vector<ObjectId>& objectIds, const std::vector<glm::mat4>& transforms);
    void setSubType(ObjectId id, float subType);
    void removeObjects(const std::vector<ObjectId>& ids);
    void computeEntryBounds(uint32_t entryIndex, glm::vec3& minOut, glm::vec3& maxOut) const;
    // Every entry's box, in entry order.
    std::vector<EntryBox> entryBoxes() const;
    // Boxes that hold all of entry i's surface, given its box: the box
    // itself, but for the frame and the platforms, thin bars spread over
    // the playfield, whose box is mostly empty: a box per bar.
    std::vector<EntryBox> surfaceBoxes(uint32_t entryIndex, const EntryBox& entryBox) const;
    // The BVH over the current entries, built from scratch.
    std::vector<GPUNode> buildGpuNodes() const;

    const SceneEntry* entries() const { return sceneObjects.components.data(); }
    uint32_t entryCount() const { return static_cast<uint32_t>(sceneObjects.size()); }

    ComponentStore<SceneEntry> sceneObjects;
    uint32_t meshTypeOfObjectType[OBJECT_TYPE_COUNT] = {};
    std::vector<GPUNode> gpuNodes;
    Camera camera = fixedCamera();
};
