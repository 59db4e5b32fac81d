#pragma once
// The entries a ray can meet, found once a frame for bundles of rays rather
// than by every ray walking the whole BVH.  The BVH is walked once in the
// order a ray's own walk takes it (children in slot order, each node's
// entries first, waiting nodes last in first out), and each entry joins, in
// that order, the lists of the cells where its box can be seen: cells of
// the screen for camera rays, cells of the light's view for shadow rays.
// A ray that tests its cell's entries one by one, as its walk would test
// their boxes, gathers what its walk would: the same entries in the same
// order.  The shader side is RayGather in scene/bvh_march.glsl.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "EntryBox.h"
#include "GpuRecords.h"

class Scene;

// The groups of shapes the shader marches apart.
enum RayGroup : uint32_t { RAY_GROUP_STATIC, RAY_GROUP_COMMON, RAY_GROUP_FLAKES, RAY_GROUP_FIRE, RAY_GROUP_SNOWMEN };

// An entry's box as the BVH holds it, and its group in the minimum's fourth
// lane: two vec4 for the shader.
struct RayBox {
    float min[3];
    float group;
    float max[3];
    float unused;
};
static_assert(sizeof(RayBox) == 32, "a ray box is two vec4");

// What a walk of every node meets: the entries in walk order, and each
// one's box as its node holds it.
struct BvhWalk {
    std::vector<uint32_t> order;
    std::vector<EntryBox> boxes; // in walk order
};
BvhWalk walkWholeBvh(const std::vector<GPUNode>& nodes);

// A grid over a plane of ray directions: cell (x, y) covers
// [origin + (x, y) / cellsPerUnit, origin + (x + 1, y + 1) / cellsPerUnit);
// points beyond it belong to its edge cells.
struct RayGrid {
    glm::vec2 origin{0.0f};
    glm::vec2 cellsPerUnit{1.0f};
    glm::uvec2 cells{1u};

    glm::uvec2 cellAt(glm::vec2 at) const;
};

// Where a camera ray falls on the screen's grid: its pixel's offset from
// the picture's centre over the focal distance, as the shader casts it.
glm::vec2 cameraRayPlace(glm::vec2 fragCoord, glm::vec2 pictureSize, float camInvFov);
// Where a shadow ray towards the light along `lightDir` falls on the light's
// grid: the light's ray back down to the hit, over its drop.  Only for a
// light above the hit (lightDir.y > 0).
glm::vec2 shadowRayPlace(glm::vec3 lightDir);

// The words the shader reads, in order: the screen's grid and the light's
// (origin, cells per unit as float bits, then the cell counts), padding to
// RAY_CELL_RANGES; then one range per screen cell, row by row from the
// bottom, one per light cell, and one for any shadow ray (every entry);
// then the lists.  A range is the first word of its list plus its length
// times RAY_RANGE_LENGTH_UNIT.
constexpr uint32_t RAY_CELL_RANGES = 16;
constexpr uint32_t RAY_RANGE_LENGTH_UNIT = 1u << 22;

class RayCells {
public:
    // The screen's cells are SCREEN_CELL_SIZE pixels of a window of
    // `windowSize`; pictures of other sizes share them.
    RayCells(const Scene& scene, glm::vec3 lightPos, glm::uvec2 windowSize);

    const std::vector<uint32_t>& words() const { return packed; }
    // By entry index.
    const std::vector<RayBox>& boxes() const { return rayBoxes; }

    RayGrid screen, light;
    // The entries of a screen cell, a light cell, or any shadow ray.
    std::vector<uint32_t> screenList(glm::uvec2 cell) const;
    std::vector<uint32_t> lightList(glm::uvec2 cell) const;
    std::vector<uint32_t> anyShadowList() const;

    static constexpr uint32_t SCREEN_CELL_SIZE = 16;

private:
    std::vector<uint32_t> listAt(uint32_t range) const;

    std::vector<uint32_t> packed;
    std::vector<RayBox> rayBoxes;
};
