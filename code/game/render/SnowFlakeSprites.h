#pragma once
// Which of the falling snow's flakes can show in a picture, and over which
// pixels.  The snow is 66 layers of cells; only 8 % of a layer's cells hold
// a flake, and a flake covers a few pixels of its cell, so each frame every
// flake that can show is drawn on its own, as one point over the pixels it
// can reach (snow_sprites.vert and .frag), rather than every pixel looking
// into every layer.
//
// The flakes are found each frame from the layers' shifts with the same
// single-precision cell arithmetic as the shader, so they lie in the very
// cells the shader's pixels fall in, and with the shader's own integer hash
// (scene/SnowHash.h), so they are the very flakes the shader draws.  A
// flake's pixels take in a margin for the shader's rounding and for a GPU's
// sines (SNOW_SINE_TOLERANCE).
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "SnowLayers.h"

// A flake's first word holds its layer (k * 11 + i - 1) in bits 0 to 6 and
// its cell's column + 32768 in bits 16 to 31; its second word the cell's
// row, a 32-bit signed integer.
constexpr uint32_t SNOW_FLAKE_LAYER_MASK = 0x7Fu;
constexpr int32_t SNOW_FLAKE_COLUMN_BIAS = 32768;

// How far a GPU's sin() and cos() may be from the true value and still have
// every flake drawn whole: GLSL leaves their precision open, and the wobble's
// angle grows to thousands of radians within the hour.
constexpr double SNOW_SINE_TOLERANCE = 1.0 / 256.0;

// A flake drawn over the pixels it can reach: its two words, as above, then
// those pixels' columns and rows, each as first | last << 16, inclusive.
// Pictures are below 65536 pixels a side.
struct SnowFlakeSprite {
    uint32_t words[2];
    uint32_t columns, rows;
};

// Fills `sprites` with every flake that can show in a picture of
// `pictureSize` pixels at `time` seconds, the layers shifted by `shifts`
// (snowLayerShifts() of that time), lowest layer first; a flake reaching
// more than `maxSide` pixels across gets sprites side by side, none larger.
void snowFlakeSprites(float time, const glm::vec2 shifts[SNOW_LAYER_COUNT], glm::uvec2 pictureSize, uint32_t maxSide,
                      std::vector<SnowFlakeSprite>& sprites);
