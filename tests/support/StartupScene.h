#pragma once
// The level's nineteen render objects at their start positions, added to a
// scene exactly as the level set-up adds them (same ids, same order of
// random draws), without physics or sound.  For pictures and benchmarks of
// the start-up scene.
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GameplayShared.h"
#include "Random.h"
#include "Scene.h"

inline glm::mat4 startupTranslation(float x, float y, float z)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
}

inline void buildStartupScene(Scene& scene)
{
    std::vector<ObjectId> ids;
    std::vector<glm::mat4> transforms;
    auto add = [&](ObjectId id, ObjectType type, const glm::mat4& transform) {
        addToScene(scene, id, type, transform);
        ids.push_back(id);
        transforms.push_back(transform);
    };

    randomSeed(6);
    add(0, ObjectType::STATIC_PLATFORMS, glm::mat4(1.0f));
    // Id 1 is the walls, which have a body but no render object.
    add(2, ObjectType::GROUND, startupTranslation(0.0f, -7.9f, 0.0f));
    for (ObjectId treeId = 3; treeId < 3 + TREE_COUNT; ++treeId) {
        const float u1 = randomUnit(randomDraw());
        const float u2 = randomUnit(randomDraw());
        const float z = -(u1 * 30.0f + 25.0f);
        const float x = (u2 - 0.5f) * z * 1.25f;
        add(treeId, ObjectType::TREE, startupTranslation(x, -7.5f, z));
    }
    scene.updateTransforms({}, {});

    add(17, ObjectType::SNOWMAN, glm::mat4(1.0f));
    scene.setSubType(17, 5.0f / 100.0f);
    add(18, ObjectType::PLAYER, startupTranslation(-8.0f, -6.0f, 0.0f));
    add(19, ObjectType::HELPER, startupTranslation(0.0f, 4.0f, 0.0f));
    scene.updateTransforms(ids, transforms);
}
