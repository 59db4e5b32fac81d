#version 450
// The final picture: scene colour plus the five blurred bloom levels, through
// the fitted ACES filmic curve.  No gamma is applied.
layout(location = 11) uniform vec2 in_resolution;
layout(location = 0, binding = 0) uniform sampler2D in_textures[6]; // locations 0 to 5
layout(location = 0) out vec4 out_color;
// Behind a lower render scale: the static scene's lit colour at the
// window's own size (alpha 1 where known), shown wherever every scene pixel
// the lookup blends saw a static surface (their alpha 0.5 and up: 1 lit as
// always, less where a moving shadow darkens it, by as much).
layout(location = 12) uniform bool in_fullSizeStatic;
layout(binding = 6) uniform sampler2D in_fullSizeColour;

vec3 SceneColour(vec2 texCoord)
{
    vec4 scene = texture(in_textures[0], texCoord);
    if (in_fullSizeStatic) {
        vec4 kept = texelFetch(in_fullSizeColour, ivec2(gl_FragCoord.xy), 0);
        vec4 marks = textureGather(in_textures[0], texCoord, 3); // (0,1) (1,1) (1,0) (0,0)
        if (kept.a != 0.0 && min(min(marks.x, marks.y), min(marks.z, marks.w)) >= 0.5) {
            vec2 f = fract(texCoord * vec2(textureSize(in_textures[0], 0)) - 0.5);
            vec4 shade = marks * 2.0 - 1.0;
            float ratio = mix(mix(shade.w, shade.z, f.x), mix(shade.x, shade.y, f.x), f.y);
            return clamp(kept.rgb * ratio, 0.0, 1.0); // as the scene target keeps colours
        }
    }
    return scene.rgb;
}

vec3 Tonemap_ACES(vec3 x)
{
    return x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14);
}

void main()
{
    vec2 texCoord = gl_FragCoord.xy / in_resolution;
    vec3 color = SceneColour(texCoord);
    for (int p = 1; p < 6; ++p)
        color += texture(in_textures[p], texCoord).rgb;
    color = Tonemap_ACES(color);
    out_color = vec4(color, 1.0);
}
