// The big stars' twinkle, each in its own phase: the one part of the star
// field that changes with time (the scene pass, and the output pass that
// adds the window's stars behind a lower render scale).
#ifndef SCENE_STAR_TWINKLE_GLSL
#define SCENE_STAR_TWINKLE_GLSL

float StarTwinkle(float time, float twinklePhase) { return 0.9 + 0.2 * sin(time + twinklePhase); }

#endif
