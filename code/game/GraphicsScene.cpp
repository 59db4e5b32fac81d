// The renderer's scene side: one entry per visible object (inverse world
// transform + type value), the object-to-mesh table and the entry boxes.
// Nothing here needs a GL context.
#include <cassert>
#include <cmath>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "Graphics.h"
#include "Random.h"

namespace {

constexpr uint32_t MESH_TYPE_OF_OBJECT_TYPE[OBJECT_TYPE_COUNT] = {0, 1, 2, 3, 4, 7, 5, 6, 8, 9};

// Snowflakes float a little towards the camera.
constexpr double SNOWFLAKE_LIFT = 0.3;

struct BoxOffsets {
    glm::vec3 min;
    glm::vec3 max;
};

// World box offsets from the object's position, by mesh type.
const BoxOffsets MESH_BOX_OFFSETS[] = {
    {{-0.25f, 0.0f, -0.25f}, {0.25f, 1.5f, 0.25f}},      // player
    {{-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}},         // helper
    {{-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}},   // snowflake
    {{-0.26f, -0.26f, -0.26f}, {0.26f, 0.26f, 0.26f}},   // snowball
    {{-2.0f, -9.4f, -9.0f}, {2.0f, -1.4f, -5.0f}},       // snowman
    {{-7.0f, -6.1f, -0.1f}, {7.0f, 9.536743e-8f, 0.1f}}, // static platforms: top a hair above zero
    {{-10.0f, -8.0f, -0.1f}, {10.0f, 8.0f, 0.1f}},       // scene bounds
    {{-0.9f, -0.9f, -0.9f}, {0.9f, 0.9f, 0.9f}},         // fireball
    {{-100.0f, -1.5f, -100.0f}, {100.0f, 1.5f, 100.0f}}, // ground
    {{-2.0f, -2.0f, -2.0f}, {2.0f, 5.0f, 2.0f}},         // tree
};
constexpr uint32_t MESH_TYPE_COUNT = sizeof(MESH_BOX_OFFSETS) / sizeof(MESH_BOX_OFFSETS[0]);

} // namespace

void Graphics::fillMeshTypeTable()
{
    for (uint32_t i = 0; i < OBJECT_TYPE_COUNT; ++i)
        meshTypeOfObjectType[i] = MESH_TYPE_OF_OBJECT_TYPE[i];
}

bool Graphics::addObject(ObjectId id, ObjectType objectType, const glm::mat4& transform)
{
    if (sceneObjects.size() >= MAX_SCENE_ENTRIES)
        return false;
    sceneObjects.add(id, SceneEntry{glm::mat4(0.0f)});
    SceneEntry& entry = sceneObjects.components.back();
    const uint32_t meshType = meshTypeOfObjectType[static_cast<uint32_t>(objectType)];
    const int r = randomDraw();
    entry.inverseTransform = glm::inverse(transform);
    // Every object gets its own pseudo-random sub-type in [0, 32767/32768].
    entry.setTypeValue(static_cast<float>(r) * (1.0f / 32768.0f) + static_cast<float>(meshType));
    return true;
}

bool Graphics::updateTransforms(const std::vector<ObjectId>& objectIds, const std::vector<glm::mat4>& transforms)
{
    assert(objectIds.size() == transforms.size());
    for (size_t i = 0; i < objectIds.size(); ++i) {
        SceneEntry* entry = sceneObjects.get(objectIds[i]);
        if (!entry)
            continue;
        const float typeValue = entry->typeValue();
        glm::mat4 t = transforms[i];
        if (std::trunc(typeValue) == static_cast<float>(MeshType::SNOWFLAKE))
            t[3][2] = static_cast<float>(static_cast<double>(t[3][2]) + SNOWFLAKE_LIFT);
        entry->inverseTransform = glm::inverse(t);
        entry->setTypeValue(typeValue);
    }
    gpuNodes = buildGpuNodes();
    return true;
}

void Graphics::setSubType(ObjectId id, float subType)
{
    SceneEntry* entry = sceneObjects.get(id);
    if (!entry)
        return;
    assert(subType >= 0.0f && subType < 1.0f);
    entry->setTypeValue(std::floor(entry->typeValue()) + subType);
}

void Graphics::removeObjects(const std::vector<ObjectId>& ids) { sceneObjects.removeAll(ids); }

void Graphics::computeEntryBounds(uint32_t entryIndex, glm::vec3& minOut, glm::vec3& maxOut) const
{
    const SceneEntry& entry = sceneObjects.components[entryIndex];
    glm::mat4 inverse = entry.inverseTransform;
    inverse[3][3] = 1.0f;
    const glm::vec3 position(glm::inverse(inverse)[3]);

    // Negative, NaN and unknown types get a zero box at the position.
    const float meshType = std::trunc(entry.typeValue());
    BoxOffsets offsets{glm::vec3(0.0f), glm::vec3(0.0f)};
    if (meshType >= 0.0f && meshType < static_cast<float>(MESH_TYPE_COUNT))
        offsets = MESH_BOX_OFFSETS[static_cast<uint32_t>(meshType)];
    minOut = position + offsets.min;
    maxOut = position + offsets.max;
}
