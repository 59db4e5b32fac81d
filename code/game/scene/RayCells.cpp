#include "RayCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "MeshType.h"
#include "Scene.h"

namespace {

// A shadow ray starts off its hit, lifted by up to twice 0.03 along the
// normal and the light, so it passes the light this far off at most (with
// room for rounding): the light's cells take each box grown by it.
constexpr float SHADOW_RAY_REACH = 0.1f;
// The light's grid: its cells, and how far out it reaches from straight
// down (the light's rays beyond fall in its edge cells).
constexpr uint32_t LIGHT_CELLS = 64;
constexpr float LIGHT_GRID_REACH = 8.0f;
// Added around every outline, for rounding: a little of the coordinate.
float margin(float at) { return 1e-4f * (1.0f + std::abs(at)); }

RayGroup groupOf(MeshType type)
{
    if (isStaticMesh(type))
        return RAY_GROUP_STATIC;
    switch (type) {
    case MeshType::SNOWFLAKE: return RAY_GROUP_FLAKES;
    case MeshType::FIREBALL: return RAY_GROUP_FIRE;
    case MeshType::SNOWMAN: return RAY_GROUP_SNOWMEN;
    default: return RAY_GROUP_COMMON;
    }
}

// Shadow rays: the box, grown by how far a shadow ray may pass the light,
// seen from the light looking down; everywhere if it reaches up to the
// light's height.  A shadow ray's line runs through (near) the light: below
// it the line falls where its hit does, and above it no grown box lies.
PlaneOutline lightOutline(glm::vec3 lightPos, const EntryBox& box)
{
    const EntryBox grown{box.min - SHADOW_RAY_REACH, box.max + SHADOW_RAY_REACH};
    PlaneOutline outline;
    if (!(grown.max.y < lightPos.y - 1e-3f)) {
        outline.whole = true;
        return outline;
    }
    glm::vec3 corners[8];
    boxCorners(grown, corners);
    for (const glm::vec3& corner : corners) {
        const glm::vec3 d = corner - lightPos;
        outline.add(glm::vec2(d.x, d.z) / -d.y);
    }
    return outline;
}

// The cells an outline covers, both ends included.
struct CellSpan {
    glm::uvec2 first, last;
};

CellSpan cellsOf(const RayGrid& grid, const PlaneOutline& outline)
{
    if (outline.whole)
        return {glm::uvec2(0u), grid.cells - 1u};
    const glm::vec2 lo(outline.lo.x - margin(outline.lo.x), outline.lo.y - margin(outline.lo.y));
    const glm::vec2 hi(outline.hi.x + margin(outline.hi.x), outline.hi.y + margin(outline.hi.y));
    return {grid.cellAt(lo), grid.cellAt(hi)};
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void packGrid(const RayGrid& grid, uint32_t* out)
{
    out[0] = floatBits(grid.origin.x);
    out[1] = floatBits(grid.origin.y);
    out[2] = floatBits(grid.cellsPerUnit.x);
    out[3] = floatBits(grid.cellsPerUnit.y);
    out[4] = grid.cells.x;
    out[5] = grid.cells.y;
}

// The lists of a grid's cells, ranges from word `rangeAt` on, each entry in
// walk order; the lists go at the end of `words`.
void fillLists(const RayGrid& grid, const std::vector<uint32_t>& order, const std::vector<CellSpan>& spans,
               uint32_t rangeAt, std::vector<uint32_t>& words)
{
    const uint32_t cellCount = grid.cells.x * grid.cells.y;
    std::vector<uint32_t> lengths(cellCount, 0u);
    for (const CellSpan& span : spans)
        for (uint32_t y = span.first.y; y <= span.last.y; ++y)
            for (uint32_t x = span.first.x; x <= span.last.x; ++x)
                ++lengths[y * grid.cells.x + x];
    std::vector<uint32_t> next(cellCount);
    uint32_t first = static_cast<uint32_t>(words.size());
    for (uint32_t cell = 0; cell < cellCount; ++cell) {
        words[rangeAt + cell] = first + lengths[cell] * RAY_RANGE_LENGTH_UNIT;
        next[cell] = first;
        first += lengths[cell];
    }
    words.resize(first);
    for (size_t k = 0; k < order.size(); ++k) {
        const CellSpan& span = spans[k];
        for (uint32_t y = span.first.y; y <= span.last.y; ++y)
            for (uint32_t x = span.first.x; x <= span.last.x; ++x)
                words[next[y * grid.cells.x + x]++] = order[k];
    }
}

} // namespace

BvhWalk walkWholeBvh(const std::vector<GPUNode>& nodes)
{
    BvhWalk walk;
    if (nodes.empty())
        return walk;
    std::vector<uint32_t> waiting{0u}; // the root
    while (!waiting.empty()) {
        const GPUNode& node = nodes[waiting.back()];
        waiting.pop_back();
        for (uint32_t slot = 0; slot < 4; ++slot) {
            const uint32_t child = node.childOffsets[slot];
            if (child == SLOT_EMPTY)
                continue;
            if ((child & SLOT_ENTRY_BIT) == 0) {
                waiting.push_back(child);
                continue;
            }
            walk.order.push_back(child & ~SLOT_ENTRY_BIT);
            walk.boxes.push_back({{node.childMinX[slot], node.childMinY[slot], node.childMinZ[slot]},
                                  {node.childMaxX[slot], node.childMaxY[slot], node.childMaxZ[slot]}});
        }
    }
    return walk;
}

glm::uvec2 RayGrid::cellAt(glm::vec2 at) const
{
    const glm::vec2 cell = glm::clamp(glm::floor((at - origin) * cellsPerUnit), glm::vec2(0.0f), glm::vec2(cells - 1u));
    return glm::uvec2(cell);
}

glm::vec2 cameraRayPlace(glm::vec2 fragCoord, glm::vec2 pictureSize, float camInvFov)
{
    return (fragCoord - 0.5f * pictureSize) / (pictureSize.y * camInvFov);
}

glm::vec2 shadowRayPlace(glm::vec3 lightDir) { return -glm::vec2(lightDir.x, lightDir.z) / lightDir.y; }

RayCells::RayCells(const Scene& scene, glm::vec3 lightPos, glm::uvec2 windowSize)
{
    const BvhWalk walk = walkWholeBvh(scene.gpuNodes);
    rayBoxes.assign(scene.entryCount(), RayBox{});
    for (size_t k = 0; k < walk.order.size(); ++k) {
        const EntryBox& box = walk.boxes[k];
        RayBox& rayBox = rayBoxes[walk.order[k]];
        rayBox = {{box.min.x, box.min.y, box.min.z},
                  float(groupOf(meshTypeOf(scene.entries()[walk.order[k]]))),
                  {box.max.x, box.max.y, box.max.z},
                  0.0f};
    }

    // The screen: cells of SCREEN_CELL_SIZE window pixels.
    const glm::vec2 window(windowSize);
    const float focal = window.y * scene.camera.invFov;
    screen.origin = cameraRayPlace(glm::vec2(0.0f), window, scene.camera.invFov);
    screen.cellsPerUnit = glm::vec2(focal / float(SCREEN_CELL_SIZE));
    screen.cells = glm::max((windowSize + SCREEN_CELL_SIZE - 1u) / SCREEN_CELL_SIZE, glm::uvec2(1u));

    // The light: over where the moving boxes lie (those cast the shadows
    // that change), or over everything if nothing moves.
    std::vector<PlaneOutline> lightOutlines;
    PlaneOutline reach, movingReach;
    for (size_t k = 0; k < walk.order.size(); ++k) {
        lightOutlines.push_back(lightOutline(lightPos, walk.boxes[k]));
        const PlaneOutline& outline = lightOutlines.back();
        if (outline.whole)
            continue;
        reach.add(outline.lo);
        reach.add(outline.hi);
        if (!isStaticEntry(scene.entries()[walk.order[k]])) {
            movingReach.add(outline.lo);
            movingReach.add(outline.hi);
        }
    }
    if (!movingReach.empty())
        reach = movingReach;
    if (!reach.empty()) {
        const glm::vec2 lo = glm::max(reach.lo, glm::vec2(-LIGHT_GRID_REACH));
        const glm::vec2 hi = glm::max(glm::min(reach.hi, glm::vec2(LIGHT_GRID_REACH)), lo + 1e-3f);
        light.origin = lo;
        light.cells = glm::uvec2(LIGHT_CELLS);
        light.cellsPerUnit = glm::vec2(light.cells) / (hi - lo);
    }

    const uint32_t screenCells = screen.cells.x * screen.cells.y;
    const uint32_t lightCells = light.cells.x * light.cells.y;
    packed.assign(RAY_CELL_RANGES + screenCells + lightCells + 1, 0u);
    packGrid(screen, &packed[0]);
    packGrid(light, &packed[6]);
    std::vector<CellSpan> spans;
    for (const EntryBox& box : walk.boxes)
        spans.push_back(cellsOf(screen, imageOutline(scene.camera, box)));
    fillLists(screen, walk.order, spans, RAY_CELL_RANGES, packed);
    spans.clear();
    for (const PlaneOutline& outline : lightOutlines)
        spans.push_back(cellsOf(light, outline));
    fillLists(light, walk.order, spans, RAY_CELL_RANGES + screenCells, packed);
    // Any shadow ray: every entry.
    const uint32_t anyAt = RAY_CELL_RANGES + screenCells + lightCells;
    packed[anyAt] = static_cast<uint32_t>(packed.size()) + uint32_t(walk.order.size()) * RAY_RANGE_LENGTH_UNIT;
    packed.insert(packed.end(), walk.order.begin(), walk.order.end());
}

std::vector<uint32_t> RayCells::listAt(uint32_t range) const
{
    const uint32_t word = packed[range];
    const uint32_t first = word % RAY_RANGE_LENGTH_UNIT;
    return std::vector<uint32_t>(packed.begin() + first, packed.begin() + first + word / RAY_RANGE_LENGTH_UNIT);
}

std::vector<uint32_t> RayCells::screenList(glm::uvec2 cell) const
{
    return listAt(RAY_CELL_RANGES + cell.y * screen.cells.x + cell.x);
}

std::vector<uint32_t> RayCells::lightList(glm::uvec2 cell) const
{
    return listAt(RAY_CELL_RANGES + screen.cells.x * screen.cells.y + cell.y * light.cells.x + cell.x);
}

std::vector<uint32_t> RayCells::anyShadowList() const
{
    return listAt(RAY_CELL_RANGES + screen.cells.x * screen.cells.y + light.cells.x * light.cells.y);
}
