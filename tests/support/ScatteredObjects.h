#pragma once
// Moving objects scattered over the playfield for the test scenes: each at a
// place and a turn drawn from the scene's own generator (the same on every
// run), with ids from 100 on.  The sub-type draws follow whatever the scene
// drew before.
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GameplayShared.h"
#include "Scene.h"
#include "StartupScene.h"

class ScatteredObjects {
public:
    ScatteredObjects(Scene& scene, uint32_t seed) : scene(scene), state(seed) {}

    // One object of `type` in [xMin, xMax] x [yMin, yMax], turned at random
    // about z.  A full scene skips it (its id and draws are still used).
    void add(ObjectType type, float xMin, float xMax, float yMin, float yMax)
    {
        const float x = xMin + (xMax - xMin) * unit(), y = yMin + (yMax - yMin) * unit();
        const glm::mat4 transform = glm::rotate(startupTranslation(x, y, 0.0f), unit() * 6.2831855f, {0, 0, 1});
        if (addToScene(scene, id, type, transform)) {
            ids.push_back(id);
            transforms.push_back(transform);
        }
        ++id;
    }

    // Puts the added objects' transforms into the scene (and its BVH).
    void finish() { scene.updateTransforms(ids, transforms); }

private:
    float unit()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }

    Scene& scene;
    uint32_t state;
    ObjectId id = 100;
    std::vector<ObjectId> ids;
    std::vector<glm::mat4> transforms;
};
