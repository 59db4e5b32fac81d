// What the scene pass keeps between frames for pixels that see only the
// static scene (ground, trees, platforms, frame): the camera and the light
// never move and static materials do not change with time, so a pixel whose
// camera ray and shadow ray gather no moving entry gets the same colour in
// every frame.  Such a pixel is worked out once and stored; later frames
// only walk the BVH for its two rays and, if still nothing moving is near
// them, take the stored colour.  The renderer clears both images (to
// "unknown") whenever the static scene, the camera or the size changes.
//
// Hit image:    rgb the colour, w 0 unknown, -1 the sky, else the hit's
//               distance along the camera ray.
// Shadow image: xyz where the shadow ray started, w 1 if one was cast.
#ifndef SCENE_STATIC_CACHE_GLSL
#define SCENE_STATIC_CACHE_GLSL

#include "bvh_march.glsl"
#include "lighting.glsl"

layout(binding = 0, rgba32f) uniform image2D in_staticHits;
layout(binding = 1, rgba32f) uniform image2D in_staticShadows;

#define STATIC_UNKNOWN 0.0
#define STATIC_SKY -1.0

// Whether the stored pixel's shadow ray still gathers only static entries.
// Replaces the gathered entries with the shadow ray's.
bool StaticCache_ShadowStillStatic(vec3 rayDir, float hitDist, vec4 shadow)
{
    if (shadow.w == 0.0)
        return true;
    vec3 hitPos = in_camPos + rayDir * hitDist;
    BVHRayGatherSceneEntries(normalize(light1Pos - hitPos), shadow.xyz);
    return g_rayHitMovingCount == 0u;
}

void StaticCache_StoreSky(ivec2 texel) { imageStore(in_staticHits, texel, vec4(0.0, 0.0, 0.0, STATIC_SKY)); }

void StaticCache_StoreHit(ivec2 texel, vec3 color, float hitDist)
{
    imageStore(in_staticHits, texel, vec4(color, hitDist));
    imageStore(in_staticShadows, texel, vec4(g_shadowOrigin, g_shadowRayCast ? 1.0 : 0.0));
}

#endif
