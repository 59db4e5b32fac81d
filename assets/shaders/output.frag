#version 450
#extension GL_GOOGLE_include_directive : require
// The final picture: the scene colour plus its bloom, through the fitted
// ACES filmic curve (no gamma).  The bloom is the bloom chain's sum,
// magnified, plus the close-in blur of the finest levels, which the chain
// leaves out (bloom/near_blur.glsl).
//
// OUTPUT_STAGE: 0, the whole at the window's size, straight into the
// window, with the snowflakes drawn apart laid over; 12, the same for a
// frame that draws none (no flake lookup).  Below it, two halves:
// 1 (2 below half the window's size, with two fine levels blurred close
// in), the bloom alone at the render size, where the chain's first level is
// smaller than it (at a half and at a quarter the chain's last pass adds the
// close-in blur itself: blur.frag);
// then 3, the window: the scene colour and that bloom scaled up, added and
// tone-mapped.  With the window-size static scene, the window is drawn in
// 16 x 16 tiles, and four kinds of tile take a short cut: 4, every pixel a
// static surface with its kept colour and nothing moving near (no lookup of
// the scene); 6, the same with moving shadows near (the kept colour shaded
// as the scene pixels' marks say: one gather); and 5, no static surface
// near (the sky, perhaps with moving shapes in it: one linear lookup of the
// scene).  And 7, no sky near (moving shapes in front of static surfaces):
// the whole blend without the window's stars and snow.  Where snowflakes
// drawn at the window's size may show, those are laid over: 9 over sky
// tiles, 8 over the whole blend.  And 10, sky tiles where the window's star
// field holds no glint (most of them): the glint's lookup and twinkle are
// left out; 11, the same with no moving shape near, where the scene shows
// the sky's gradient alone: that is worked out rather than looked up.
// A constant, not a loop or a branch, because this driver pays dearly for
// texture lookups in either, and runs both sides of every branch.
layout(constant_id = 0) const int OUTPUT_STAGE = 0;
const bool OUTPUT_WHOLE = OUTPUT_STAGE == 0 || OUTPUT_STAGE == 12;
const bool OUTPUT_WHOLE_FLAKES = OUTPUT_STAGE == 0;
const bool OUTPUT_WINDOW = OUTPUT_STAGE >= 3 && !OUTPUT_WHOLE;
const bool OUTPUT_KEPT_TILES = OUTPUT_STAGE == 4;
const bool OUTPUT_SKY_TILES = OUTPUT_STAGE == 5 || OUTPUT_STAGE == 9 || OUTPUT_STAGE == 10;
const bool OUTPUT_CLEAR_SKY_TILES = OUTPUT_STAGE == 11;
const bool OUTPUT_GLINTS = OUTPUT_STAGE != 10 && OUTPUT_STAGE != 11;
const bool OUTPUT_SHADED_TILES = OUTPUT_STAGE == 6;
const bool OUTPUT_SOLID_TILES = OUTPUT_STAGE == 7;
const bool OUTPUT_FLAKE_TILES = OUTPUT_STAGE == 8 || OUTPUT_STAGE == 9;
const int OUTPUT_NEAR_LEVELS = OUTPUT_STAGE == 2 ? 2 : 1;
// The size of the target in pixels.
layout(location = 11) uniform vec2 in_resolution;
// One window pixel in render pixels.
layout(location = 13) uniform vec2 in_windowPixel;
// Scene colour, the scene's bright part, the chain's sum (for the window
// below full size: scene colour, none, the bloom).
layout(location = 0, binding = 0) uniform sampler2D in_textures[3]; // locations 0 to 2
layout(location = 0) out vec4 out_color;
// Behind a lower render scale: the static scene's lit colour at the
// window's own size (alpha 1 where known, -1 for the sky).  The scene
// target's alpha marks what each of its pixels saw (scene_marks.glsl).
layout(location = 12) uniform bool in_fullSizeStatic;
layout(binding = 6) uniform sampler2D in_fullSizeColour;
// With it, the window's own star field (sky_stars.frag at the window's
// size) and falling snow (snow_sprites.frag, this frame's brightness): the
// scene pass leaves both out of the sky's colour, and they are added here
// where the sky shows, the stars twinkling at the time `in_time` (seconds).
layout(binding = 7) uniform sampler2D in_windowStarSteady; // a: the glint's twinkle phase
layout(binding = 8) uniform sampler2D in_windowStarGlint;
// The steady stars again (rgb), with the snow's brightness (alpha): one
// lookup for both where no glint shows.
layout(binding = 9) uniform sampler2D in_windowSnow;
// 1 with the window's stars and snow, 0 without (an empty unit reads alpha 1).
layout(location = 15) uniform float in_skyDetail;
layout(location = 14) uniform float in_time;
// The snowflakes at the window's size (window_flakes.frag): a flake's
// colour, alpha 1, where one shows; 0 elsewhere.
layout(binding = 10) uniform sampler2D in_windowFlakes;

#include "bloom/near_blur.glsl"
#include "scene/scene_marks.glsl"
#include "scene/sky_gradient.glsl"
#include "scene/snow_flake.glsl"
#include "scene/star_twinkle.glsl"

// The window pixel's stars and snow.
vec3 WindowSkyDetail()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 starsAndSnow = texelFetch(in_windowSnow, pixel, 0);
    vec3 stars = starsAndSnow.rgb;
    if (OUTPUT_GLINTS) {
        float twinkle = StarTwinkle(in_time, texelFetch(in_windowStarSteady, pixel, 0).a);
        stars += texelFetch(in_windowStarGlint, pixel, 0).rgb * (twinkle * twinkle);
    }
    return (SNOW_COLOUR * starsAndSnow.a + stars) * in_skyDetail;
}

// The bilinear weights of the four texels around a point, in the order a
// gather takes them, (0,1) (1,1) (1,0) (0,0), for its fraction `f` of a
// texel past the lower left one's centre.
vec4 BilinearWeights(vec2 f)
{
    return vec4((1.0 - f.x) * f.y, f.x * f.y, f.x * (1.0 - f.y), (1.0 - f.x) * (1.0 - f.y));
}

// The scene colour at this window pixel, from the four scene pixels around
// it, each taken for what it saw: where the window pixel shows a static
// surface, the static ones give its own window-size colour (shaded as they
// are) and sky ones are left out; where it shows the sky, static ones are
// left out, and sky ones take the window pixel's own stars and snow.  So an
// outline against the sky stays as sharp as the window, and so do the stars
// and the snow.  The scene target holds colours up to 1, and so does the result.
vec3 SceneColour(vec2 texCoord)
{
    if (OUTPUT_KEPT_TILES)
        return clamp(texelFetch(in_fullSizeColour, ivec2(gl_FragCoord.xy), 0).rgb, 0.0, 1.0);
    if (OUTPUT_SHADED_TILES) {
        // Static texels, or sky at an outline, which is left out.
        vec4 marks = textureGather(in_textures[0], texCoord, 3);
        vec4 weights = BilinearWeights(fract(texCoord * vec2(textureSize(in_textures[0], 0)) - 0.5));
        vec4 staticWeights = weights * step(MARK_STATIC_FROM, marks);
        float total = dot(staticWeights, vec4(1.0));
        float shade = total > 0.0 ? dot(staticWeights, marks * 2.0 - 1.0) / total : 1.0;
        return clamp(texelFetch(in_fullSizeColour, ivec2(gl_FragCoord.xy), 0).rgb * shade, 0.0, 1.0);
    }
    if (OUTPUT_CLEAR_SKY_TILES)
        return clamp(SkyGradient(gl_FragCoord.y, in_resolution.y) + WindowSkyDetail(), 0.0, 1.0);
    if (OUTPUT_SKY_TILES) {
        // Sky and moving shapes only: the linear lookup's mark is
        // MARK_MOVING times the moving texels' share (to 8 bits).
        vec4 scene = texture(in_textures[0], texCoord);
        float skyShare = clamp(1.0 - scene.a / MARK_MOVING, 0.0, 1.0);
        vec3 colour = clamp(scene.rgb + WindowSkyDetail() * skyShare, 0.0, 1.0);
        if (OUTPUT_FLAKE_TILES) {
            // Behind a flake the scene pixels show the sky; a flake shows
            // unless they all saw another moving shape, which is then in
            // front of it.
            vec4 flake = texelFetch(in_windowFlakes, ivec2(gl_FragCoord.xy), 0);
            colour = flake.a > 0.0 && skyShare > 0.0 ? clamp(flake.rgb, 0.0, 1.0) : colour;
        }
        return colour;
    }
    if (!in_fullSizeStatic)
        return texture(in_textures[0], texCoord).rgb;
    // The four texels around, in the order (0,1) (1,1) (1,0) (0,0), and
    // their bilinear weights; fetched whole, which this driver does faster
    // than a gather per channel.
    ivec2 size = textureSize(in_textures[0], 0);
    vec2 at = texCoord * vec2(size) - 0.5;
    ivec2 lo = ivec2(floor(at));
    vec2 f = at - vec2(lo);
    ivec2 hi = min(lo + 1, size - 1);
    lo = max(lo, ivec2(0));
    vec4 t0 = texelFetch(in_textures[0], ivec2(lo.x, hi.y), 0);
    vec4 t1 = texelFetch(in_textures[0], hi, 0);
    vec4 t2 = texelFetch(in_textures[0], ivec2(hi.x, lo.y), 0);
    vec4 t3 = texelFetch(in_textures[0], lo, 0);
    vec4 marks = vec4(t0.a, t1.a, t2.a, t3.a);
    mat4x3 texels = mat4x3(t0.rgb, t1.rgb, t2.rgb, t3.rgb);
    vec4 weights = BilinearWeights(f);
    vec4 isSky = vec4(lessThan(marks, vec4(MARK_SKY_BELOW)));
    vec3 skyDetail = OUTPUT_SOLID_TILES ? vec3(0.0) : WindowSkyDetail();
    vec4 kept = texelFetch(in_fullSizeColour, ivec2(gl_FragCoord.xy), 0);
    if (OUTPUT_FLAKE_TILES) {
        // A flake shows unless the scene pixels around all saw another
        // moving shape, which is then in front of it.
        vec4 flake = texelFetch(in_windowFlakes, ivec2(gl_FragCoord.xy), 0);
        vec4 otherMoving = vec4(lessThan(abs(marks - MARK_MOVING), vec4(1.0 / 32.0)));
        if (flake.a > 0.0 && otherMoving != vec4(1.0))
            return clamp(flake.rgb, 0.0, 1.0);
        // Elsewhere the scene pixels show what lies behind their flakes,
        // but for a flake in front of another moving shape: left out.
        vec4 weightsLeft = weights * (1.0 - IsFlakeMark(marks));
        float total = dot(weightsLeft, vec4(1.0));
        if (total > 0.0)
            weights = weightsLeft / total;
    }
    vec3 scene = texels * weights;
    vec4 isStatic = step(MARK_STATIC_FROM, marks);
    if (kept.a == 0.0 || isStatic == vec4(0.0)) // not filled yet, or no static texel
        return clamp(scene + skyDetail * dot(weights, isSky), 0.0, 1.0);
    if (kept.a > 0.0 && isStatic == vec4(1.0))
        return clamp(kept.rgb * dot(weights, marks * 2.0 - 1.0), 0.0, 1.0);
    vec3 colour = vec3(0.0);
    float total = 0.0;
    for (int k = 0; k < 4; ++k) {
        bool staticTexel = isStatic[k] != 0.0;
        bool skyTexel = isSky[k] != 0.0;
        // Across an outline between the sky and a static surface.
        if ((kept.a < 0.0 && staticTexel) || (kept.a > 0.0 && skyTexel))
            continue;
        vec3 texel = staticTexel ? clamp(kept.rgb * (marks[k] * 2.0 - 1.0), 0.0, 1.0)
                                 : texels[k] + (skyTexel ? skyDetail : vec3(0.0));
        colour += weights[k] * texel;
        total += weights[k];
    }
    return clamp(total > 0.0 ? colour / total : scene, 0.0, 1.0);
}

vec3 Tonemap_ACES(vec3 x)
{
    return x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14);
}

void main()
{
    vec2 texCoord = gl_FragCoord.xy / in_resolution;
    if (OUTPUT_WINDOW) {
        vec3 color = SceneColour(texCoord) + texture(in_textures[2], texCoord).rgb;
        out_color = vec4(Tonemap_ACES(color), 1.0);
        return;
    }
    vec3 bloom = NearBlur(in_textures[1], texCoord, in_windowPixel, in_resolution, float(OUTPUT_NEAR_LEVELS))
               + texture(in_textures[2], texCoord).rgb;
    if (OUTPUT_WHOLE) {
        vec4 scene = texelFetch(in_textures[0], ivec2(gl_FragCoord.xy), 0);
        if (OUTPUT_WHOLE_FLAKES) {
            // A flake shows unless the scene pixel saw another moving shape,
            // which is then in front of it.
            vec4 flake = texelFetch(in_windowFlakes, ivec2(gl_FragCoord.xy), 0);
            if (flake.a > 0.0 && !MarkIs(scene.a, MARK_MOVING))
                scene.rgb = clamp(flake.rgb, 0.0, 1.0);
        }
        out_color = vec4(Tonemap_ACES(scene.rgb + bloom), 1.0);
    } else {
        out_color = vec4(bloom, 1.0);
    }
}
