#pragma once
// A busy playing scene with every one of the scene's 256 entries in use:
// the start-up scene with the snowman half grown, sixteen snowballs, sixteen
// fireballs and snowflakes over the whole field, each at its own turn.  The
// same on every run (its own generator; the sub-type draws follow the
// start-up scene's).  For pictures and benchmarks of the scene pass.
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GameplayShared.h"
#include "Scene.h"
#include "StartupScene.h"

inline void buildBusyScene(Scene& scene)
{
    buildStartupScene(scene);
    scene.setSubType(17, 0.5f);

    uint32_t state = 2024;
    auto unit = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    std::vector<ObjectId> ids;
    std::vector<glm::mat4> transforms;
    ObjectId id = 100;
    auto add = [&](ObjectType type, float xMin, float xMax, float yMin, float yMax) {
        const float x = xMin + (xMax - xMin) * unit(), y = yMin + (yMax - yMin) * unit();
        const glm::mat4 transform = glm::rotate(startupTranslation(x, y, 0.0f), unit() * 6.2831855f, {0, 0, 1});
        if (addToScene(scene, id, type, transform)) {
            ids.push_back(id);
            transforms.push_back(transform);
        }
        ++id;
    };
    for (uint32_t i = 0; i < MAX_SNOWBALLS; ++i)
        add(ObjectType::SNOWBALL, -9.5f, 9.5f, -7.5f, 2.0f);
    for (uint32_t i = 0; i < MAX_FIREBALLS; ++i)
        add(ObjectType::FIREBALL, -9.0f, 9.0f, -6.0f, 6.0f);
    while (scene.entryCount() < MAX_SCENE_ENTRIES)
        add(ObjectType::SNOWFLAKE, -9.8f, 9.8f, -7.5f, 7.8f);
    scene.updateTransforms(ids, transforms);
}
