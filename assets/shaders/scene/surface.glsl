// What light sees of a surface, and the snowflakes' own, which a flake's
// pixels share.  Needs noise.glsl.
#ifndef SCENE_SURFACE_GLSL
#define SCENE_SURFACE_GLSL

struct Surface {
    vec3 albedo; // may exceed 1 where a material should glow
    float metalness;
    float roughness; // the GGX alpha itself
};

// A snowflake (material 10 + variant): a shade between ice blue and white.
Surface SnowflakeSurface(float variant)
{
    float v = variant * 19.0 + 94.0;
    float t = noise(vec3(v)) * 0.7 + 0.3;
    return Surface(mix(vec3(0.2, 0.4, 0.6), vec3(0.95, 0.8, 1.0), t) * 1.4, 0.0, 1.6);
}

#endif
