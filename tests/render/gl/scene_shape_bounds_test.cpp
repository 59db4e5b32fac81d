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

// A moving shadow is looked for only where it meets a box around a static
// surface, and the frame's and the platforms' boxes are mostly empty: their
// surfaces lie in one box per bar.  Over a grid through the whole box, a
// point outside every bar's box is at least as far from the surface as
// from the nearest bar's box.
TEST_F(ShapeBounds, TheFramesAndPlatformsSurfacesLieInTheirBarsBoxes)
{
    for (ObjectType type : {ObjectType::STATIC_PLATFORMS, ObjectType::SCENE_BOUNDS}) {
        const PlacedObject placed = place(type, 0.5f, 0.0f, glm::vec3(0.0f));
        Scene scene;
        ASSERT_TRUE(addToScene(scene, 0, type, glm::mat4(1.0f)));
        const std::vector<EntryBox> bars = scene.surfaceBoxes(0, {placed.boxMin, placed.boxMax});
        EXPECT_EQ(bars.size(), type == ObjectType::SCENE_BOUNDS ? 4u : 6u);
        const auto fromBars = [&](glm::vec3 p) {
            float nearest = INFINITY;
            for (const EntryBox& bar : bars)
                nearest = std::min(nearest, glm::length(glm::max(glm::max(bar.min - p, p - bar.max), 0.0f)));
            return nearest;
        };
        std::vector<Probe> probes;
        std::vector<float> distances;
        const glm::vec3 lo = placed.boxMin - 0.1f, hi = placed.boxMax + 0.1f;
        const float step = 0.1f;
        for (float x = lo.x; x <= hi.x; x += step)
            for (float y = lo.y; y <= hi.y; y += step)
                for (float z = lo.z; z <= hi.z; z += 0.5f * step) {
                    const glm::vec3 p(x, y, z);
                    const float d = fromBars(p);
                    if (d <= 0.0f)
                        continue;
                    const glm::vec4 q = placed.worldToObject * glm::vec4(p, 1.0f);
                    probes.push_back({{q.x, q.y, q.z, 0}, {placed.meshType, 0.5f, 0.0f, SHAPE}});
                    distances.push_back(d);
                }
        const std::vector<Vec4> results = runProbes(probes);
        size_t nearer = 0;
        std::string first;
        for (size_t i = 0; i < results.size(); ++i)
            if (results[i].x < distances[i] - 1e-4f && nearer++ == 0)
                first = "(" + std::to_string(probes[i].a.x) + ", " + std::to_string(probes[i].a.y) + ", " +
                        std::to_string(probes[i].a.z) + "): " + std::to_string(results[i].x) + " from the surface, " +
                        std::to_string(distances[i]) + " from the bars' boxes";
        EXPECT_GT(results.size(), 10000u);
        EXPECT_EQ(nearer, 0u) << nearer << " points nearer the surface than the bars' boxes, first " << first;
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

// The snowflake's march covers only where a ray is near the flake's plane
// and inside its shell ball; a surface point outside that would be cut away
// at grazing angles, where a picture hardly shows it.  The hit test stops
// a march where the distance falls below a small band, so the reach must
// hold for every point within the band too: a point at distance d may lie
// up to the flake's half depth plus `shortfall` x d from its plane.
TEST_F(ShapeBounds, SnowflakeSurfaceLiesWithinItsSlabAndShell)
{
    const std::vector<float> subTypes = steps(0.0f, 0.999f, 40);
    std::vector<Probe> reachProbes;
    for (float subType : subTypes)
        reachProbes.push_back({{0, 0, 0, 0}, {subType, 0, 0, FLAKE_REACH}});
    const std::vector<Vec4> reach = runProbes(reachProbes);

    const int N = 41;
    std::vector<Probe> probes;
    for (float subType : subTypes)
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                for (int k = 0; k < N; ++k) {
                    const glm::vec3 p(0.9f * i / (N - 1) - 0.45f, 0.9f * j / (N - 1) - 0.45f, 0.3f * k / (N - 1) - 0.15f);
                    probes.push_back({{p.x, p.y, p.z, 0}, {2.0f, subType, 0.0f, SHAPE}});
                }
    const std::vector<Vec4> results = runProbes(probes);
    size_t outside = 0, near = 0;
    std::string first;
    for (size_t i = 0; i < results.size(); ++i) {
        const Vec4& r = reach[i / (N * N * N)];
        const float halfDepth = r.x, shell = r.y, shortfall = r.z;
        const float d = results[i].x;
        if (d >= 0.1f)
            continue; // past the band of any hit test the marcher makes
        ++near;
        const glm::vec3 p(probes[i].a.x, probes[i].a.y, probes[i].a.z);
        const bool inSlab = std::abs(p.z) <= halfDepth + shortfall * std::max(d, 0.0f) + 1e-5f;
        const bool inShell = glm::length(p) <= shell;
        if (!(inSlab && inShell) && outside++ == 0)
            first = "sub-type " + std::to_string(probes[i].b.y) + " at (" + std::to_string(p.x) + ", " +
                    std::to_string(p.y) + ", " + std::to_string(p.z) + "), distance " + std::to_string(d);
    }
    EXPECT_GT(near, 0u);
    EXPECT_EQ(outside, 0u) << outside << " points near the flake lie outside its slab or shell, first " << first;
}

// The span must hold every point of the ray inside both the slab and the
// ball, and nothing else, at every angle: head-on as the camera sees a
// flake, oblique as the light does, grazing and exactly parallel to the
// plane, and from an origin inside.
TEST_F(ShapeBounds, SnowflakeSpanIsWhereTheRayIsInSlabAndShell)
{
    struct SpanRay {
        glm::vec3 origin, dir;
        float halfDepth;
    };
    std::vector<SpanRay> rays = {
        {{0.1f, 0.05f, 3.0f}, {0.0f, 0.0f, -1.0f}, 0.075f},     // head-on
        {{0.0f, 0.0f, 0.0f}, {0.6f, 0.6f, 0.53f}, 0.025f},      // from the centre
        {{-1.0f, 0.2f, 0.01f}, {1.0f, 0.0f, 0.0f}, 0.025f},     // parallel, inside the slab
        {{-1.0f, 0.2f, 0.05f}, {1.0f, 0.0f, 0.0f}, 0.025f},     // parallel, beside it: no span
        {{-1.0f, -0.1f, 0.02f}, {0.9999f, 0.0f, -0.01414f}, 0.075f}, // grazing
        {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, 0.075f},      // pointing away
    };
    uint32_t seed = 777;
    auto unit = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 400; ++i) {
        // Towards a point near the flake, from up to 3 away, every fourth
        // nearly in the plane.
        const glm::vec3 target(0.8f * unit() - 0.4f, 0.8f * unit() - 0.4f, 0.2f * unit() - 0.1f);
        glm::vec3 dir = glm::normalize(glm::vec3(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f));
        if (i % 4 == 0)
            dir = glm::normalize(glm::vec3(dir.x, dir.y, 0.002f * (unit() - 0.5f)));
        rays.push_back({target - dir * (3.0f * unit()), dir, i % 2 ? 0.075f : 0.04f});
    }
    std::vector<Probe> probes;
    for (const SpanRay& r : rays)
        probes.push_back({{r.origin.x, r.origin.y, r.origin.z, r.halfDepth}, {r.dir.x, r.dir.y, r.dir.z, FLAKE_SPAN}});
    const std::vector<Vec4> spans = runProbes(probes);
    const float shell = runProbes({{{0, 0, 0, 0}, {0.5f, 0, 0, FLAKE_REACH}}})[0].y;

    const int SAMPLES = 4000;
    const float LENGTH = 8.0f, STEP = LENGTH / SAMPLES, SLACK = 2.0f * STEP;
    size_t wrong = 0;
    std::string first;
    for (size_t i = 0; i < rays.size(); ++i) {
        const SpanRay& r = rays[i];
        const Vec4& s = spans[i];
        float lo = INFINITY, hi = -INFINITY;
        for (int k = 0; k <= SAMPLES; ++k) {
            const float t = STEP * k;
            const glm::vec3 p = r.origin + r.dir * t;
            if (std::abs(p.z) <= r.halfDepth && glm::length(p) <= shell) {
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
        }
        const bool met = lo <= hi;
        const bool ok = met ? s.z == 1.0f && s.x <= lo + 1e-4f && s.y >= hi - 1e-4f && s.x >= lo - SLACK &&
                                  s.y <= hi + SLACK
                            : s.z == 0.0f || s.y - s.x < SLACK;
        if (!ok && wrong++ == 0)
            first = "ray " + std::to_string(i) + ": span " + std::to_string(s.x) + ".." + std::to_string(s.y) +
                    (s.z == 1.0f ? " (met)" : " (not met)") + ", sampled " +
                    (met ? std::to_string(lo) + ".." + std::to_string(hi) : std::string("nothing"));
    }
    EXPECT_EQ(wrong, 0u) << wrong << " of " << rays.size() << " spans wrong, first " << first;
}

} // namespace
