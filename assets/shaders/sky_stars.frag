#version 450
#extension GL_GOOGLE_include_directive : require
// The star field, drawn once per size for the scene shader to read: the
// window pixels each pixel of the picture covers, averaged and weighted by
// how much of each the pixel covers.  At the window's size that is each
// pixel's own stars; a smaller picture (a render scale below 1, the stand-in
// picture) shows the full-size stars, blurred, rather than stars of its
// own.  The big stars' glints twinkle, so they are kept apart from the rest,
// with the twinkle phase of the star that gives most of the pixel's glint.
layout(location = 0) uniform vec2 in_windowSize;
layout(location = 1) uniform vec2 in_pictureSize;
layout(binding = 0) uniform sampler2D in_noiseTex;
layout(location = 0) out vec4 out_steady; // rgb: small stars and grain; a: the twinkle phase
layout(location = 1) out vec4 out_glint;
// The program that averages the window's own field (drawn already, whole)
// instead of working each window pixel's stars out again: a change of
// scale then costs two lookups per window pixel rather than six of noise.
layout(constant_id = 0) const bool STARS_FROM_WINDOW_FIELD = false;
layout(binding = 1) uniform sampler2D in_windowSteady;
layout(binding = 2) uniform sampler2D in_windowGlint;

#include "scene/stars.glsl"

// The window pixel (x, y)'s own stars, as StarParts gives them.
void WindowPixelStars(int x, int y, out vec3 steady, out vec3 glint, out float twinklePhase)
{
    if (STARS_FROM_WINDOW_FIELD) {
        ivec2 texel = min(ivec2(x, y), textureSize(in_windowSteady, 0) - 1);
        vec4 field = texelFetch(in_windowSteady, texel, 0);
        steady = field.rgb;
        twinklePhase = field.a;
        glint = texelFetch(in_windowGlint, texel, 0).rgb;
    } else {
        StarParts(vec2(x, y) + 0.5, steady, glint, twinklePhase);
    }
}

void main()
{
    vec2 perPixel = in_windowSize / in_pictureSize;
    vec2 lo = floor(gl_FragCoord.xy) * perPixel;
    vec2 hi = lo + perPixel;
    ivec2 first = ivec2(floor(lo));
    ivec2 last = ivec2(ceil(hi)) - 1;
    vec3 steady = vec3(0.0);
    vec3 glint = vec3(0.0);
    float twinklePhase = -1.0;
    float strongest = 0.0;
    for (int y = first.y; y <= last.y; ++y) {
        float coverY = min(hi.y, float(y + 1)) - max(lo.y, float(y));
        for (int x = first.x; x <= last.x; ++x) {
            float cover = (min(hi.x, float(x + 1)) - max(lo.x, float(x))) * coverY;
            vec3 pixelSteady, pixelGlint;
            float phase;
            WindowPixelStars(x, y, pixelSteady, pixelGlint, phase);
            steady += pixelSteady * cover;
            glint += pixelGlint * cover;
            float strength = dot(abs(pixelGlint), vec3(cover));
            if (phase >= 0.0 && strength > strongest) {
                strongest = strength;
                twinklePhase = phase;
            }
        }
    }
    float area = perPixel.x * perPixel.y;
    out_steady = vec4(steady / area, twinklePhase);
    out_glint = vec4(glint / area, 0.0);
}
