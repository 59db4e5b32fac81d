// Surfaces and light: the material table, a Cook-Torrance microfacet BRDF,
// one point light with a soft shadow ray, and a flat ambient term.
#ifndef SCENE_LIGHTING_GLSL
#define SCENE_LIGHTING_GLSL

#include "bvh_march.glsl"
#include "surface.glsl"

mat2 rotate2d(float a) { return mat2(cos(a), -sin(a), sin(a), cos(a)); }

// Wavy dark and light brown grain.
vec3 WoodAlbedo(vec3 pos)
{
    float n = noise(pos);
    float woodNoise = (rotate2d(n) * pos.xy).x;
    float lerp = smoothstep(0.0, 0.75, abs(sin(woodNoise * 10.0 * PI) + 1.5) * 0.5);
    return mix(vec3(0.0552, 0.0168, 0.0), vec3(0.155, 0.045, 0.005), lerp) * 2.6;
}

// From glowing white-red at depth 0 through orange and red to near black.
vec3 FireAlbedo(float depth)
{
    float c1 = clamp(depth * 5.0 + 0.5, 0.0, 1.0);
    float c2 = clamp(depth * 5.0, 0.0, 1.0);
    float c3 = clamp(depth * 3.4 - 0.5, 0.0, 1.0);
    vec3 a = mix(vec3(8.0, 2.0, 2.0), vec3(2.25, 1.2, 0.3), c1);
    vec3 b = mix(a, vec3(1.875, 0.045, 0.0), c2);
    return mix(b, vec3(0.05, 0.02, 0.02), c3) * 1.2;
}

// Snowflakes are material 10 (its fraction picks the shade).
bool IsFlakeMaterial(float m) { return int(m) == 10; }

// pos is the world-space hit point, m the material value of the shape.
Surface MaterialProperties(vec3 pos, float time, float m)
{
    Surface s = Surface(vec3(0.5, 0.0, 0.0), 0.95, 0.05);
    float variant = fract(m);
    switch (int(m)) {
    case 0: // wood: platforms, frame, tree stumps
        s = Surface(WoodAlbedo(pos), 0.01, 0.01);
        break;
    case 1: { // snowy ground with sparkling crystals
        float glint = noise(pos * 35.0) + noise(vec3(m));
        vec3 albedo = vec3(0.78, 0.68, 0.7);
        if (glint > 1.5)
            albedo += vec3(0.1, 0.2, 0.5);
        s = Surface(albedo, 0.0, 0.6);
        break;
    }
    case 2: s = Surface(vec3(1.0, 0.1, 0.1), 1.0, 0.1); break; // player
    case 3: s = Surface(vec3(0.3, 1.5, 0.1), 1.0, 0.1); break; // helper
    case 4: // fir foliage, a shade per tree
        s = Surface(mix(vec3(0.04, 0.3, 0.15), vec3(0.2, 0.35, 0.43), variant), 0.0, 1.0);
        break;
    case 5: s = Surface(vec3(0.2), 1.0, 0.1); break; // snowman eyes
    case 6: s = Surface(vec3(0.8, 0.35, 0.1), 0.0, 0.4); break; // carrot
    case 7: { // snow; the nearly finished snowman pulses once every pi seconds
        vec3 albedo = vec3(0.95, 0.8, 1.0);
        if (variant > 0.95)
            albedo += albedo * (sin(time * 2.0) + 1.0) * 0.5 * (variant - 0.95) * 20.0;
        s = Surface(albedo, 0.0, 1.6);
        break;
    }
    case 10: s = SnowflakeSurface(variant); break;
    case 11: s = Surface(FireAlbedo(variant), 1.0, 0.04); break;
    default: break;
    }
    return s;
}

float Normal_DistributionGGX(float nDotH, float roughness)
{
    float a = nDotH * roughness;
    float k = roughness / (1.0 - nDotH * nDotH + a * a);
    return k * k * INV_PI;
}

float Geometry_RoughnessToKDirect(float roughness)
{
    float r = roughness + 1.0;
    return r * r / 8.0;
}

float Geometry_SchlickGGX(float v, float k) { return v / (v * (1.0 - k) + k); }

float Geometry_Smith(float nDotV, float nDotL, float k)
{
    return Geometry_SchlickGGX(nDotV, k) * Geometry_SchlickGGX(nDotL, k);
}

vec3 Fresnel_ApproximateF0(float metalness, vec3 albedo) { return mix(vec3(0.04), albedo, metalness); }

vec3 Fresnel_Schlick(float cosTheta, vec3 F0) { return F0 + (1.0 - F0) * pow(1.0 - cosTheta, 5.0); }

// Only the specular part is weighted by n.l; faces turned from the light are
// darkened by the shadow ray instead.
vec3 BRDF_CookTorrance(vec3 normal, vec3 view, vec3 lightDir, vec3 surfAlbedo, float surfMetalness,
                       float surfRoughness)
{
    vec3 halfView = normalize(view + lightDir);
    float nDotH = max(dot(normal, halfView), 0.0);
    float nDotV = max(dot(normal, view), 0.0);
    float nDotL = max(dot(normal, lightDir), 0.0);
    float hDotV = max(dot(halfView, view), 0.0);

    float N = Normal_DistributionGGX(nDotH, surfRoughness);
    float G = Geometry_Smith(nDotV, nDotL, Geometry_RoughnessToKDirect(surfRoughness));
    vec3 F = Fresnel_Schlick(hDotV, Fresnel_ApproximateF0(surfMetalness, surfAlbedo));

    vec3 kS = F;
    vec3 kD = (1.0 - kS) * (1.0 - surfMetalness);
    vec3 specular = F * (N * G) / max(4.0 * nDotV * nDotL, 0.00001);
    return kD * surfAlbedo * INV_PI + specular * nDotL;
}

#include "LightPosition.h"
const vec3 light1Pos = vec3(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z);
// Some three times as far as the snowman's noise moves its surface (0.1 %
// of 10 units); about a pixel and a half at the playfield's distance in the
// 1024 x 768 window.
const float SHADOW_RAY_LIFT = 0.03;
const vec3 light1Color = vec3(700.0, 700.0, 1000.0); // cool moonlight

// A hit lit by the light as if nothing stood in its way, and the shadow ray
// that says how much of that light arrives: the colour is
// ambient + direct x shadow.
struct LitHit {
    vec3 ambient;
    vec3 direct;
    vec3 lightDir;
    vec3 shadowOrigin;
    bool castsShadow; // snowflakes and fireballs (materials 10 and up) are never shadowed
};

// A hit on surface `s` of `material`, lit.
LitHit LightSurface(Surface s, vec3 hitPos, vec3 hitNormal, vec3 viewDir, float material)
{
    vec3 toLight = light1Pos - hitPos;
    vec3 light1Dir = normalize(toLight);
    float light1Dist = length(toLight);
    float light1Attn = 1.0 / (light1Dist * light1Dist);
    vec3 light1BRDF = BRDF_CookTorrance(hitNormal, viewDir, light1Dir, s.albedo, s.metalness, s.roughness);

    LitHit lit;
    lit.ambient = 0.2 * s.albedo;
    lit.direct = light1Color * light1Attn * light1BRDF;
    lit.lightDir = light1Dir;
    // A hit can land a little inside the surface (the snowman's noise jumps,
    // fBlob and the hills are no true distances); a shadow ray starting there
    // would stop at once and leave a lit point dark.  It starts a little
    // outside instead: off the surface along the normal turned towards the
    // camera (the camera sees only surfaces that face it), and a little along
    // its way to the light, which also carries it out where the snowman's
    // noise tilts the normal.
    vec3 liftDir = faceforward(hitNormal, -viewDir, hitNormal) + light1Dir;
    lit.shadowOrigin = hitPos + liftDir * SHADOW_RAY_LIFT;
    lit.castsShadow = material < 10.0;
    return lit;
}

// A hit lit as its material says.
LitHit LightHit(vec3 hitPos, vec3 hitNormal, vec3 viewDir, float material)
{
    return LightSurface(MaterialProperties(hitPos, g_timeSec, material), hitPos, hitNormal, viewDir, material);
}

// The light's share that reaches a hit, 0 blocked to 1 in full light,
// soft in between, past the gathered shapes of `which` (SCENE_ALL, or
// SCENE_STATIC for the static scene's own shadow).  The entries along the
// shadow ray must be gathered.
float LightShadow(vec3 lightDir, vec3 shadowOrigin, int which)
{
    return RayMarch_Shadow(lightDir, shadowOrigin, 25.0, 0.0, 100.0, 0.01, which);
}

#endif
