// The star field, placed in window pixels so that every render scale shows
// the same sky: 30-pixel cells, one in twelve or so holding a big star with
// a sharp four-pointed glint, small stars on about a fifth of the other
// pixels, and a faint grain.  All of it is hashed from the window pixel.
#ifndef SCENE_STARS_GLSL
#define SCENE_STARS_GLSL

#include "noise.glsl"
#include "sky_gradient.glsl"
#include "star_twinkle.glsl"

vec3 StarColor(vec2 windowCoord)
{
    return vec3(noise(vec3(windowCoord, 53.32)),
                noise(vec3(windowCoord - vec2(7.65, 3.81), 4.174)),
                noise(vec3(windowCoord + vec2(2.765, 6.12), 107.876)));
}

// The star of the window pixel centred at `windowCoord`, split as a render
// pixel covering several window pixels needs it: `steady`, what does not
// change with time (a small star and the grain); `glint`, a big star's glint
// before its twinkle, which goes with `twinklePhase` (-1 without a glint).
void StarParts(vec2 windowCoord, out vec3 steady, out vec3 glint, out float twinklePhase)
{
    vec2 starPos = floor(windowCoord * 0.033333335);
    float starValue = noise(vec3(starPos, 61.7639));
    vec3 starColor = StarColor(windowCoord);
    steady = vec3(0.0);
    glint = vec3(0.0);
    twinklePhase = -1.0;
    if (starValue > 0.92) {
        vec2 starCenter = starPos * 30.0 + vec2(15.0);
        glint = starColor * ((1.0 - distance(windowCoord, starCenter) / 15.0)
                             / (abs(windowCoord.y - starCenter.y) * abs(windowCoord.x - starCenter.x)));
        twinklePhase = (starValue - 0.92) / 0.08 * 45.0;
    } else if (noise(vec3(windowCoord, -41.428)) > 0.81) {
        steady = starColor * 1.3;
    }
    steady += noise(vec3(windowCoord * 17.3, 491.03)) * 0.01;
}


// The stars and the gradient of one window pixel, worked out in full: what
// the star field (StarParts, drawn once per size) must give.
vec3 Background_StarryGradient(float time, vec2 windowCoord, vec2 windowSize)
{
    vec2 starPos = floor(windowCoord * 0.033333335); // 30-pixel cells
    float starValue = noise(vec3(starPos, 61.7639));
    vec2 texel = windowCoord / windowSize;

    // One colour serves both kinds of star.
    vec3 starColor = StarColor(windowCoord);
    float brightness = 0.0;
    if (starValue > 0.92) {
        // A sharp four-pointed glint, each star twinkling in its own phase.
        vec2 starCenter = starPos * 30.0 + vec2(15.0);
        float t = 0.9 + 0.2 * sin(time + (starValue - 0.92) / 0.08 * 45.0);
        brightness = (1.0 - distance(windowCoord, starCenter) / 15.0) * t * t
                     / (abs(windowCoord.y - starCenter.y) * abs(windowCoord.x - starCenter.x));
    } else if (noise(vec3(windowCoord, -41.428)) > 0.81) {
        brightness = 1.3;
    }
    vec3 color = starColor * brightness;

    float vertGrad = (1.0 - texel.y) * 0.25; // brightest at the bottom
    color += vec3(0.4, 0.8, 1.0) * vertGrad + noise(vec3(windowCoord * 17.3, 491.03)) * 0.01;
    return color;
}

#endif
