#pragma once
// The renderer.  Its scene side (the entry list, the mesh-type table and the
// BVH nodes) needs no GL context; everything from init() on does.
#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ComponentStore.h"
#include "GpuRecords.h"
#include "ObjectKinds.h"

constexpr uint32_t BLOOM_LEVELS = 5;

class Graphics {
public:
    Graphics(float width, float height);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // --- scene entries and BVH (no GL) ---
    bool addObject(ObjectId id, ObjectType objectType, const glm::mat4& transform);
    bool updateTransforms(const std::vector<ObjectId>& objectIds, const std::vector<glm::mat4>& transforms);
    void setSubType(ObjectId id, float subType);
    void removeObjects(const std::vector<ObjectId>& ids);
    void computeEntryBounds(uint32_t entryIndex, glm::vec3& minOut, glm::vec3& maxOut) const;
    // The BVH over the current entries, built from scratch.
    std::vector<GPUNode> buildGpuNodes() const;

    const SceneEntry* entries() const { return sceneObjects.components.data(); }
    uint32_t entryCount() const { return static_cast<uint32_t>(sceneObjects.size()); }

    // --- GPU side ---
    bool init();
    bool createRenderTargets();
    void destroyRenderTargets();
    void render();
    void renderScene();

    ComponentStore<SceneEntry> sceneObjects;
    uint32_t meshTypeOfObjectType[OBJECT_TYPE_COUNT] = {};
    std::vector<GPUNode> gpuNodes;

    glm::vec2 resolution;
    glm::vec3 camPos{0.0f};
    glm::vec3 camTarget{0.0f};
    float camInvFov = 0.0f;
    glm::mat3 camView{0.0f};
    uint32_t frameCount = 0;

    uint32_t sceneProgram = 0, blurProgram = 0, downsampleProgram = 0, outputProgram = 0;
    uint32_t quadVertexArray = 0;
    uint32_t entryBuffer = 0, nodeBuffer = 0;
    uint32_t noiseTexture = 0;
    uint32_t sceneFramebuffer = 0, sceneTexture = 0;
    uint32_t brightFramebuffers[BLOOM_LEVELS] = {}, brightTextures[BLOOM_LEVELS] = {};
    uint32_t blurFramebuffers[BLOOM_LEVELS] = {}, blurTextures[BLOOM_LEVELS] = {};
};
