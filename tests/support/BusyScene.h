#pragma once
// A busy playing scene with every one of the scene's 256 entries in use:
// the start-up scene with the snowman half grown, sixteen snowballs, sixteen
// fireballs and snowflakes over the whole field, each at its own turn.  The
// same on every run (its own generator; the sub-type draws follow the
// start-up scene's).  For pictures and benchmarks of the scene pass.
#include <cstdint>

#include "ScatteredObjects.h"
#include "Scene.h"
#include "StartupScene.h"

inline void buildBusyScene(Scene& scene)
{
    buildStartupScene(scene);
    scene.setSubType(17, 0.5f);

    ScatteredObjects objects(scene, 2024);
    for (uint32_t i = 0; i < MAX_SNOWBALLS; ++i)
        objects.add(ObjectType::SNOWBALL, -9.5f, 9.5f, -7.5f, 2.0f);
    for (uint32_t i = 0; i < MAX_FIREBALLS; ++i)
        objects.add(ObjectType::FIREBALL, -9.0f, 9.0f, -6.0f, 6.0f);
    while (scene.entryCount() < MAX_SCENE_ENTRIES)
        objects.add(ObjectType::SNOWFLAKE, -9.8f, 9.8f, -7.5f, 7.8f);
    objects.finish();
}
