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
const int SNOW_FLAKE_COLUMN_BIAS = 32768;

#include "SnowHash.h"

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

    // Every layer's flakes wobble alike, scaled by their cell size.
    float wobble1 = sin(2.5 * time) * 0.7;
    float wobble2 = cos(2.5 * time) * 0.7;
    float snow = 0.0;
    for (uint entry = first; entry < end; entry += 2u) {
        uint word = in_snowFlakeTiles[entry];
        uint layer = word & 0x7Fu;
        int column = int(word >> 16u) - SNOW_FLAKE_COLUMN_BIAS;
        int row = int(in_snowFlakeTiles[entry + 1u]);
        float cellSize = 2.0 + float(layer % 11u + 1u) * 3.0; // deeper layers: more, smaller flakes
        vec2 uv = screenUv + in_snowLayerShift[layer];
        vec2 cell = ceil(uv * cellSize - 0.5);
        if (cell != vec2(float(column), float(row)))
            continue;
        vec2 uvStep = cell / cellSize;
        uint cellHash = snowCellHash(column, row, layer);
        float x = snowFlakeX(cellHash);
        float y = snowFlakeY(cellHash);
        float randomMagnitude1 = wobble1 / cellSize;
        float randomMagnitude2 = wobble2 / cellSize;
        float d = 5.0 * distance(uvStep + vec2(x * sin(y), y) * randomMagnitude1 + vec2(y, x) * randomMagnitude2, uv);
        snow += (x + 1.0) * 0.4 * clamp(1.9 - d * (15.0 + 6.3 * x) * cellSize / 1.4, 0.0, 1.0);
    }
    return vec3(0.95, 0.7, 1.0) * snow; // lavender-white
}

#endif
