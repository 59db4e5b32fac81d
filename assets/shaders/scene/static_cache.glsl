// What the scene pass keeps between frames for pixels that see only the
// static scene (ground, trees, platforms, frame): the camera and the light
// never move and static materials do not change with time, so such a
// pixel's hit and its light are the same in every frame.  They are worked
// out once and stored; later frames only walk the BVH for the pixel's two
// rays.  While nothing moving is near either ray the stored colour stands;
// when something moving crosses only the shadow ray, just the shadow is
// marched again (and kept once nothing moving is near it).  The renderer clears the images (to "unknown") whenever
// the static scene, the camera or the size changes.
//
// Light image:   rgb the unshadowed direct light, w 0 unknown, -1 the sky,
//                else the hit's distance along the camera ray.
// Ambient image: rgb the ambient light, w the shadow (1 when none is cast;
//                -1 not known yet: something moving was near the shadow ray).
// Shadow image:  xyz where the shadow ray starts, w 1 if one is cast.
#ifndef SCENE_STATIC_CACHE_GLSL
#define SCENE_STATIC_CACHE_GLSL

#include "lighting.glsl"

layout(binding = 0, rgba32f) uniform image2D in_staticLight;
layout(binding = 1, rgba32f) uniform image2D in_staticAmbient;
layout(binding = 2, rgba32f) uniform image2D in_staticShadows;

#define STATIC_UNKNOWN 0.0
#define STATIC_SKY -1.0
#define STATIC_SHADOW_UNKNOWN -1.0

void StaticCache_StoreSky(ivec2 texel) { imageStore(in_staticLight, texel, vec4(0.0, 0.0, 0.0, STATIC_SKY)); }

void StaticCache_StoreHit(ivec2 texel, LitHit lit, float shadow, float hitDist)
{
    imageStore(in_staticLight, texel, vec4(lit.direct, hitDist));
    imageStore(in_staticAmbient, texel, vec4(lit.ambient, shadow));
    imageStore(in_staticShadows, texel, vec4(lit.shadowOrigin, lit.castsShadow ? 1.0 : 0.0));
}

// The stored hit of the pixel's camera ray at `hitDist`.
LitHit StaticCache_LoadHit(ivec2 texel, vec3 rayDir, vec4 light, out float shadow)
{
    vec4 ambient = imageLoad(in_staticAmbient, texel);
    vec4 shadowRay = imageLoad(in_staticShadows, texel);
    LitHit lit;
    lit.ambient = ambient.rgb;
    lit.direct = light.rgb;
    lit.lightDir = normalize(light1Pos - (in_camPos + rayDir * light.w)); // as LightHit worked it out
    lit.shadowOrigin = shadowRay.xyz;
    lit.castsShadow = shadowRay.w != 0.0;
    shadow = ambient.w;
    return lit;
}

#endif
