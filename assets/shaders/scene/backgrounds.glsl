// The night sky behind everything: a blue gradient with twinkling stars, and
// layers of falling snow.  Everything is hashed from pixel, cell and time, so
// the same frame looks the same on every run.  The includer declares
// in_noiseTex and in_snowLayerShift.
#ifndef SCENE_BACKGROUNDS_GLSL
#define SCENE_BACKGROUNDS_GLSL

#include "stars.glsl"

// The window's size in pixels; the stars are placed in window pixels.
layout(location = 9) uniform vec2 in_windowSize;
// The star field of a picture's pixels, drawn once per size (sky_stars.frag,
// StarField.h): at the window's size each pixel's own stars, in a smaller
// picture the window pixels each pixel covers, averaged.
layout(binding = 5) uniform sampler2D in_starSteady; // a: the glint's twinkle phase
layout(binding = 6) uniform sampler2D in_starGlint;

// The stars at a pixel of a `resolution` picture that covers the whole
// window, from the star field: at the window's size the window pixel's own,
// in a smaller picture the average of the window pixels the pixel covers.
// Only the twinkle is worked out here.
vec3 Background_StarLight(float time, vec2 fragCoord, vec2 resolution)
{
    vec2 at = fragCoord / resolution;
    vec4 steady = textureLod(in_starSteady, at, 0.0);
    vec3 glint = textureLod(in_starGlint, at, 0.0).rgb;
    float twinkle = StarTwinkle(time, steady.a);
    return steady.rgb + glint * (twinkle * twinkle);
}

// The sky's gradient at a pixel of such a picture: it is linear, so its
// average over the window pixels is its value at the middle.
vec3 Background_Gradient(vec2 fragCoord, vec2 resolution)
{
    return SkyGradient(fragCoord.y * (in_windowSize.y / resolution.y), in_windowSize.y);
}

// The flakes that can show in each 16 x 16 screen tile, listed per frame by
// the renderer (SnowFlakeTiles.h has the layout): word t is where tile t's
// entries start, word t + 1 where they end; two words per flake.
layout(std430, binding = 3) readonly buffer SnowFlakeTileList { uint in_snowFlakeTiles[]; };

#include "snow_flake.glsl"

// Falling snow: 6 groups of 11 layers of cells, 8 % of them holding a flake
// (SnowHash.h says which, the same on the CPU).  The layers' shifts come
// from the renderer (in_snowLayerShift, worked out once per frame:
// SnowLayers.cpp), being the same for every pixel.  Only the flakes listed
// for the pixel's tile are looked at (lowest layer first), each only where
// the pixel lies in its cell; every other layer's cell under the pixel
// holds no flake that reaches it.
vec3 Background_Snow(float time, vec2 fragCoord, vec2 resolution)
{
    vec2 screenUv = fragCoord / resolution.x; // both axes over the width
    uint tilesAcross = (uint(resolution.x) + 15u) / 16u;
    uint tile = uint(fragCoord.y) / 16u * tilesAcross + uint(fragCoord.x) / 16u;
    uint first = in_snowFlakeTiles[tile];
    uint end = in_snowFlakeTiles[tile + 1u];

    vec2 wobble = SnowWobble(time);
    float snow = 0.0;
    for (uint entry = first; entry < end; entry += 2u) {
        uint word = in_snowFlakeTiles[entry];
        uint layer = word & 0x7Fu;
        int column = int(word >> 16u) - SNOW_FLAKE_COLUMN_BIAS;
        int row = int(in_snowFlakeTiles[entry + 1u]);
        snow += SnowFlakeLight(SnowFlakeOf(layer, column, row, wobble), screenUv + in_snowLayerShift[layer]);
    }
    return SNOW_COLOUR * snow;
}

#endif
