// The night sky behind everything: a blue gradient with twinkling stars, and
// layers of falling snow.  Everything is hashed from pixel, cell and time, so
// the same frame looks the same on every run.  The includer declares
// in_noiseTex.
#ifndef SCENE_BACKGROUNDS_GLSL
#define SCENE_BACKGROUNDS_GLSL

#include "stars.glsl"

// The window's size in pixels; the stars are placed in window pixels.
layout(location = 9) uniform vec2 in_windowSize;
// The star field of a picture's pixels, drawn once per size (sky_stars.frag,
// StarField.h): at the window's size each pixel's own stars, in a smaller
// picture the window pixels each pixel covers, averaged.
layout(binding = 5) uniform sampler2D in_starSteady; // a: the glint's twinkle phase
layout(binding = 6) uniform sampler2D in_starGlint;

// A big star's glint at a pixel of a `resolution` picture that covers the
// whole window, from the star field, twinkling at `time`: at the window's
// size the window pixel's own, in a smaller picture the average of the
// window pixels the pixel covers.  Only the twinkle is worked out here.
vec3 Background_Glint(float time, vec2 fragCoord, vec2 resolution)
{
    vec2 at = fragCoord / resolution;
    float twinkle = StarTwinkle(time, textureLod(in_starSteady, at, 0.0).a);
    return textureLod(in_starGlint, at, 0.0).rgb * (twinkle * twinkle);
}

// The sky's gradient at a pixel of such a picture: it is linear, so its
// average over the window pixels is its value at the middle.
vec3 Background_Gradient(vec2 fragCoord, vec2 resolution)
{
    return SkyGradient(fragCoord.y * (in_windowSize.y / resolution.y), in_windowSize.y);
}

// The frame's falling snow at each pixel of the picture drawn, over its
// steady stars (SnowPicture::drawOverStars): rgb the field's steady stars
// as the field holds them for this picture, alpha the brightness of the flakes
// over the pixel, drawn flake by flake before the pass.
layout(binding = 10) uniform sampler2D in_snowPicture;

#include "snow_flake.glsl"

vec4 Background_StarsAndSnow(vec2 fragCoord) { return texelFetch(in_snowPicture, ivec2(fragCoord), 0); }

#endif
