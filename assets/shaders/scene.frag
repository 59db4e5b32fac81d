#version 450
#extension GL_GOOGLE_include_directive : require
// The scene pass: one camera ray per pixel, gathered against the BVH and
// ray-marched; hits are lit, misses show the night sky.  Pixels that see
// only the static scene keep their colour from an earlier frame
// (scene/static_cache.glsl).  Writes the colour and the part of it bright
// enough to bloom.
layout(location = 0) uniform vec3 in_camPos;
layout(location = 1) uniform vec3 in_camTarget;
layout(location = 2) uniform float in_camInvFov;
layout(location = 3) uniform mat3 in_camView;
layout(location = 6) uniform vec2 in_resolution;
layout(location = 7) uniform uint in_frameCount;
layout(location = 8) uniform uint in_sceneEntryCount;
layout(location = 16) uniform vec2 in_snowLayerShift[66];
layout(binding = 0) uniform sampler2D in_noiseTex;
// Every entry's snowflake pattern for this frame (flake_patterns.frag).
layout(binding = 1) uniform sampler2D in_flakePatterns;
#define SCENE_FLAKE_PATTERN_TABLE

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
#if !defined(SCENE_MARCH_EVERY_ENTRY) && !defined(SCENE_MARCH_STEP_COUNT)
#define SCENE_STATIC_CACHE
#include "scene/static_cache.glsl"
#endif

vec3 SkyColor()
{
    return Background_Snow(g_timeSec, gl_FragCoord.xy, in_resolution)
           + Background_StarryGradient(g_timeSec, gl_FragCoord.xy, in_resolution);
}

void main()
{
    g_rayHitSceneEntryCount = 0u;
    g_timeSec = float(in_frameCount) / 60.0;

    vec3 rayDir = RayDir(normalize(in_camTarget - in_camPos));
    BVHRayGatherSceneEntries(rayDir, in_camPos);

    vec3 color = vec3(0.0);
    vec2 objDist = vec2(100.0, 0.0);
    bool sky = false;
    bool hit = false;
    LitHit lit;
    float shadow = 1.0;
    bool marchShadow = false; // in this frame
    bool shadowKnown = true;
    bool marchCamera = true;
#ifdef SCENE_STATIC_CACHE
    ivec2 texel = ivec2(gl_FragCoord.xy);
    bool staticRay = g_rayHitMovingCount == 0u;
    if (staticRay) {
        vec4 light = imageLoad(in_staticLight, texel);
        if (light.w == STATIC_SKY) {
            sky = true;
            marchCamera = false;
        } else if (light.w != STATIC_UNKNOWN) {
            hit = true;
            marchCamera = false;
            objDist.x = light.w;
            lit = StaticCache_LoadHit(texel, rayDir, light, shadow);
            shadowKnown = shadow != STATIC_SHADOW_UNKNOWN;
        }
    }
#endif
    if (marchCamera) {
        vec3 hitNormal;
        objDist = RayMarch(rayDir, in_camPos, 100.0, 0.0001, hitNormal);
        if (objDist.x >= 100.0) {
            sky = true;
#ifdef SCENE_STATIC_CACHE
            if (staticRay)
                StaticCache_StoreSky(texel);
#endif
        } else {
            hit = true;
            vec3 hitPos = in_camPos + rayDir * objDist.x;
            vec3 viewDir = normalize(in_camPos - hitPos);
            lit = LightHit(hitPos, hitNormal, viewDir, objDist.y);
            marchShadow = lit.castsShadow;
        }
    }
    // One shadow march serves a new hit, a stored one that something moving
    // has come near and a stored one whose shadow is not known yet.
    bool staticShadowRay = true;
    if (hit && lit.castsShadow) {
        BVHRayGatherSceneEntries(lit.lightDir, lit.shadowOrigin);
        staticShadowRay = g_rayHitMovingCount == 0u;
        marchShadow = marchShadow || !staticShadowRay || !shadowKnown;
        if (marchShadow)
            shadow = LightShadow(lit.lightDir, lit.shadowOrigin);
    }
#ifdef SCENE_STATIC_CACHE
    // A hit seen past nothing moving is kept; its shadow too while nothing
    // moving is near the shadow ray.
    if (hit && staticRay && (marchCamera || (marchShadow && staticShadowRay)))
        StaticCache_StoreHit(texel, lit, staticShadowRay ? shadow : STATIC_SHADOW_UNKNOWN, objDist.x);
#endif
    if (hit)
        color = lit.ambient + lit.direct * shadow;
    // The sky changes with time, so it is never kept; one place draws it.
    if (sky)
        color = SkyColor();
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
