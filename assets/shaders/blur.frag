#version 450
#extension GL_GOOGLE_include_directive : require
// One direction of the separable bloom blur: three taps, the side ones 1.2
// texels out so that linear filtering blends in the texel beyond (together
// the 1-4-6-4-1 binomial over five texels), weighed by in_weight.  With
// BLUR_ADDS 1, the pass also adds the next smaller level's sum, magnified:
// the chain sums its levels from the smallest up, so that the output pass
// reads one.  With 2, it adds as well the close-in blur of the finer levels
// (bloom/near_blur.glsl), which the output pass would otherwise add at the
// render size: the chain's first level when it is the render size.
layout(constant_id = 0) const int BLUR_ADDS = 0;
layout(location = 10) uniform bool in_horizontal;
layout(location = 11) uniform vec2 in_resolution;
layout(location = 12) uniform float in_weight;
// For the close-in blur: one window pixel in render pixels, and how many
// levels it takes in (1 or 2).
layout(location = 13) uniform vec2 in_windowPixel;
layout(location = 14) uniform float in_nearLevels;
layout(location = 0, binding = 0) uniform sampler2D in_textures;
layout(location = 1, binding = 1) uniform sampler2D in_smallerSum;
layout(location = 2, binding = 2) uniform sampler2D in_bright;
layout(location = 0) out vec4 out_color;

#include "bloom/near_blur.glsl"

void main()
{
    vec2 texCoord = gl_FragCoord.xy / in_resolution;
    vec2 offset = in_horizontal ? vec2(1.2 / in_resolution.x, 0.0) : vec2(0.0, 1.2 / in_resolution.y);
    vec3 color = (texture(in_textures, texCoord - offset).rgb * 5.0) / 16.0
               + (texture(in_textures, texCoord).rgb * 6.0) / 16.0
               + (texture(in_textures, texCoord + offset).rgb * 5.0) / 16.0;
    color *= in_weight;
    if (BLUR_ADDS >= 1)
        color += texture(in_smallerSum, texCoord).rgb;
    if (BLUR_ADDS == 2)
        color = NearBlur(in_bright, texCoord, in_windowPixel, in_resolution, in_nearLevels) + color;
    out_color = vec4(color, 1.0);
}
