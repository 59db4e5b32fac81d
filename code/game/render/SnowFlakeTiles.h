#pragma once
// Which of the falling snow's flakes can show in each screen tile, and over
// which pixels.  Only 8 % of a snow layer's cells hold a flake, and a flake
// covers a few pixels of its cell, so a tile meets a handful of the 66
// layers' flakes, most tiles none.  The scene shader (Background_Snow) draws
// just the flakes listed for its tile instead of looking into every layer
// at every pixel; behind a lower render scale the window's own snow is
// drawn flake by flake, each over its pixels (snowFlakeSprites).
//
// The list is worked out per frame from the layers' shifts with the same
// single-precision cell arithmetic as the shader, so it names the very cells
// the shader's pixels fall in, and with the shader's own integer hash
// (scene/SnowHash.h), so it finds the very flakes the shader draws.  A
// flake is listed for every tile it can reach, with a margin for the
// shader's rounding and for a GPU's sines (SNOW_SINE_TOLERANCE).
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "SnowLayers.h"

// What the list's flake entries hold (two words each):
// - word 0: the layer (k * 11 + i - 1) in bits 0 to 6, the cell's column +
//   32768 in bits 16 to 31;
// - word 1: the cell's row, a 32-bit signed integer.
constexpr uint32_t SNOW_FLAKE_LAYER_MASK = 0x7Fu;
constexpr int32_t SNOW_FLAKE_COLUMN_BIAS = 32768;

// How far a GPU's sin() and cos() may be from the true value and still have
// every flake drawn whole: GLSL leaves their precision open, and the wobble's
// angle grows to thousands of radians within the hour.
constexpr double SNOW_SINE_TOLERANCE = 1.0 / 256.0;

// A flake of the falling snow drawn on its own over the pixels it can reach
// (snow_sprites.vert): its two list words, as above, then those pixels'
// columns and rows, each as first | last << 16, inclusive.  Pictures are
// below 65536 pixels a side.
struct SnowFlakeSprite {
    uint32_t words[2];
    uint32_t columns, rows;
};

// Fills `words` with the list the shader reads, for a picture of
// `pictureSize` pixels (16 x 16 tiles, row by row from the bottom, as
// tileCount() counts them) at `time` seconds, the layers shifted by
// `shifts` (snowLayerShifts() of that time).  Word t (t = 0 .. tiles) is
// where tile t's entries start, word t + 1 where they end (indices into
// `words`); within a tile the entries go from the lowest layer up.
void snowFlakeTiles(float time, const glm::vec2 shifts[SNOW_LAYER_COUNT], glm::uvec2 pictureSize,
                    std::vector<uint32_t>& words);

// Fills `sprites` with the flakes snowFlakeTiles() lists for the same
// picture, each once, over the pixels it can reach, lowest layer first; a
// flake reaching more than `maxSide` pixels across gets sprites side by
// side, none larger.
void snowFlakeSprites(float time, const glm::vec2 shifts[SNOW_LAYER_COUNT], glm::uvec2 pictureSize, uint32_t maxSide,
                      std::vector<SnowFlakeSprite>& sprites);
