#version 450
#extension GL_GOOGLE_include_directive : require
// One flake of the falling snow over its sprite's pixels (snow_sprites.vert),
// added into the picture's snow (the snow's brightness, in alpha; the
// picture holds the stars in rgb: SnowPicture).  A sprite's square reaches
// past its box on the shorter side, where another sprite of the same flake
// may lie: those pixels are left to it.
// RESTORES_STARS: the program that puts the stars back, in squares all over
// a new picture or for a new field: the star field's steady part from
// `in_stars`, looked up as the scene shader's sky looks it up, no snow.
// EMPTIES_SNOW: the program that takes the snow away under last frame's
// sprites, drawn into alpha alone: the flakes never wrote the stars, so
// they are still there.
layout(constant_id = 0) const bool RESTORES_STARS = false;
layout(constant_id = 1) const bool EMPTIES_SNOW = false;
layout(location = 0) uniform vec2 in_resolution;
layout(binding = 15) uniform sampler2D in_stars;
layout(location = 0) flat in vec4 in_cellAndShift;
layout(location = 1) flat in vec4 in_sizeXCentre;
layout(location = 2) flat in uvec2 in_pixels;
// The flake's light in every channel: a picture of the snow alone keeps the
// first, one over the stars the fourth.
layout(location = 0) out vec4 out_snow;

#include "scene/snow_flake.glsl"

void main()
{
    // No snow anywhere is no harm: all of last frame's lies in its squares.
    if (EMPTIES_SNOW) {
        out_snow = vec4(0.0);
        return;
    }
    uvec2 pixel = uvec2(gl_FragCoord.xy);
    uvec2 first = in_pixels & 0xFFFFu;
    uvec2 last = in_pixels >> 16u;
    if (any(lessThan(pixel, first)) || any(greaterThan(pixel, last)))
        discard;
    if (RESTORES_STARS) {
        out_snow = vec4(textureLod(in_stars, gl_FragCoord.xy / in_resolution, 0.0).rgb, 0.0);
        return;
    }
    SnowFlake flake;
    flake.cell = in_cellAndShift.xy;
    flake.cellSize = in_sizeXCentre.x;
    flake.x = in_sizeXCentre.y;
    flake.centre = in_sizeXCentre.zw;
    vec2 screenUv = gl_FragCoord.xy / in_resolution.x; // both axes over the width
    out_snow = vec4(SnowFlakeLight(flake, screenUv + in_cellAndShift.zw));
}
