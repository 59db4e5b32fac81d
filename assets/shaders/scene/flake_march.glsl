// Snowflakes marched one at a time, and only where a flake's surface can
// be.  A flake is a flat crystal in its own x-y plane: an open star's bars
// reach 0.075 either side of it, a plate 0.025, and beyond 0.35 from its
// centre its distance is only that of its bounding ball.  A camera ray
// meets that thin, round slab over a short span, so its march starts where
// the ray enters the slab and stops where it leaves, evaluating that one
// flake (whose pattern is read once) instead of every flake on the ray.
// Needs bvh_march.glsl (the gather, the marchers, SCENE_ONE_FLAKE).
#ifndef SCENE_FLAKE_MARCH_GLSL
#define SCENE_FLAKE_MARCH_GLSL

#include "flake_span.glsl"

// Makes the gathered flake `entry` the one SCENE_ONE_FLAKE evaluates, and
// finds the span of the ray where its surface can be, to `margin` beyond
// its thickness (a slab of infinite depth takes the whole ball).
bool UseFlake(uint entry, vec3 rayOrigin, vec3 rayDir, float margin, float radius, out float tIn, out float tOut)
{
    mat4 m = in_entries[entry];
    g_flakeTypeFrac = fract(m[3].w);
    m[3].w = 1.0;
    g_flakeToObject = m;
    g_flakePattern = StoredSnowflakePattern(entry);
    float halfDepth = FlakeHalfDepth(g_flakePattern.open) + margin;
    return FlakeSlabSpan((m * vec4(rayOrigin, 1.0)).xyz, mat3(m) * rayDir, halfDepth, radius, tIn, tOut);
}

// The camera ray against the flakes it gathered, up to `nearest`; the
// nearest hit replaces what the ray met.
void MarchFlakes(vec3 rayDir, vec3 rayOrigin, float pixelRadius, inout float nearest, inout vec2 objDist,
                 inout vec3 hitNormal, inout bool hit)
{
    for (uint slots = g_rayHitFlakeSlots; slots != 0u; slots &= slots - 1u) {
        float tIn, tOut;
        float margin = FLAKE_DISTANCE_SHORTFALL * pixelRadius * nearest;
        if (!UseFlake(RayHitSceneEntry(uint(findLSB(slots))), rayOrigin, rayDir, margin, FLAKE_SHELL_RADIUS, tIn,
                      tOut))
            continue;
        float far = min(nearest, tOut);
        if (tIn >= far)
            continue;
        vec3 normal;
        vec2 dist = RayMarch(rayDir, rayOrigin, tIn, far, pixelRadius, SCENE_ONE_FLAKE, normal);
        if (dist.x < far) {
            nearest = dist.x;
            objDist = dist;
            hitNormal = normal;
            hit = true;
        }
    }
}

#endif
