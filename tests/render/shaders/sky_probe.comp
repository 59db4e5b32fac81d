#version 450
#extension GL_GOOGLE_include_directive : require
// The sky of one picture, a pixel per invocation, for the sky tests.  Mode
// 0: the falling snow's brightness as it is defined, every layer's flakes
// looked up at every pixel.  Mode 1: the stars and the gradient as the scene
// shader draws them in a picture of in_resolution pixels (from the star
// field bound).  Mode 2: the window's stars and gradient as they are
// defined, worked out at every window pixel.  Mode 3: the snow's hash of
// each cell in SnowCells, one per invocation.
layout(local_size_x = 64) in;

layout(location = 0) uniform vec2 in_resolution;
layout(location = 1) uniform float in_time;
layout(location = 2) uniform int in_mode;
layout(location = 16) uniform vec2 in_snowLayerShift[66];
layout(binding = 0) uniform sampler2D in_noiseTex;
#include "scene/backgrounds.glsl"

// One per pixel: mode 0, the snow's brightness in x; modes 1 and 2, the
// stars.
layout(std430, binding = 4) writeonly buffer Results { vec4 results[]; };
// Mode 3: cells as (column, row, layer, 0), and per cell the hash, the
// flake's x and y as bits, and 1 where the cell holds a flake.
layout(std430, binding = 5) readonly buffer SnowCells { ivec4 snowCells[]; };
layout(std430, binding = 6) writeonly buffer SnowCellHashes { uvec4 snowCellHashes[]; };

// Every layer of every group, at every pixel.
float EveryLayerSnow(float time, vec2 fragCoord, vec2 resolution)
{
    vec2 screenUv = fragCoord / resolution.x;
    float snow = 0.0;
    for (int k = 0; k < 6; ++k) {
        for (int i = 1; i < 12; ++i) {
            float cellSize = 2.0 + float(i) * 3.0;
            vec2 uv = screenUv + in_snowLayerShift[k * 11 + i - 1];
            vec2 cell = ceil(uv * cellSize - 0.5);
            vec2 uvStep = cell / cellSize;
            uint cellHash = snowCellHash(int(cell.x), int(cell.y), uint(k * 11 + i - 1));
            float x = snowFlakeX(cellHash);
            float y = snowFlakeY(cellHash);
            float randomMagnitude1 = sin(2.5 * time) * 0.7 / cellSize;
            float randomMagnitude2 = cos(2.5 * time) * 0.7 / cellSize;
            float d = 5.0 * distance(uvStep + vec2(x * sin(y), y) * randomMagnitude1 + vec2(y, x) * randomMagnitude2,
                                     uv);
            if (snowCellHasFlake(cellHash))
                snow += (x + 1.0) * 0.4 * clamp(1.9 - d * (15.0 + 6.3 * x) * cellSize / 1.4, 0.0, 1.0);
        }
    }
    return snow;
}

void main()
{
    uint index = gl_GlobalInvocationID.x;
    if (in_mode == 3) {
        if (index >= uint(snowCells.length()))
            return;
        ivec4 cell = snowCells[index];
        uint cellHash = snowCellHash(cell.x, cell.y, uint(cell.z));
        snowCellHashes[index] = uvec4(cellHash, floatBitsToUint(snowFlakeX(cellHash)),
                                      floatBitsToUint(snowFlakeY(cellHash)), snowCellHasFlake(cellHash) ? 1u : 0u);
        return;
    }
    uint width = uint(in_resolution.x);
    if (index >= width * uint(in_resolution.y))
        return;
    vec2 fragCoord = vec2(float(index % width), float(index / width)) + 0.5;
    if (in_mode == 1) {
        vec3 steady = textureLod(in_starSteady, fragCoord / in_resolution, 0.0).rgb;
        results[index] = vec4(steady + Background_Glint(in_time, fragCoord, in_resolution)
                                  + Background_Gradient(fragCoord, in_resolution), 0.0);
        return;
    }
    if (in_mode == 2) {
        results[index] = vec4(Background_StarryGradient(in_time, fragCoord, in_resolution), 0.0);
        return;
    }
    results[index] = vec4(EveryLayerSnow(in_time, fragCoord, in_resolution), 0.0, 0.0, 0.0);
}
