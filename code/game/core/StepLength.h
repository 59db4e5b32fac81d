// The length of one playing step: the game advances by 1/60 s per step, and
// the shaders' animation clock counts the same steps.  Read by the C++ code
// and by the shaders alike (the shader build adds this folder to its include
// path), so the shared part holds only preprocessor lines and comments.
#ifndef BRIMBLEFROST_STEP_LENGTH_H
#define BRIMBLEFROST_STEP_LENGTH_H

#define STEPS_PER_SECOND 60

#ifdef __cplusplus
#include <cstdint>

constexpr uint32_t STEP_RATE = STEPS_PER_SECOND;
constexpr double STEP_SECONDS = 1.0 / STEP_RATE;
constexpr float STEP_SECONDS_F = 1.0f / STEP_RATE;
#endif

#endif
