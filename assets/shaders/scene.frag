#version 450
#extension GL_GOOGLE_include_directive : require
// The scene pass: one camera ray per pixel, gathered against the BVH and
// ray-marched; hits are lit, misses show the night sky.  Where the ray meets
// the static scene is kept from frame to frame (scene/static_cache.glsl), so
// a frame marches only the moving shapes in front of it.  Writes the colour
// and the part of it bright enough to bloom.
#include "scene/scene_inputs.glsl"

layout(location = 0) out vec4 out_color;
layout(location = 1) out vec4 out_brightColor;

// The program for screen tiles whose every pixel has its static colour kept
// and where nothing moving is near: it only takes that colour.  The driver
// drops the rest of main() from it, and this part from the full program.
layout(constant_id = 0) const bool SCENE_KEPT_TILES = false;
// The program for tiles whose kept static scene is not filled yet: it
// scales the small stand-in picture up (StandInPicture.h).
layout(constant_id = 1) const bool SCENE_STAND_IN_TILES = false;
// The program that fills the window-size kept static scene behind a lower
// render scale: the static scene alone, lit with the static scene's shadow
// alone, so that every hit's colour can be kept at once.  Nothing reads
// what it draws.
layout(constant_id = 2) const bool SCENE_STATIC_FILL = false;
// The program for screen tiles that hold some sky, where every other pixel
// has its static colour kept and nothing moving is near: the sky is worked
// out there, and no ray walks the scene.
layout(constant_id = 3) const bool SCENE_SKY_TILES = false;
// The program for screen tiles, their static hits kept, where no camera ray
// can meet anything moving (a moving shadow may fall there): the camera ray
// walks nothing, and only the light is worked out.
layout(constant_id = 4) const bool SCENE_LIT_TILES = false;
// The program for screen tiles of sky alone where the stars hold no glint
// and nothing moving is near: the sky's gradient, its steady stars and its
// snow, nothing looked up besides.
layout(constant_id = 5) const bool SCENE_CLEAR_SKY_TILES = false;
layout(binding = 3) uniform sampler2D in_standInColour;
layout(binding = 4) uniform sampler2D in_standInBright;

#include "scene/bvh_march.glsl"
#include "scene/lighting.glsl"
#include "scene/backgrounds.glsl"
#include "scene/scene_marks.glsl"
#include "scene/bright_part.glsl"
#if !defined(SCENE_MARCH_EVERY_ENTRY) && !defined(SCENE_MARCH_STEP_COUNT)
#define SCENE_STATIC_CACHE
#include "scene/static_cache.glsl"
#endif

// Behind a lower render scale the output pass adds the window's own stars
// and falling snow where the sky shows (a scene pixel covers several window
// pixels, and stars and the smallest flakes are a pixel or two wide): the
// scene colour leaves them out, while its bright part keeps them for the
// bloom.
layout(location = 10) uniform bool in_skyDetailLater;
// Then the snowflakes too are drawn at the window's size (window_flakes.frag)
// and shown over the picture: the scene colour and its bright part show
// what lies behind a flake, and the flakes' light joins the bright part
// later (flake_bright.frag).
layout(location = 11) uniform bool in_flakesLater;

// The sky's colour, and in `detail` its stars and falling snow.
vec3 SkyColor(out vec3 detail)
{
    vec4 starsAndSnow = Background_StarsAndSnow(gl_FragCoord.xy);
    vec3 starLight = starsAndSnow.rgb;
    if (!SCENE_CLEAR_SKY_TILES) // the clear sky tiles' stars hold no glint
        starLight += Background_Glint(g_timeSec, gl_FragCoord.xy, in_resolution);
    vec3 snow = SNOW_COLOUR * starsAndSnow.a;
    detail = snow + starLight;
    return snow + (starLight + Background_Gradient(gl_FragCoord.xy, in_resolution));
}

#ifdef SCENE_STATIC_CACHE
// Marches one group of moving shapes (SCENE_FLAKES, ...) along the camera
// ray up to `nearest`, from the ray's first box of the group to its last;
// a hit replaces what the ray met.  Flakes go one by one (flake_march.glsl).
void MarchMovingGroup(vec3 rayDir, int group, inout float nearest, inout vec2 objDist, inout vec3 hitNormal,
                      inout bool movingHit)
{
    if (group == SCENE_FLAKES) {
        MarchFlakes(rayDir, in_camPos, 0.0001, nearest, objDist, hitNormal, movingHit);
        return;
    }
    float far = min(nearest, MovingGroupExit(group));
    // The flames' and the snowman's distances jump (turbulence, surface
    // noise), so where their march starts changes what it finds: they start
    // at the camera, as they always did.
    float entry = group == SCENE_FIRE || group == SCENE_SNOWMEN ? 0.0 : MovingGroupEntry(group);
    if (entry >= far)
        return;
    vec3 normal;
    vec2 dist = RayMarch(rayDir, in_camPos, entry, far, 0.0001, group, normal);
    if (dist.x < far) {
        nearest = dist.x;
        objDist = dist;
        hitNormal = normal;
        movingHit = true;
    }
}
#endif

// `staticAlone`: what the pixel saw, for a lower render scale's output (see
// scene_marks.glsl).
void WriteColour(vec3 color, float staticAlone)
{
    out_color = vec4(color, staticAlone);
    out_brightColor = vec4(BrightPart(color), 0.0);
}

// The sky: marked 0, without its stars and snow where the output pass adds
// them.
void WriteSky(vec3 color, vec3 detail)
{
    WriteColour(color, 0.0);
    if (in_skyDetailLater)
        out_color.rgb = color - detail;
}

#ifdef SCENE_STATIC_CACHE
// What lies behind a flake, in place of it, as a pixel of the sky or of the
// kept static scene writes it, bright part too: the flakes' own light comes
// into the bright part at the render size from the window's flakes
// (flake_bright.frag).  Where the static colour is not known the flake
// stays, marked, and the output pass leaves it out.
void WriteBehindFlake(bool staticHit, bool colourKnown, vec3 keptColour)
{
    if (!staticHit) {
        vec3 detail;
        vec3 sky = SkyColor(detail);
        WriteSky(sky, detail);
    } else if (colourKnown) {
        WriteColour(keptColour, 1.0);
    }
}

// The mark (see WriteColour) of a static hit whose colour something moving
// changed: 0 unless its kept colour is known.
float StaticShadeMark(bool staticHit, bool colourKnown, vec3 keptColour, vec3 color)
{
    if (!staticHit || !colourKnown)
        return 0.0;
    const vec3 luma = vec3(0.2126, 0.7152, 0.0722);
    float keptBrightness = dot(keptColour, luma);
    float ratio = keptBrightness > 1e-4 ? clamp(dot(color, luma) / keptBrightness, 0.0, 1.0) : 1.0;
    return 0.5 + 0.5 * ratio;
}
#endif

void main()
{
    if (SCENE_STAND_IN_TILES) {
        vec2 texCoord = gl_FragCoord.xy / in_resolution;
        out_color = vec4(texture(in_standInColour, texCoord).rgb, MARK_OTHER);
        out_brightColor = vec4(texture(in_standInBright, texCoord).rgb, 0.0);
        return;
    }
#ifdef SCENE_STATIC_CACHE
    if (SCENE_KEPT_TILES) {
        vec3 keptColour;
        StaticCache_LoadColour(ivec2(gl_FragCoord.xy), keptColour);
        WriteColour(keptColour, 1.0);
        return;
    }
#endif
    g_rayHitSceneEntryCount = 0u;
    g_timeSec = float(in_frameCount) / float(STEPS_PER_SECOND);
#ifdef SCENE_STATIC_CACHE
    if (SCENE_SKY_TILES || SCENE_CLEAR_SKY_TILES) {
        vec3 keptColour;
        if (!SCENE_CLEAR_SKY_TILES && StaticCache_LoadColour(ivec2(gl_FragCoord.xy), keptColour)) {
            WriteColour(keptColour, 1.0);
        } else {
            vec3 detail;
            vec3 sky = SkyColor(detail);
            WriteSky(sky, detail);
        }
        return;
    }
#endif

    vec3 rayDir = RayDir(normalize(in_camTarget - in_camPos));
    if (SCENE_LIT_TILES)
        BVHRayForgetSceneEntries();
    else
        RayGatherSceneEntries(rayDir, in_camPos, CameraRayList());

    const float farPlane = 100.0;
    vec2 objDist; // (t, material) of what the camera ray meets; t >= farPlane: the sky
    vec3 hitNormal;
    float shadow = 1.0;
    bool shadowKnown = false;
#ifdef SCENE_STATIC_CACHE
    // The static scene first, kept from an earlier frame or marched now ...
    ivec2 texel = ivec2(gl_FragCoord.xy);
    StaticHit kept;
    bool storeKept = !StaticCache_Load(texel, farPlane, kept);
    vec3 keptColour;
    bool colourKnown = StaticCache_LoadColour(texel, keptColour);
    if (storeKept && !SCENE_LIT_TILES) {
        vec2 staticDist = RayMarch(rayDir, in_camPos, farPlane, 0.0001, SCENE_STATIC, kept.normal);
        kept.t = staticDist.x;
        kept.material = staticDist.y;
        kept.shadow = STATIC_SHADOW_UNKNOWN;
    }
    objDist = vec2(kept.t, kept.material);
    hitNormal = kept.normal;
    shadowKnown = kept.shadow != STATIC_SHADOW_UNKNOWN;
    if (shadowKnown)
        shadow = kept.shadow;
    // ... then each group of moving shapes in front of it, on its own: a
    // block of pixels pays for the costly shapes' steps only where its rays
    // gathered them.
    bool movingHit = false;
    if (g_rayHitMovingSlots != 0u && !SCENE_STATIC_FILL && !SCENE_LIT_TILES) {
        float nearest = min(kept.t, farPlane);
        MarchMovingGroup(rayDir, SCENE_COMMON, nearest, objDist, hitNormal, movingHit);
        MarchMovingGroup(rayDir, SCENE_FLAKES, nearest, objDist, hitNormal, movingHit);
        MarchMovingGroup(rayDir, SCENE_SNOWMEN, nearest, objDist, hitNormal, movingHit);
        MarchMovingGroup(rayDir, SCENE_FIRE, nearest, objDist, hitNormal, movingHit);
        if (movingHit) {
            shadow = 1.0;
            shadowKnown = false;
        }
    }
#else
    objDist = RayMarch(rayDir, in_camPos, farPlane, 0.0001, SCENE_ALL, hitNormal);
#endif

    vec3 color;
    vec3 skyDetail = vec3(0.0); // the sky's stars and snow, if it shows
    bool keepColour = false;
    if (objDist.x < farPlane) {
        vec3 hitPos = in_camPos + rayDir * objDist.x;
        vec3 viewDir = normalize(in_camPos - hitPos);
        LitHit lit = LightHit(hitPos, hitNormal, viewDir, objDist.y);
        if (lit.castsShadow) {
            RayGatherSceneEntries(lit.lightDir, lit.shadowOrigin, ShadowRayList(lit.lightDir));
            // The static entries alone give the static scene's own shadow,
            // unless moving ones may have crowded some out of the gather:
            // then that shadow is not known.
            bool staticShadowKnowable = !MovingEntriesMayCrowdStaticOnes();
            // The window-size fill takes the static entries alone.
            bool staticShadowRay = g_rayHitMovingSlots == 0u || (SCENE_STATIC_FILL && staticShadowKnowable);
#ifdef SCENE_STATIC_CACHE
            // The static scene's own shadow of a static hit is worked out
            // once and kept, and so is the colour it gives.  With something
            // moving near the ray, a second pass of the one march (the
            // software renderer pays for every march in the text) finds it
            // with the static entries alone.
            float staticShadow = STATIC_SHADOW_UNKNOWN;
            bool march = !shadowKnown || !staticShadowRay;
            for (int pass = 0; march; ++pass) {
                float s = LightShadow(lit.lightDir, lit.shadowOrigin,
                                      pass == 0 && !SCENE_STATIC_FILL ? SCENE_ALL : SCENE_STATIC);
                if (pass == 0)
                    shadow = s;
                else
                    staticShadow = s;
                march = pass == 0 && !movingHit && !staticShadowRay && kept.shadow == STATIC_SHADOW_UNKNOWN &&
                        staticShadowKnowable;
            }
            if (!movingHit && staticShadowRay) {
                if (!shadowKnown) {
                    kept.shadow = shadow;
                    storeKept = true;
                }
                keepColour = true;
            } else if (staticShadow != STATIC_SHADOW_UNKNOWN) {
                kept.shadow = staticShadow;
                storeKept = true;
                StaticCache_StoreColour(texel, lit.ambient + lit.direct * staticShadow);
            }
#else
            if (!shadowKnown || !staticShadowRay)
                shadow = LightShadow(lit.lightDir, lit.shadowOrigin, SCENE_STATIC_FILL ? SCENE_STATIC : SCENE_ALL);
#endif
        }
        color = lit.ambient + lit.direct * shadow;
#ifdef SCENE_STATIC_CACHE
        if (keepColour && !colourKnown)
            StaticCache_StoreColour(texel, color);
#endif
    } else {
        // The sky changes with time, so only where it is is kept (and the
        // window-size fill's colours of it are never read).
        if (SCENE_STATIC_FILL)
            color = vec3(0.0);
        else
            color = SkyColor(skyDetail);
    }
    float staticAlone = 0.0;
#ifdef SCENE_STATIC_CACHE
    if (storeKept)
        StaticCache_Store(texel, kept, farPlane);
    if (storeKept && kept.t >= farPlane)
        StaticCache_StoreSky(texel);
    // A flake the window's own flakes will show in its place.
    bool flakeLater = in_flakesLater && movingHit && IsFlakeMaterial(objDist.y);
    staticAlone = keepColour ? 1.0 : StaticShadeMark(objDist.x < farPlane && !movingHit, colourKnown, keptColour, color);
    if (movingHit)
        staticAlone = flakeLater ? MARK_FLAKE : MARK_MOVING;
    else if (objDist.x < farPlane && staticAlone == 0.0)
        staticAlone = MARK_OTHER;
#endif
    if (objDist.x < farPlane)
        WriteColour(color, staticAlone);
    else
        WriteSky(color, skyDetail);
#ifdef SCENE_STATIC_CACHE
    if (flakeLater)
        WriteBehindFlake(kept.t < farPlane, colourKnown, keptColour);
#endif
#ifdef SCENE_MARCH_STEP_COUNT
    // Instead of the picture: red, the camera march's steps out of 255;
    // green, 1 on a hit.  The picture goes to the brightness target, so that
    // the program keeps every uniform the renderer sets.
    out_color = vec4(float(g_marchSteps) / 255.0, objDist.x < farPlane ? 1.0 : 0.0, 0.0, 1.0);
    out_brightColor = vec4(color, 0.0);
#endif
}
