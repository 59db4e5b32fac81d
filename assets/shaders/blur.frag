#version 450
// One direction of the separable bloom blur: three taps, the side ones 1.2
// texels out so that linear filtering blends in the texel beyond (together
// the 1-4-6-4-1 binomial over five texels), weighed by in_weight.  Built
// with BLUR_ADDS_SMALLER, the pass also adds the next smaller level's sum,
// magnified: the chain sums its levels from the smallest up, so that the
// output pass reads one.
layout(constant_id = 0) const bool BLUR_ADDS_SMALLER = false;
layout(location = 10) uniform bool in_horizontal;
layout(location = 11) uniform vec2 in_resolution;
layout(location = 12) uniform float in_weight;
layout(location = 0, binding = 0) uniform sampler2D in_textures;
layout(location = 1, binding = 1) uniform sampler2D in_smallerSum;
layout(location = 0) out vec4 out_color;

void main()
{
    vec2 texCoord = gl_FragCoord.xy / in_resolution;
    vec2 offset = in_horizontal ? vec2(1.2 / in_resolution.x, 0.0) : vec2(0.0, 1.2 / in_resolution.y);
    vec3 color = (texture(in_textures, texCoord - offset).rgb * 5.0) / 16.0
               + (texture(in_textures, texCoord).rgb * 6.0) / 16.0
               + (texture(in_textures, texCoord + offset).rgb * 5.0) / 16.0;
    color *= in_weight;
    if (BLUR_ADDS_SMALLER)
        color += texture(in_smallerSum, texCoord).rgb;
    out_color = vec4(color, 1.0);
}
