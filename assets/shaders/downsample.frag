#version 450
// Halves a bloom level: the target's pixel centre sits on the corner of four
// source texels, so one linear lookup averages them.
layout(location = 1) uniform vec2 in_resolution;
layout(location = 0, binding = 0) uniform sampler2D in_texture;
layout(location = 0) out vec4 out_color;

void main()
{
    vec2 texCoord = gl_FragCoord.xy / in_resolution;
    out_color = vec4(texture(in_texture, texCoord).rgb, 1.0);
}
