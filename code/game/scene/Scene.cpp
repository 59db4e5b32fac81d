// The scene's entries: one per visible object (inverse world transform +
// type value), the object-to-mesh table and the entry boxes.
#include "Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

#include <glm/matrix.hpp>

#include "Bvh.h"
#include "MeshType.h"

namespace {

// Indexed by ObjectType.
constexpr MeshType MESH_TYPE_OF_OBJECT_TYPE[OBJECT_TYPE_COUNT] = {
    MeshType::PLAYER,  MeshType::HELPER,           MeshType::SNOWFLAKE,    MeshType::SNOWBALL, MeshType::SNOWMAN,
    MeshType::FIREBALL, MeshType::STATIC_PLATFORMS, MeshType::SCENE_BOUNDS, MeshType::GROUND,   MeshType::TREE,
};

// Snowflakes float a little towards the camera.
constexpr double SNOWFLAKE_LIFT = 0.3;

struct BoxOffsets {
    glm::vec3 min;
    glm::vec3 max;
};

// The BVH walk gathers an entry only where a ray crosses its box, so a box
// must hold the whole shape or the shape is cut flat at it.  Each box below
// is the reach of the scene shader's shape (shapes.glsl) plus this margin.
constexpr float BOX_MARGIN = 0.02f;

BoxOffsets box(glm::vec3 min, glm::vec3 max)
{
    return {min - glm::vec3(BOX_MARGIN), max + glm::vec3(BOX_MARGIN)};
}

// Snowflakes, snowballs and fireballs turn about z and the box ignores the
// turn: it holds the shape's reach `radius` in x and y at any angle.
BoxOffsets turningBox(float radius, float halfDepth)
{
    return box({-radius, -radius, -halfDepth}, {radius, radius, halfDepth});
}

// The snowball's lumps (fBlob) reach 1.5 + 0.15, at a fifth of the size.
constexpr float SNOWBALL_REACH = (1.5f + 0.15f) * 0.2f;
// A snowflake is drawn at a quarter of its pattern's size.  The pattern's
// farthest points are the ends of the radial bars, half-width at most 0.15
// and reaching 1.2 out (the plate's corners only reach 1 / cos 30 = 1.155);
// the bars and leaves are 0.3 thick either side of the plane.
constexpr float SNOWFLAKE_REACH = 0.25f * 1.2094f; // 0.25 x length(0.15, 1.2)
constexpr float SNOWFLAKE_HALF_DEPTH = 0.25f * 0.3f;
// The flames bulge the 0.45 ball by 0.06 x |turbulence|, and turbulence
// (1 minus three octave terms of at most 1 / 0.2, 1 / 0.4, 1 / 0.4) lies in
// [-9, 1]: at most 0.54.
constexpr float FIREBALL_REACH = 0.45f + 0.06f * 9.0f;
// The snowman's surface noise scales its space by 0.999 to 1: the figure
// grows by up to 0.1 % (0.01 at its ends), which the margin covers.
// Until it is finished only its part below -9.4 + 8 x sub-type shows, and
// its box ends there; from a little before the win on it holds the whole
// figure with its face.
constexpr float SNOWMAN_FOOT = -9.4f;
constexpr float SNOWMAN_GROWTH = 8.0f;
constexpr float SNOWMAN_WHOLE_FROM = 0.98f;
// A tree stands on the hills of its own space: the stump's foot sinks by up
// to sin(0.5 / 4) = 0.125, the top is at 5 where the hills are level.

// World box offsets from the object's position, by mesh type.
const BoxOffsets MESH_BOX_OFFSETS[MESH_TYPES] = {
    box({-0.25f, 0.0f, -0.25f}, {0.25f, 1.5f, 0.25f}),      // player: the capsule, never turned
    box({-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}),         // helper: the ball, never turned
    turningBox(SNOWFLAKE_REACH, SNOWFLAKE_HALF_DEPTH),      // snowflake
    turningBox(SNOWBALL_REACH, SNOWBALL_REACH),             // snowball
    box({-2.0f, -9.4f, -9.0f}, {2.0f, -1.4f, -5.0f}),       // snowman: the bottom ball's sides to the head's top
    box({-7.0f, -6.1f, -0.1f}, {7.0f, -1.9f, 0.1f}),        // static platforms: the lowest and highest planks
    box({-10.2f, -8.2f, -0.1f}, {10.2f, 8.2f, 0.1f}),       // scene bounds: the outer edges of the frame
    turningBox(FIREBALL_REACH, FIREBALL_REACH),             // fireball
    box({-100.0f, -1.0f, -100.0f}, {100.0f, 1.0f, 100.0f}), // ground: the hills, out to the far plane
    box({-2.0f, -1.125f, -2.0f}, {2.0f, 5.0f, 2.0f}),       // tree: the lowest cone's rim, stump to tip
};

// The bars of the frame and of the platforms (shapes.glsl), each as its
// centre about the entry's position and its half size; neither is turned.
struct Bar {
    glm::vec3 centre, half;
};
constexpr Bar FRAME_BARS[] = {
    {{-10.1f, 0.0f, 0.0f}, {0.1f, 8.0f, 0.1f}},
    {{10.1f, 0.0f, 0.0f}, {0.1f, 8.0f, 0.1f}},
    {{0.0f, 8.1f, 0.0f}, {10.2f, 0.1f, 0.1f}},
    {{0.0f, -8.1f, 0.0f}, {10.2f, 0.1f, 0.1f}},
};
// Mirrored about x = 0: planks at y = -6, -4, -2 around x = 5, narrowing.
constexpr Bar PLATFORM_BARS[] = {
    {{-5.0f, -6.0f, 0.0f}, {2.0f, 0.1f, 0.1f}}, {{5.0f, -6.0f, 0.0f}, {2.0f, 0.1f, 0.1f}},
    {{-5.0f, -4.0f, 0.0f}, {1.5f, 0.1f, 0.1f}}, {{5.0f, -4.0f, 0.0f}, {1.5f, 0.1f, 0.1f}},
    {{-5.0f, -2.0f, 0.0f}, {1.0f, 0.1f, 0.1f}}, {{5.0f, -2.0f, 0.0f}, {1.0f, 0.1f, 0.1f}},
};

} // namespace

Scene::Scene() { fillMeshTypeTable(); }

void Scene::fillMeshTypeTable()
{
    for (uint32_t i = 0; i < OBJECT_TYPE_COUNT; ++i)
        meshTypeOfObjectType[i] = static_cast<uint32_t>(MESH_TYPE_OF_OBJECT_TYPE[i]);
}

bool Scene::addObject(ObjectId id, ObjectType objectType, const glm::mat4& transform, float subType)
{
    if (isFull())
        return false;
    assert(subType >= 0.0f && subType < 1.0f);
    sceneObjects.add(id, SceneEntry{glm::mat4(0.0f)});
    SceneEntry& entry = sceneObjects.components.back();
    const uint32_t meshType = meshTypeOfObjectType[static_cast<uint32_t>(objectType)];
    entry.inverseTransform = glm::inverse(transform);
    entry.setTypeValue(subType + static_cast<float>(meshType));
    return true;
}

bool Scene::updateTransforms(const std::vector<ObjectId>& objectIds, const std::vector<glm::mat4>& transforms)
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

void Scene::setSubType(ObjectId id, float subType)
{
    SceneEntry* entry = sceneObjects.get(id);
    if (!entry)
        return;
    assert(subType >= 0.0f && subType < 1.0f);
    entry->setTypeValue(std::floor(entry->typeValue()) + subType);
}

void Scene::removeObjects(const std::vector<ObjectId>& ids)
{
    const uint32_t before = entryCount();
    sceneObjects.removeAll(ids);
    // The nodes point at entry slots that removal emptied or refilled from
    // the end, and paused or won frames build no new ones: without this a
    // removed object stays drawn and a moved one is drawn twice.
    if (entryCount() != before)
        gpuNodes = buildGpuNodes();
}

void Scene::computeEntryBounds(uint32_t entryIndex, glm::vec3& minOut, glm::vec3& maxOut) const
{
    const SceneEntry& entry = sceneObjects.components[entryIndex];
    glm::mat4 inverse = entry.inverseTransform;
    inverse[3][3] = 1.0f;
    const glm::vec3 position(glm::inverse(inverse)[3]);

    // Negative, NaN and unknown types get a zero box at the position.
    const float meshType = std::trunc(entry.typeValue());
    BoxOffsets offsets{glm::vec3(0.0f), glm::vec3(0.0f)};
    if (meshType >= 0.0f && meshType < static_cast<float>(MESH_TYPES))
        offsets = MESH_BOX_OFFSETS[static_cast<uint32_t>(meshType)];
    if (meshType == static_cast<float>(MeshType::SNOWMAN)) {
        const float subType = entry.typeValue() - meshType;
        if (subType < SNOWMAN_WHOLE_FROM)
            offsets.max.y = std::min(offsets.max.y, SNOWMAN_FOOT + SNOWMAN_GROWTH * subType + BOX_MARGIN);
    }
    minOut = position + offsets.min;
    maxOut = position + offsets.max;
}

std::vector<EntryBox> Scene::entryBoxes() const
{
    std::vector<EntryBox> boxes(entryCount());
    for (uint32_t i = 0; i < entryCount(); ++i)
        computeEntryBounds(i, boxes[i].min, boxes[i].max);
    return boxes;
}

std::vector<EntryBox> Scene::surfaceBoxes(uint32_t entryIndex, const EntryBox& entryBox) const
{
    const MeshType type = meshTypeOf(sceneObjects.components[entryIndex]);
    const bool frame = type == MeshType::SCENE_BOUNDS;
    if (!frame && type != MeshType::STATIC_PLATFORMS)
        return {entryBox};
    const glm::vec3 position = entryBox.min - MESH_BOX_OFFSETS[static_cast<uint32_t>(type)].min;
    const Bar* bars = frame ? FRAME_BARS : PLATFORM_BARS;
    const size_t count = frame ? std::size(FRAME_BARS) : std::size(PLATFORM_BARS);
    std::vector<EntryBox> boxes;
    for (size_t k = 0; k < count; ++k) {
        const BoxOffsets offsets = box(bars[k].centre - bars[k].half, bars[k].centre + bars[k].half);
        boxes.push_back({position + offsets.min, position + offsets.max});
    }
    return boxes;
}

std::vector<GPUNode> Scene::buildGpuNodes() const { return ::buildGpuNodes(entryBoxes()); }
