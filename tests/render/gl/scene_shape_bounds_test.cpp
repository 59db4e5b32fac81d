// Each shape against the box the BVH keeps for it: the walk gathers an entry
// only where the ray crosses its box, so a shape reaching out of its box is
// cut flat there.  The shapes are evaluated on the GPU by the probe shader,
// at points on and just outside the boxes the renderer computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GameplayShared.h"
#include "Scene.h"
#include "ShaderProbe.h"

namespace {

using namespace probe;

constexpr float DEG = 3.14159265f / 180.0f;

class ShapeBounds : public ProbeTest {};

struct ShapeCase {
    const char* what;
    ObjectType type;
    std::vector<float> subTypes;
    std::vector<float> times; // the fireball's flames drift with time
    std::vector<float> anglesDeg; // bodies turn about z; boxes ignore the turn
    bool endless = false;         // the ground: a solid below endless hills, bounded only above
};

// One object turned by `angle` about z at `position`, as the game places it:
// its entry (world to object space) and its box.
struct PlacedObject {
    glm::mat4 worldToObject;
    float meshType;
    glm::vec3 boxMin, boxMax;
};

PlacedObject place(ObjectType type, float subType, float angle, const glm::vec3& position)
{
    Scene scene;
    glm::mat4 transform = glm::rotate(glm::translate(glm::mat4(1.0f), position), angle, glm::vec3(0, 0, 1));
    // The snowman and the static frame and platforms stand where their
    // shapes put them (identity transform).
    if (type == ObjectType::SNOWMAN || type == ObjectType::STATIC_PLATFORMS || type == ObjectType::SCENE_BOUNDS)
        transform = glm::mat4(1.0f);
    addToScene(scene, 0, type, transform);
    scene.setSubType(0, subType);
    scene.updateTransforms({0}, {transform});
    PlacedObject placed;
    placed.worldToObject = scene.entries()[0].inverseTransform;
    placed.meshType = std::trunc(placed.worldToObject[3][3]);
    placed.worldToObject[3][3] = 1.0f;
    scene.computeEntryBounds(0, placed.boxMin, placed.boxMax);
    return placed;
}

// A grid of points over the faces of the box widened by `grow` on every
// side; `endless` keeps only the top face.
std::vector<glm::vec3> boxSurface(const glm::vec3& lo, const glm::vec3& hi, float grow, bool endless)
{
    const int N = 17;
    const glm::vec3 centre = 0.5f * (lo + hi), half = 0.5f * (hi - lo) + glm::vec3(grow);
    std::vector<glm::vec3> points;
    for (int axis = 0; axis < 3; ++axis) {
        if (endless && axis != 1)
            continue;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int side = endless ? 1 : -1; side <= 1; side += 2)
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j) {
                    glm::vec3 p = centre;
                    p[axis] += side * half[axis];
                    p[u] += half[u] * (2.0f * i / (N - 1) - 1.0f);
                    p[v] += half[v] * (2.0f * j / (N - 1) - 1.0f);
                    points.push_back(p);
                }
    }
    return points;
}

std::vector<float> steps(float from, float to, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(from + (to - from) * i / (count - 1));
    return values;
}

// Every snowflake pattern comes from the sub-type; the snowman is seen
// growing (its box grows with it), just before, at exactly the win and
// finished; the fireball over a few seconds.
const ShapeCase shapeCases[] = {
    {"player", ObjectType::PLAYER, {0.5f}, {0.0f}, {0.0f}},
    {"helper", ObjectType::HELPER, {0.5f}, {0.0f}, {0.0f}},
    {"snowflake", ObjectType::SNOWFLAKE, steps(0.0f, 0.999f, 40), {0.0f}, {0.0f, 15.0f, 30.0f}},
    {"snowball", ObjectType::SNOWBALL, {0.5f}, {0.0f}, steps(0.0f, 90.0f, 10)},
    {"snowman", ObjectType::SNOWMAN, {0.0f, 0.05f, 0.3f, 0.5f, 0.75f, 0.9799f, 0.98f, 0.99f, 0.999f}, {0.0f}, {0.0f}},
    {"static platforms", ObjectType::STATIC_PLATFORMS, {0.5f}, {0.0f}, {0.0f}},
    {"scene bounds", ObjectType::SCENE_BOUNDS, {0.5f}, {0.0f}, {0.0f}},
    {"fireball", ObjectType::FIREBALL, {0.5f}, steps(0.0f, 20.0f, 21), {0.0f, 30.0f}},
    {"ground", ObjectType::GROUND, {0.5f}, {0.0f}, {0.0f}, true},
    {"tree", ObjectType::TREE, {0.1f, 0.9f}, {0.0f}, {0.0f}},
};

TEST_F(ShapeBounds, NoSurfaceOnOrOutsideTheBox)
{
    const glm::vec3 position(1.5f, -2.0f, 0.0f);
    for (const ShapeCase& c : shapeCases) {
        std::vector<Probe> probes;
        std::vector<std::string> where;
        for (float subType : c.subTypes)
            for (float time : c.times)
                for (float angle : c.anglesDeg) {
                    const PlacedObject placed = place(c.type, subType, angle * DEG, position);
                    for (float grow : {0.0f, 0.01f, 0.05f, 0.2f})
                        for (const glm::vec3& p : boxSurface(placed.boxMin, placed.boxMax, grow, c.endless)) {
                            const glm::vec4 q = placed.worldToObject * glm::vec4(p, 1.0f);
                            probes.push_back({{q.x, q.y, q.z, 0}, {placed.meshType, subType, time, SHAPE}});
                            where.push_back("sub-type " + std::to_string(subType) + ", time " +
                                            std::to_string(time) + ", angle " + std::to_string(angle) +
                                            ", " + std::to_string(grow) + " outside the box, world (" +
                                            std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                                            std::to_string(p.z) + ")");
                        }
                }
        const std::vector<Vec4> results = runProbes(probes);
        size_t inside = 0, first = results.size();
        float deepest = 0.0f;
        for (size_t i = 0; i < results.size(); ++i)
            if (!(results[i].x > 0.0f)) {
                ++inside;
                first = std::min(first, i);
                deepest = std::min(deepest, results[i].x);
            }
        EXPECT_EQ(inside, 0u) << c.what << ": " << inside << " of " << results.size()
                              << " points on or outside the box lie in the shape (deepest " << deepest
                              << "), first at " << (first < where.size() ? where[first] : std::string());
    }
}

// The marcher steps as far as the distance says, so a distance must never
// change faster than the point moves: pairs of nearby points in the shell
// where the flames are drawn, at several moments, against the step between them.
TEST_F(ShapeBounds, FireballDistanceChangesNoFasterThanThePoint)
{
    const float h = 0.005f;
    uint32_t seed = 12345;
    auto unit = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<Probe> probes;
    for (int i = 0; i < 50000; ++i) {
        glm::vec3 a(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f), step(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f);
        a = glm::normalize(a) * (0.3f + 1.1f * unit());
        const glm::vec3 b = a + glm::normalize(step) * h;
        const float time = 20.0f * unit();
        probes.push_back({{a.x, a.y, a.z, 0}, {7.0f, 0.5f, time, SHAPE}});
        probes.push_back({{b.x, b.y, b.z, 0}, {7.0f, 0.5f, time, SHAPE}});
    }
    const std::vector<Vec4> results = runProbes(probes);
    float steepest = 0.0f;
    size_t tooSteep = 0;
    for (size_t i = 0; i < results.size(); i += 2) {
        const float slope = std::abs(results[i].x - results[i + 1].x) / h;
        steepest = std::max(steepest, slope);
        tooSteep += slope > 1.0f;
    }
    EXPECT_EQ(tooSteep, 0u) << "steepest " << steepest;
}

} // namespace
