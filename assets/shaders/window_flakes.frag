#version 450
#extension GL_GOOGLE_include_directive : require
// The frame's snowflakes at the window's own size, behind a lower render
// scale: their bars and holes are a pixel or two wide, too fine for a
// smaller picture scaled up.  Each sprite marches its one flake where the
// camera ray crosses the flake's slab, in front of the window-size kept
// static scene, and writes its lit colour (flakes take no shadow), alpha 1;
// the depth test keeps the nearest flake.  As the scene pass marches and
// lights it, so a flake looks as it does at the full scale.
// EMPTIES: the program that empties the picture over the sprites, before
// the flakes are drawn (colour 0, depth 1).
layout(constant_id = 0) const bool EMPTIES = false;
#include "scene/scene_inputs.glsl"

layout(location = 0) flat in uvec3 in_sprite; // entry, columns, rows
layout(location = 1) flat in vec4 in_albedoMetalness;
layout(location = 2) flat in float in_roughness;
layout(location = 0) out vec4 out_color;

#include "scene/bvh_march.glsl"
#include "scene/flake_march.glsl"
#include "scene/lighting.glsl"
#include "scene/static_cache.glsl"

void main()
{
    if (EMPTIES) {
        out_color = vec4(0.0);
        gl_FragDepth = 1.0;
        return;
    }
    // A pixel the flake cannot cover is dropped only after the march, whose
    // span it empties: this renderer's discard leaves a pixel's loops
    // running, so a pixel discarded before the march would still take every
    // step of it.
    uvec2 pixel = uvec2(gl_FragCoord.xy);
    uvec2 first = uvec2(in_sprite.y & 0xFFFFu, in_sprite.z & 0xFFFFu);
    uvec2 last = uvec2(in_sprite.y >> 16u, in_sprite.z >> 16u);
    bool covers = all(greaterThanEqual(pixel, first)) && all(lessThanEqual(pixel, last));
    BVHRayForgetSceneEntries();
    g_timeSec = float(in_frameCount) / float(STEPS_PER_SECOND);
    const float farPlane = 100.0;
    vec3 rayDir = RayDir(normalize(in_camTarget - in_camPos));
    StaticHit kept;
    float nearest = StaticCache_Load(ivec2(pixel), farPlane, kept) ? min(kept.t, farPlane) : farPlane;
    const float pixelRadius = 0.0001;
    // The span and the march's start as the scene pass takes them: where a
    // march starts changes what it finds at a flake's edges.
    float tIn, tOut;
    covers = covers && UseFlake(in_sprite.x, in_camPos, rayDir, FLAKE_DISTANCE_SHORTFALL * pixelRadius * nearest,
                                FLAKE_SHELL_RADIUS, tIn, tOut);
    float far = min(nearest, tOut);
    covers = covers && tIn < far;
    // Along the span the flake's distance changes no faster than the
    // position: where it exceeds half the span (and the hit test's reach)
    // at the middle, no point of the span is on the flake, and the march
    // would find nothing.  One evaluation instead of a march for most of the
    // pixels around a flake's bars.
    float middle = 0.5 * (tIn + far);
    covers = covers && OneFlake(in_camPos + rayDir * middle).x <= 0.5 * (far - tIn) + pixelRadius * far;
    // A span ending before the camera ends the march at its first step.
    vec3 normal;
    vec2 dist = RayMarch(rayDir, in_camPos, covers ? tIn : 0.0, covers ? far : -1.0, pixelRadius, SCENE_ONE_FLAKE,
                         normal);
    if (!covers || dist.x >= far)
        discard;
    vec3 hitPos = in_camPos + rayDir * dist.x;
    Surface surface = Surface(in_albedoMetalness.rgb, in_albedoMetalness.a, in_roughness);
    LitHit lit = LightSurface(surface, hitPos, normal, normalize(in_camPos - hitPos), dist.y);
    out_color = vec4(lit.ambient + lit.direct, 1.0);
    gl_FragDepth = dist.x / farPlane;
}
