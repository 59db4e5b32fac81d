#version 450
#extension GL_GOOGLE_include_directive : require
// The light of the snowflakes drawn at the window's size, for the bloom: the
// scene pass leaves them out of its bright part, which is at the render
// size.  Each render pixel over a flake's outline takes the mean bright
// part of the window pixels it covers (those whose centres lie in it), over
// what the scene pass left there: blended ONE, ONE_MINUS_SRC_ALPHA, alpha
// the flakes' share of those window pixels.  Where the scene pixel saw
// another moving shape, or kept its flake, its bright part stands.
#include "scene/bright_part.glsl"
#include "scene/scene_marks.glsl"

layout(location = 0) flat in uvec3 in_sprite; // entry, columns, rows
layout(location = 6) uniform vec2 in_resolution; // the render size
layout(binding = 11) uniform sampler2D in_windowFlakes; // window_flakes.frag's picture
layout(binding = 12) uniform sampler2D in_scene;        // the scene target: its marks
layout(location = 0) out vec4 out_bright;

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 first = ivec2(in_sprite.y & 0xFFFFu, in_sprite.z & 0xFFFFu);
    ivec2 last = ivec2(in_sprite.y >> 16u, in_sprite.z >> 16u);
    if (any(lessThan(pixel, first)) || any(greaterThan(pixel, last)))
        discard;
    float mark = texelFetch(in_scene, pixel, 0).a;
    if (MarkIs(mark, MARK_MOVING) || MarkIs(mark, MARK_FLAKE))
        discard;
    ivec2 window = textureSize(in_windowFlakes, 0);
    vec2 perPixel = vec2(window) / in_resolution;
    ivec2 from = ivec2(ceil(vec2(pixel) * perPixel - 0.5));
    ivec2 to = min(ivec2(ceil(vec2(pixel + 1) * perPixel - 0.5)), window) - 1;
    vec3 bright = vec3(0.0);
    float share = 0.0;
    for (int y = from.y; y <= to.y; ++y)
        for (int x = from.x; x <= to.x; ++x) {
            vec4 flake = texelFetch(in_windowFlakes, ivec2(x, y), 0);
            bright += BrightPart(flake.rgb);
            share += flake.a;
        }
    float count = float((to.x - from.x + 1) * (to.y - from.y + 1));
    out_bright = vec4(bright, share) / count;
}
