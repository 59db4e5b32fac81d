#version 450
// The final picture: scene colour plus the five blurred bloom levels, through
// the fitted ACES filmic curve.  No gamma is applied.
layout(location = 11) uniform vec2 in_resolution;
layout(location = 0, binding = 0) uniform sampler2D in_textures[6]; // locations 0 to 5
layout(location = 0) out vec4 out_color;
// Behind a lower render scale: the static scene's lit colour at the
// window's own size (alpha 1 where known, -1 for the sky).  The scene
// target's alpha marks what each of its pixels saw: 0.5 and up a static
// surface (1 lit as always, less where a moving shadow darkens it, by as
// much), 0.25 a moving shape, 0 the sky.
layout(location = 12) uniform bool in_fullSizeStatic;
layout(binding = 6) uniform sampler2D in_fullSizeColour;

// The scene colour at this window pixel, from the four scene pixels around
// it, each taken for what it saw: where the window pixel shows a static
// surface, the static ones give its own window-size colour (shaded as they
// are) and sky ones are left out; where it shows the sky, static ones are
// left out.  So an outline against the sky stays as sharp as the window.
vec3 SceneColour(vec2 texCoord)
{
    vec4 scene = texture(in_textures[0], texCoord);
    if (!in_fullSizeStatic)
        return scene.rgb;
    vec4 kept = texelFetch(in_fullSizeColour, ivec2(gl_FragCoord.xy), 0);
    if (kept.a == 0.0)
        return scene.rgb; // not filled yet
    // Gathered texels, in the order (0,1) (1,1) (1,0) (0,0), and their
    // bilinear weights.
    vec4 marks = textureGather(in_textures[0], texCoord, 3);
    vec2 f = fract(texCoord * vec2(textureSize(in_textures[0], 0)) - 0.5);
    vec4 weights = vec4((1.0 - f.x) * f.y, f.x * f.y, f.x * (1.0 - f.y), (1.0 - f.x) * (1.0 - f.y));
    vec4 isStatic = step(0.5, marks);
    if (kept.a > 0.0 && isStatic == vec4(1.0))
        return clamp(kept.rgb * dot(weights, marks * 2.0 - 1.0), 0.0, 1.0);
    if (isStatic == vec4(0.0))
        return scene.rgb;
    mat4x3 texels = transpose(mat3x4(textureGather(in_textures[0], texCoord, 0),
                                     textureGather(in_textures[0], texCoord, 1),
                                     textureGather(in_textures[0], texCoord, 2)));
    vec3 colour = vec3(0.0);
    float total = 0.0;
    for (int k = 0; k < 4; ++k) {
        bool staticTexel = isStatic[k] != 0.0;
        bool skyTexel = marks[k] < 0.125;
        // Across an outline between the sky and a static surface.
        if ((kept.a < 0.0 && staticTexel) || (kept.a > 0.0 && skyTexel))
            continue;
        vec3 texel = staticTexel ? clamp(kept.rgb * (marks[k] * 2.0 - 1.0), 0.0, 1.0) : texels[k];
        colour += weights[k] * texel;
        total += weights[k];
    }
    return total > 0.0 ? colour / total : scene.rgb;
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
