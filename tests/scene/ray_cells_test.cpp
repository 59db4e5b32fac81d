// A ray that tests the entries of its cell must gather exactly what its own
// walk of the BVH gathers, in the same order: the scene shader keeps the
// first eight, and which shapes a pixel shows hangs on that.  Checked ray by
// ray against a walk of the GPU nodes done as the shader did it, for camera
// rays at two picture sizes of one window and for shadow rays from all over
// the playfield, in the ordinary and the busy scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "BusyScene.h"
#include "GameplayShared.h"
#include "LightPosition.h"
#include "MeshType.h"
#include "OrdinaryScene.h"
#include "RayCells.h"
#include "Scene.h"

namespace {

const glm::vec3 LIGHT(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z);

// The shader's box test, operation for operation: the ray's line crosses
// the box at or beyond its origin.
bool crosses(const float lo[3], const float hi[3], glm::vec3 origin, glm::vec3 invDir)
{
    float tMin = 0.0f, tMax = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float enter = (lo[axis] - origin[axis]) * invDir[axis];
        const float exit = (hi[axis] - origin[axis]) * invDir[axis];
        if (axis == 0) {
            tMin = std::max(std::min(enter, exit), 0.0f);
            tMax = std::max(enter, exit);
        } else {
            tMin = std::max(tMin, std::min(enter, exit));
            tMax = std::min(tMax, std::max(enter, exit));
        }
    }
    return tMax >= tMin;
}

// Every entry the ray's walk of the nodes reaches, in order, as the shader
// walked them: eight waiting nodes at most, the top taken first.
std::vector<uint32_t> walkGather(const std::vector<GPUNode>& nodes, glm::vec3 origin, glm::vec3 dir)
{
    const glm::vec3 invDir = 1.0f / dir;
    std::vector<uint32_t> gathered, waiting{0u};
    while (!waiting.empty()) {
        const GPUNode& node = nodes[waiting.back()];
        waiting.pop_back();
        for (uint32_t slot = 0; slot < 4; ++slot) {
            const float lo[3] = {node.childMinX[slot], node.childMinY[slot], node.childMinZ[slot]};
            const float hi[3] = {node.childMaxX[slot], node.childMaxY[slot], node.childMaxZ[slot]};
            const uint32_t child = node.childOffsets[slot];
            if (child == SLOT_EMPTY || !crosses(lo, hi, origin, invDir))
                continue;
            if (child & SLOT_ENTRY_BIT)
                gathered.push_back(child & ~SLOT_ENTRY_BIT);
            else if (waiting.size() < 8)
                waiting.push_back(child);
        }
    }
    return gathered;
}

// The same ray against a cell's list.
std::vector<uint32_t> listGather(const RayCells& cells, const std::vector<uint32_t>& list, glm::vec3 origin,
                                 glm::vec3 dir)
{
    std::vector<uint32_t> gathered;
    for (uint32_t entry : list) {
        const RayBox& box = cells.boxes()[entry];
        if (crosses(box.min, box.max, origin, 1.0f / dir))
            gathered.push_back(entry);
    }
    return gathered;
}

struct SceneCase {
    const char* name;
    void (*build)(Scene&);
};
const SceneCase SCENES[] = {{"ordinary", buildOrdinaryScene}, {"busy", buildBusyScene}};

TEST(RayCells, CameraRaysGatherWhatTheirWalksGather)
{
    const glm::uvec2 window(1024, 768);
    for (const SceneCase& sceneCase : SCENES) {
        SCOPED_TRACE(sceneCase.name);
        Scene scene;
        sceneCase.build(scene);
        const RayCells cells(scene, LIGHT, window);
        const Camera& camera = scene.camera;
        const glm::vec3 forward = glm::normalize(camera.target - camera.pos);
        // The window's own size, and a quarter of it: both share the cells.
        for (const glm::uvec2 size : {window, window / 4u}) {
            uint32_t gatheredSome = 0, longest = 0;
            for (uint32_t py = 0; py < size.y; ++py) {
                for (uint32_t px = 0; px < size.x; ++px) {
                    const glm::vec2 fragCoord = glm::vec2(px, py) + 0.5f;
                    const glm::vec2 pixel = fragCoord - 0.5f * glm::vec2(size);
                    const glm::vec3 dir = glm::normalize(camera.view[0] * pixel.x + camera.view[1] * pixel.y +
                                                         forward * (float(size.y) * camera.invFov));
                    const glm::uvec2 cell =
                        cells.screen.cellAt(cameraRayPlace(fragCoord, glm::vec2(size), camera.invFov));
                    const std::vector<uint32_t> walked = walkGather(scene.gpuNodes, camera.pos, dir);
                    ASSERT_EQ(listGather(cells, cells.screenList(cell), camera.pos, dir), walked)
                        << size.x << " x " << size.y << ", pixel " << px << ", " << py;
                    gatheredSome += !walked.empty();
                    longest = std::max(longest, uint32_t(walked.size()));
                }
            }
            EXPECT_GT(gatheredSome, size.x * size.y / 4);
            EXPECT_GE(longest, 4u);
        }
    }
}

TEST(RayCells, ShadowRaysGatherWhatTheirWalksGather)
{
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<float> x(-11.0f, 11.0f), y(-8.5f, 12.0f), z(-3.0f, 3.0f), unit(-1.0f, 1.0f);
    for (const SceneCase& sceneCase : SCENES) {
        SCOPED_TRACE(sceneCase.name);
        Scene scene;
        sceneCase.build(scene);
        const RayCells cells(scene, LIGHT, {1024, 768});
        uint32_t gatheredSome = 0;
        for (int ray = 0; ray < 200000; ++ray) {
            // A hit anywhere, its shadow ray lifted off it as the shader
            // lifts it: along the normal (any) and the light, 0.03 each.
            const glm::vec3 hit(x(rng), y(rng), z(rng));
            const glm::vec3 lightDir = glm::normalize(LIGHT - hit);
            glm::vec3 normal(unit(rng), unit(rng), unit(rng));
            normal = glm::length(normal) > 1e-3f ? glm::normalize(normal) : glm::vec3(0.0f, 1.0f, 0.0f);
            const glm::vec3 origin = hit + (normal + lightDir) * 0.03f;
            const std::vector<uint32_t> walked = walkGather(scene.gpuNodes, origin, lightDir);
            const glm::uvec2 cell = cells.light.cellAt(shadowRayPlace(lightDir));
            ASSERT_EQ(listGather(cells, cells.lightList(cell), origin, lightDir), walked) << "ray " << ray;
            gatheredSome += !walked.empty();
        }
        EXPECT_GT(gatheredSome, 1000u);
    }
}

// A box up at the light's height may stand in any shadow ray's way: it is
// in every light cell.  And the list for a ray from above the light (none
// in the game) holds every entry in walk order.
TEST(RayCells, BoxesUpAtTheLightAreInEveryLightCell)
{
    Scene scene;
    buildOrdinaryScene(scene);
    ASSERT_TRUE(addToScene(scene, 500, ObjectType::SNOWBALL, glm::translate(glm::mat4(1.0f), LIGHT - 0.05f)));
    scene.updateTransforms({}, {});
    const RayCells cells(scene, LIGHT, {640, 480});
    const uint32_t ball = scene.entryCount() - 1;
    ASSERT_EQ(meshTypeOf(scene.entries()[ball]), MeshType::SNOWBALL);
    for (uint32_t y = 0; y < cells.light.cells.y; ++y)
        for (uint32_t x = 0; x < cells.light.cells.x; ++x) {
            const std::vector<uint32_t> list = cells.lightList({x, y});
            ASSERT_NE(std::find(list.begin(), list.end(), ball), list.end()) << x << ", " << y;
        }
    EXPECT_EQ(cells.anyShadowList(), walkWholeBvh(scene.gpuNodes).order);
    EXPECT_EQ(cells.anyShadowList().size(), scene.entryCount());
}

TEST(RayCells, AnEmptySceneHasEmptyLists)
{
    Scene scene;
    const RayCells cells(scene, LIGHT, {640, 480});
    EXPECT_TRUE(cells.screenList({3, 4}).empty());
    EXPECT_TRUE(cells.lightList({0, 0}).empty());
    EXPECT_TRUE(cells.anyShadowList().empty());
}

} // namespace
