// The night sky behind everything: a blue gradient with twinkling stars, and
// layers of falling snow.  Everything is hashed from pixel, cell and time, so
// the same frame looks the same on every run.
#ifndef SCENE_BACKGROUNDS_GLSL
#define SCENE_BACKGROUNDS_GLSL

#include "noise.glsl"

vec3 StarColor(vec2 fragCoord)
{
    return vec3(noise(vec3(fragCoord, 53.32)),
                noise(vec3(fragCoord - vec2(7.65, 3.81), 4.174)),
                noise(vec3(fragCoord + vec2(2.765, 6.12), 107.876)));
}

vec3 Background_StarryGradient(float time, vec2 fragCoord, vec2 resolution)
{
    vec2 starPos = floor(fragCoord * 0.033333335); // 30-pixel cells
    float starValue = noise(vec3(starPos, 61.7639));
    vec2 texel = fragCoord / resolution;

    vec3 color = vec3(0.0);
    if (starValue > 0.92) {
        // A sharp four-pointed glint, each star twinkling in its own phase.
        vec2 starCenter = starPos * 30.0 + vec2(15.0);
        float t = 0.9 + 0.2 * sin(time + (starValue - 0.92) / 0.08 * 45.0);
        float brightness = (1.0 - distance(fragCoord, starCenter) / 15.0) * t * t
                           / (abs(fragCoord.y - starCenter.y) * abs(fragCoord.x - starCenter.x));
        color = StarColor(fragCoord) * brightness;
    } else if (noise(vec3(fragCoord, -41.428)) > 0.81) {
        color = StarColor(fragCoord) * 1.3;
    }

    float vertGrad = (1.0 - texel.y) * 0.25; // brightest at the bottom
    color += vec3(0.4, 0.8, 1.0) * vertGrad + noise(vec3(fragCoord * 17.3, 491.03)) * 0.01;
    return color;
}

// The flakes that can show in each 16 x 16 screen tile, listed per frame by
// the renderer (SnowFlakeTiles.h has the layout): word t is where tile t's
// entries start, word t + 1 where they end; two words per flake.
layout(std430, binding = 3) readonly buffer SnowFlakeTileList { uint in_snowFlakeTiles[]; };
const uint SNOW_FLAKE_CHECK = 0x80u;
const int SNOW_FLAKE_COLUMN_BIAS = 32768;

// Falling snow: 6 groups of 11 layers of cells, 8 % of them holding a flake.
// The layers' shifts come from the renderer (in_snowLayerShift, worked out
// once per frame: SnowLayers.cpp), being the same for every pixel.  Only the
// flakes listed for the pixel's tile are looked at (lowest layer first),
// each only where the pixel lies in its cell; every other layer's cell under
// the pixel holds no flake that reaches it.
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
        int layer = int(word & 0x7Fu);
        float fk = float(layer / 11);
        float cellSize = 2.0 + float(layer % 11 + 1) * 3.0; // deeper layers: more, smaller flakes
        vec2 uv = screenUv + in_snowLayerShift[layer];
        vec2 cell = ceil(uv * cellSize - 0.5);
        vec2 flakeCell = vec2(float(int(word >> 16u) - SNOW_FLAKE_COLUMN_BIAS),
                              float(int(in_snowFlakeTiles[entry + 1u])));
        if (cell != flakeCell)
            continue;
        vec2 uvStep = cell / cellSize;
        // A cell the renderer could not call for sure: its own hash says.
        if ((word & SNOW_FLAKE_CHECK) != 0u && fract(sin(dot(uvStep, vec2(32.4691, 94.615))) * 31572.168) >= 0.08)
            continue;
        float x = fract(sin(dot(uvStep, vec2(12.9898 + 12.0 * fk, 78.233 + 315.156 * fk))) * 43758.547
                        + 12.0 * fk) - 0.5;
        float y = fract(sin(dot(uvStep, vec2(62.2364 + 23.0 * fk, 94.674 + 95.0 * fk))) * 62159.844
                        + 12.0 * fk) - 0.5;
        float randomMagnitude1 = wobble1 / cellSize;
        float randomMagnitude2 = wobble2 / cellSize;
        float d = 5.0 * distance(uvStep + vec2(x * sin(y), y) * randomMagnitude1 + vec2(y, x) * randomMagnitude2, uv);
        snow += (x + 1.0) * 0.4 * clamp(1.9 - d * (15.0 + 6.3 * x) * cellSize / 1.4, 0.0, 1.0);
    }
    return vec3(0.95, 0.7, 1.0) * snow; // lavender-white
}

#endif
