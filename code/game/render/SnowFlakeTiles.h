#pragma once
// Which of the falling snow's flakes can show in each screen tile.  Only 8 %
// of a snow layer's cells hold a flake, and a flake covers a few pixels of
// its cell, so a tile meets a handful of the 66 layers' flakes, most tiles
// none.  The scene shader (Background_Snow) draws just the flakes listed for
// its tile instead of looking into every layer at every pixel.
//
// The list is worked out per frame from the layers' shifts with the same
// single-precision cell arithmetic as the shader, so it names the very cells
// the shader's pixels fall in; a flake is listed for every tile it can reach,
// with a margin for the shader's own rounding.  Whether a cell holds a flake
// comes from a sine hash that the GPU rounds a little differently: a cell
// too close to the threshold to call is listed as "check", and the shader
// decides it with its own hash, so the picture stays what every layer's
// flakes would give.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "SnowLayers.h"

// What the list's flake entries hold (two words each):
// - word 0: the layer (k * 11 + i - 1) in bits 0 to 6, SNOW_FLAKE_CHECK when
//   the shader must check the cell's hash itself, the cell's column + 32768
//   in bits 16 to 31;
// - word 1: the cell's row, a 32-bit signed integer.
constexpr uint32_t SNOW_FLAKE_LAYER_MASK = 0x7Fu;
constexpr uint32_t SNOW_FLAKE_CHECK = 0x80u;
constexpr int32_t SNOW_FLAKE_COLUMN_BIAS = 32768;

// Fills `words` with the list the shader reads, for a picture of
// `pictureSize` pixels (16 x 16 tiles, row by row from the bottom, as
// tileCount() counts them) at `time` seconds, the layers shifted by
// `shifts` (snowLayerShifts() of that time).  Word t (t = 0 .. tiles) is
// where tile t's entries start, word t + 1 where they end (indices into
// `words`); within a tile the entries go from the lowest layer up.
void snowFlakeTiles(float time, const glm::vec2 shifts[SNOW_LAYER_COUNT], glm::uvec2 pictureSize,
                    std::vector<uint32_t>& words);
