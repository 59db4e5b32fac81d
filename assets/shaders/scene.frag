#version 450
#extension GL_GOOGLE_include_directive : require
// The scene pass: one camera ray per pixel, gathered against the BVH and
// ray-marched; hits are lit, misses show the night sky.  Writes the colour
// and the part of it bright enough to bloom.
layout(location = 0) uniform vec3 in_camPos;
layout(location = 1) uniform vec3 in_camTarget;
layout(location = 2) uniform float in_camInvFov;
layout(location = 3) uniform mat3 in_camView;
layout(location = 6) uniform vec2 in_resolution;
layout(location = 7) uniform uint in_frameCount;
layout(location = 8) uniform uint in_sceneEntryCount;
layout(location = 16) uniform vec2 in_snowLayerShift[66];
layout(binding = 0) uniform sampler2D in_noiseTex;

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

layout(location = 0) out vec4 out_color;
layout(location = 1) out vec4 out_brightColor;

#include "scene/bvh_march.glsl"
#include "scene/lighting.glsl"
#include "scene/backgrounds.glsl"

void main()
{
    g_rayHitSceneEntryCount = 0u;
    g_timeSec = float(in_frameCount) / 60.0;

    vec3 rayDir = RayDir(normalize(in_camTarget - in_camPos));
    BVHRayGatherSceneEntries(rayDir, in_camPos);
    vec2 objDist = RayMarch(rayDir, in_camPos, 100.0);

    vec3 color;
    if (objDist.x >= 100.0) {
        color = Background_Snow(g_timeSec, gl_FragCoord.xy, in_resolution)
                + Background_StarryGradient(g_timeSec, gl_FragCoord.xy, in_resolution);
    } else {
        vec3 hitPos = in_camPos + rayDir * objDist.x;
        vec3 viewDir = normalize(in_camPos - hitPos);
        vec3 hitNormal = ComputeNormal(hitPos);
        color = ShadeHit(hitPos, hitNormal, viewDir, objDist.y);
    }
    out_color = vec4(color, 1.0);

    // Dark and mid tones hardly bloom; luminance 1 and above blooms fully.
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    out_brightColor = vec4(color * min(brightness * brightness * brightness, 1.0), 0.0);
#ifdef SCENE_MARCH_STEP_COUNT
    // Instead of the picture: red, the camera march's steps out of 255;
    // green, 1 on a hit.  The picture goes to the brightness target, so that
    // the program keeps every uniform the renderer sets.
    out_color = vec4(float(g_marchSteps) / 255.0, objDist.x < 100.0 ? 1.0 : 0.0, 0.0, 1.0);
    out_brightColor = vec4(color, 0.0);
#endif
}
