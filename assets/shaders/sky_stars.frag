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

#include "scene/stars.glsl"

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
            StarParts(vec2(x, y) + 0.5, pixelSteady, pixelGlint, phase);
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
