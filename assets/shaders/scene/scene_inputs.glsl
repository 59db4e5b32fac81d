// What the scene's shaders take: the camera, the time, the entries and the
// BVH over them, the noise texture and the frame's snowflake patterns.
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
struct Node {
    uvec4 childOffsets;
    vec4 childMinX;
    vec4 childMinY;
    vec4 childMinZ;
    vec4 childMaxX;
    vec4 childMaxY;
    vec4 childMaxZ;
};
layout(std430, binding = 1) readonly buffer SceneBVHBuffer { Node in_bvh[]; };

#endif
