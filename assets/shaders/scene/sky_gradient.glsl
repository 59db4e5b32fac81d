// The sky's blue behind the stars and the snow, brightest at the bottom of
// the window.  Linear in the window's rows, so a picture of it at any size,
// scaled up linearly, is the same as it worked out at the window's pixels.
#ifndef SCENE_SKY_GRADIENT_GLSL
#define SCENE_SKY_GRADIENT_GLSL

vec3 SkyGradient(float windowY, float windowHeight)
{
    float vertGrad = (1.0 - windowY / windowHeight) * 0.25;
    return vec3(0.4, 0.8, 1.0) * vertGrad;
}

#endif
