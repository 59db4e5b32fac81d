#pragma once
// Draw lists of screen tiles gathered into squares.  A pass that draws
// tiles draws each as one point; this software renderer sets up every point
// on the submitting thread and shades a small one at a higher cost per
// pixel, so where a program's tiles fill a 2 x 2 or 4 x 4 block of the tile
// grid, one point of 32 or 64 pixels draws them all.  (A GPU, too, sets up
// fewer points.)
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

// The sides of the squares, in tiles, in the order each program lists them.
constexpr uint32_t TILE_SQUARE_SIDES[] = {4u, 2u, 1u};
constexpr size_t TILE_SQUARE_KINDS = 3;

// `origins` lists tiles of a grid of `grid` tiles (tileCount; each tile's
// lower left pixel, x | y << 16, as KeptTiles lists them, the last row and
// column moved in to end at the picture's edges), program by program,
// `tileCounts[k]` for program k.  Replaces each program's tiles by squares,
// each listed by its lower left pixel: blocks of 4 x 4 and then 2 x 2
// tiles (aligned to the grid, no wider than `maxSide` tiles, of tiles in
// their grid places) where every tile is the program's, then the rest one
// by one.  `squareCounts[k * TILE_SQUARE_KINDS + i]`: how many squares of
// side TILE_SQUARE_SIDES[i] program k lists.
void gatherTileSquares(glm::uvec2 grid, uint32_t maxSide, std::vector<uint32_t>& origins,
                       const uint32_t* tileCounts, size_t programs, uint32_t* squareCounts);
