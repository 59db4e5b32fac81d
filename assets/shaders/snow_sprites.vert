#version 450
#extension GL_GOOGLE_include_directive : require
// A picture's falling snow (SnowPicture.h): one point per flake that can
// show (snowFlakeSprites), covering the pixels the flake can reach, which
// snow_sprites.frag draws.  What is the same for
// all of a flake's pixels is worked out here, once.
layout(location = 0) uniform vec2 in_resolution;
layout(location = 7) uniform uint in_frameCount;
layout(location = 16) uniform vec2 in_snowLayerShift[66];
// Per sprite: the flake's two list words (layer and column, row), then its
// pixels' columns and rows, each as first | last << 16, inclusive.
layout(std430, binding = 4) readonly buffer SnowSprites { uvec4 in_sprites[]; };
// The flake (SnowFlake's members), its layer's shift and the sprite's pixels.
layout(location = 0) flat out vec4 out_cellAndShift;
layout(location = 1) flat out vec4 out_sizeXCentre;
layout(location = 2) flat out uvec2 out_pixels;

// STEPS_PER_SECOND: the frame count above counts playing steps.
#include "StepLength.h"
#include "scene/snow_flake.glsl"

void main()
{
    uvec4 sprite = in_sprites[gl_VertexID];
    uint layer = sprite.x & 0x7Fu;
    int column = int(sprite.x >> 16u) - SNOW_FLAKE_COLUMN_BIAS;
    // As the scene shader counts the time.
    float time = float(in_frameCount) / float(STEPS_PER_SECOND);
    SnowFlake flake = SnowFlakeOf(layer, column, int(sprite.y), SnowWobble(time));
    out_cellAndShift = vec4(flake.cell, in_snowLayerShift[layer]);
    out_sizeXCentre = vec4(flake.cellSize, flake.x, flake.centre);
    out_pixels = sprite.zw;

    vec2 first = vec2(float(sprite.z & 0xFFFFu), float(sprite.w & 0xFFFFu));
    vec2 end = vec2(float(sprite.z >> 16u), float(sprite.w >> 16u)) + 1.0;
    // A square over the box, centred on it: its centre is a pixel of the
    // picture, so the point is never clipped away.
    gl_Position = vec4((first + end) / in_resolution - 1.0, 0.0, 1.0);
    gl_PointSize = max(end.x - first.x, end.y - first.y);
}
