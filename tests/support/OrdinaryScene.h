#pragma once
// An ordinary moment of play: the start-up scene with the snowman at 35 %,
// forty snowflakes drifting over the whole field, two fireballs in their
// lanes low over the ground and two snowballs in flight, each at its own
// turn.  The same on every run (its own generator; the sub-type draws follow
// the start-up scene's).  For pictures and benchmarks of a playing frame.
#include <cstdint>

#include "ScatteredObjects.h"
#include "Scene.h"
#include "StartupScene.h"

inline void buildOrdinaryScene(Scene& scene)
{
    buildStartupScene(scene);
    scene.setSubType(17, 0.35f);

    ScatteredObjects objects(scene, 1207);
    // Snowballs rise from the player's side of the field; fireballs fly in
    // the three lanes between y = -6 and -3.
    for (uint32_t i = 0; i < 2; ++i)
        objects.add(ObjectType::SNOWBALL, -8.0f, 4.0f, -5.0f, 2.0f);
    for (uint32_t i = 0; i < 2; ++i)
        objects.add(ObjectType::FIREBALL, -9.0f, 9.0f, -6.0f, -3.0f);
    for (uint32_t i = 0; i < 40; ++i)
        objects.add(ObjectType::SNOWFLAKE, -9.8f, 9.8f, -7.5f, 8.0f);
    objects.finish();
}
