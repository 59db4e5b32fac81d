// What the scene pass keeps between frames: where each pixel's camera ray
// meets the static scene (ground, trees, platforms, frame) and, while
// nothing moving is near its shadow ray, how much light reaches that point.
// The camera and the light never move and static shapes do not change with
// time, so these are the same in every frame.  They are worked out once;
// later frames march only the moving shapes, and only up to the kept hit.
// The renderer clears the images (to "unknown") whenever the static scene,
// the camera or the size changes.
//
// Hit image:     xyz the hit's normal; w 0 unknown, -1 the sky, else the
//                hit's distance along the camera ray.
// Surface image: (two channels) the hit's material; its shadow (0 blocked
//                to 1 lit; -1 not known yet).
// Colour image:  rgb the lit colour of a static hit whose shadow ray meets
//                nothing moving; a 1 once it is known, -1 where the camera
//                ray meets no static shape (the sky).  While nothing moving
//                is near the pixel's camera or shadow ray, that is the
//                pixel's colour.
#ifndef SCENE_STATIC_CACHE_GLSL
#define SCENE_STATIC_CACHE_GLSL

// Written as images; read through samplers bound to the same textures
// (units 7 to 9), which this driver reads far faster.  A pixel's texels
// are only ever written by the pixel's own shader run, after it read them.
layout(binding = 0, rgba32f) uniform writeonly image2D in_staticHit;
layout(binding = 1, rg32f) uniform writeonly image2D in_staticSurface;
layout(binding = 2, rgba32f) uniform writeonly image2D in_staticColour;
layout(binding = 7) uniform sampler2D in_staticColourRead;
layout(binding = 8) uniform sampler2D in_staticHitRead;
layout(binding = 9) uniform sampler2D in_staticSurfaceRead;

#define STATIC_UNKNOWN 0.0
#define STATIC_SKY -1.0
#define STATIC_SHADOW_UNKNOWN -1.0

// A static hit of the camera ray: distance (the far plane for the sky),
// normal and material, and its shadow if known.
struct StaticHit {
    float t;
    vec3 normal;
    float material;
    float shadow;
};

bool StaticCache_Load(ivec2 texel, float farPlane, out StaticHit hit)
{
    vec4 kept = texelFetch(in_staticHitRead, texel, 0);
    vec4 surface = texelFetch(in_staticSurfaceRead, texel, 0);
    hit = StaticHit(kept.w == STATIC_SKY ? farPlane : kept.w, kept.xyz, surface.x, surface.y);
    return kept.w != STATIC_UNKNOWN;
}

void StaticCache_Store(ivec2 texel, StaticHit hit, float farPlane)
{
    imageStore(in_staticHit, texel, vec4(hit.normal, hit.t >= farPlane ? STATIC_SKY : hit.t));
    imageStore(in_staticSurface, texel, vec4(hit.material, hit.shadow, 0.0, 0.0));
}

// The kept colour; false while none is known, and for the sky.
bool StaticCache_LoadColour(ivec2 texel, out vec3 colour)
{
    vec4 kept = texelFetch(in_staticColourRead, texel, 0);
    colour = kept.rgb;
    return kept.a > 0.0;
}

void StaticCache_StoreColour(ivec2 texel, vec3 colour) { imageStore(in_staticColour, texel, vec4(colour, 1.0)); }

// The sky is noted in the colour image too: the renderer finds the tiles
// that need only the sky worked out, and the output pass behind a lower
// scale where the window-size picture shows the sky.
void StaticCache_StoreSky(ivec2 texel) { imageStore(in_staticColour, texel, vec4(0.0, 0.0, 0.0, -1.0)); }

#endif
