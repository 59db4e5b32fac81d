#version 450
#extension GL_GOOGLE_include_directive : require
// The frame's snowflakes at the window's own size (WindowFlakes.h): one
// point per flake over the pixels its box can cover, which
// window_flakes.frag draws.  What all of a flake's pixels share is worked
// out here, once: its surface.
#include "scene/scene_inputs.glsl"
#include "scene/noise.glsl"
#include "scene/surface.glsl"

// Per sprite: the flake's entry, then its pixels' columns and rows, each as
// first | last << 16, inclusive.
layout(std430, binding = 4) readonly buffer FlakeSprites { uvec4 in_sprites[]; };
layout(location = 0) flat out uvec3 out_sprite;
layout(location = 1) flat out vec4 out_albedoMetalness;
layout(location = 2) flat out float out_roughness;

void main()
{
    uvec4 sprite = in_sprites[gl_VertexID];
    out_sprite = sprite.xyz;
    // The variant as the flake's material value (10 + its fraction) carries it.
    Surface surface = SnowflakeSurface(fract(10.0 + fract(in_entries[sprite.x][3].w)));
    out_albedoMetalness = vec4(surface.albedo, surface.metalness);
    out_roughness = surface.roughness;

    vec2 first = vec2(float(sprite.y & 0xFFFFu), float(sprite.z & 0xFFFFu));
    vec2 end = vec2(float(sprite.y >> 16u), float(sprite.z >> 16u)) + 1.0;
    // A square over the box, centred on it: its centre is a pixel of the
    // picture, so the point is never clipped away.
    gl_Position = vec4((first + end) / in_resolution - 1.0, 0.0, 1.0);
    gl_PointSize = max(end.x - first.x, end.y - first.y);
}
