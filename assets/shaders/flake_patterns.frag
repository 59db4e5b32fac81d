#version 450
#extension GL_GOOGLE_include_directive : require
// Every entry's snowflake pattern (eight texture-noise lookups), worked out
// once per frame into a 256 x 2 table rather than at every march step of
// every pixel.  Texel (entry, 0): bar rings, bar width, box height, box
// width; texel (entry, 1): the hexagon's turn and radius, 1 for an open star
// (0 for a plate), the chamfer.  Entries of other kinds get patterns that
// nothing reads.
layout(binding = 0) uniform sampler2D in_noiseTex;
layout(std430, binding = 0) readonly buffer SceneEntryBuffer { mat4 in_entries[]; };

layout(location = 0) out vec4 out_pattern;

#include "scene/shapes.glsl"

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    // The fraction of the type value, as the scene shader takes it.
    SnowflakePattern f = Snowflake_Pattern(fract(in_entries[texel.x][3].w));
    out_pattern = texel.y == 0 ? vec4(f.barIter, f.barWidth, f.boxHeight, f.boxWidth)
                               : vec4(f.hexIter, f.hexRadius, f.open ? 1.0 : 0.0, f.chamferRadius);
}
