// What each pixel of the scene target saw, in its alpha, for the output pass
// behind a lower render scale.  1 where it shows the static scene lit as
// always (no moving shape, no moving shadow): the output shows the
// window-size static colour there instead.  From 0.5 to 1 a static surface
// that a moving shadow darkens, 0.5 + 0.5 x (its brightness over the kept
// colour's), so that the output can darken the window-size colour alike.
// MARK_MOVING a moving shape, MARK_FLAKE a snowflake; MARK_OTHER a static surface without a kept
// colour, or the stand-in picture; 0 the sky.  The target holds 8 bits, so
// the output tells them apart by the thresholds between them.
#ifndef SCENE_MARKS_GLSL
#define SCENE_MARKS_GLSL

const float MARK_MOVING = 0.25;
const float MARK_FLAKE = 0.3125;
const float MARK_OTHER = 0.375;
const float MARK_SKY_BELOW = 0.125;
const float MARK_STATIC_FROM = 0.5;

// Whether an 8-bit mark is `value`, and whether marks are MARK_FLAKE.
bool MarkIs(float mark, float value) { return abs(mark - value) < 1.0 / 32.0; }
vec4 IsFlakeMark(vec4 marks) { return vec4(lessThan(abs(marks - MARK_FLAKE), vec4(1.0 / 32.0))); }

#endif
