// What the scene's shaders take: the camera, the time, the entries and what
// the BVH's walk found for each cell of rays, the noise texture and the
// frame's snowflake patterns.
#ifndef SCENE_INPUTS_GLSL
#define SCENE_INPUTS_GLSL

layout(location = 0) uniform vec3 in_camPos;
layout(location = 1) uniform vec3 in_camTarget;
layout(location = 2) uniform float in_camInvFov;
layout(location = 3) uniform mat3 in_camView;
layout(location = 6) uniform vec2 in_resolution;
layout(location = 7) uniform uint in_frameCount;
layout(location = 8) uniform uint in_sceneEntryCount;
layout(binding = 0) uniform sampler2D in_noiseTex;
// Every entry's snowflake pattern for this frame (flake_patterns.frag).
layout(binding = 1) uniform sampler2D in_flakePatterns;
#define SCENE_FLAKE_PATTERN_TABLE
// STEPS_PER_SECOND: the frame count above counts playing steps.
#include "StepLength.h"

layout(std430, binding = 0) readonly buffer SceneEntryBuffer { mat4 in_entries[]; };
// What the BVH's walk finds for bundles of rays (RayCells.h): each entry's
// box (two vec4, the group of shapes in the first's w) and the cells' lists.
layout(std430, binding = 5) readonly buffer RayBoxBuffer { vec4 in_rayBoxes[]; };
layout(std430, binding = 6) readonly buffer RayCellBuffer { uint in_rayCells[]; };

#endif
