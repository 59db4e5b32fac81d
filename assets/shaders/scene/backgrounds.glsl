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

// The layers' shifts come from the renderer (in_snowLayerShift, worked out
// once per frame: SnowLayers.cpp), being the same for every pixel.
vec3 Background_Snow(float time, vec2 fragCoord, vec2 resolution)
{
    vec2 screenUv = fragCoord / resolution.x; // both axes over the width

    // Only 8 % of the cells hold a flake.  The software renderer works out
    // both sides of every branch, so the layers whose cell under this pixel
    // holds one are noted first (bit k * 11 + i - 1 for layer i of group k;
    // layer 0 of each group adds nothing), and only those flakes are drawn.
    uvec3 flakeLayers = uvec3(0u);
    for (int layer = 0; layer < 66; ++layer) {
        float cellSize = 2.0 + float(layer % 11 + 1) * 3.0; // deeper layers: more, smaller flakes
        vec2 uv = screenUv + in_snowLayerShift[layer];
        vec2 uvStep = ceil(uv * cellSize - 0.5) / cellSize;
        float omiVal = fract(sin(dot(uvStep, vec2(32.4691, 94.615))) * 31572.168);
        flakeLayers[layer >> 5] |= omiVal < 0.08 ? 1u << uint(layer & 31) : 0u;
    }

    // Every layer's flakes wobble alike, scaled by their cell size.
    float wobble1 = sin(2.5 * time) * 0.7;
    float wobble2 = cos(2.5 * time) * 0.7;
    float snow = 0.0;
    while (any(notEqual(flakeLayers, uvec3(0u)))) { // lowest layer first
        int word = flakeLayers.x != 0u ? 0 : (flakeLayers.y != 0u ? 1 : 2);
        uint bits = flakeLayers[word];
        flakeLayers[word] = bits & (bits - 1u);
        int layer = word * 32 + findLSB(bits);
        float fk = float(layer / 11);
        float cellSize = 2.0 + float(layer % 11 + 1) * 3.0;
        vec2 uv = screenUv + in_snowLayerShift[layer];
        vec2 uvStep = ceil(uv * cellSize - 0.5) / cellSize;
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
