#version 450
// The final picture: scene colour plus the five blurred bloom levels, through
// the fitted ACES filmic curve.  No gamma is applied.
layout(location = 11) uniform vec2 in_resolution;
layout(location = 0, binding = 0) uniform sampler2D in_textures[6]; // locations 0 to 5
layout(location = 0) out vec4 out_color;

vec3 Tonemap_ACES(vec3 x)
{
    return x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14);
}

void main()
{
    vec2 texCoord = gl_FragCoord.xy / in_resolution;
    vec3 color = vec3(0.0);
    for (int p = 0; p < 6; ++p)
        color += texture(in_textures[p], texCoord).rgb;
    color = Tonemap_ACES(color);
    out_color = vec4(color, 1.0);
}
