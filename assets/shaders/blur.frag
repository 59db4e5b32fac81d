#version 450
// One direction of the separable bloom blur: three taps, the side ones 1.2
// texels out so that linear filtering blends in the texel beyond.
layout(location = 10) uniform bool in_horizontal;
layout(location = 11) uniform vec2 in_resolution;
layout(location = 0, binding = 0) uniform sampler2D in_textures;
layout(location = 0) out vec4 out_color;

void main()
{
    vec2 texCoord = gl_FragCoord.xy / in_resolution;
    vec2 offset = in_horizontal ? vec2(1.2 / in_resolution.x, 0.0) : vec2(0.0, 1.2 / in_resolution.y);
    vec3 color = (texture(in_textures, texCoord - offset).rgb * 5.0) / 16.0
               + (texture(in_textures, texCoord).rgb * 6.0) / 16.0
               + (texture(in_textures, texCoord + offset).rgb * 5.0) / 16.0;
    out_color = vec4(color, 1.0);
}
