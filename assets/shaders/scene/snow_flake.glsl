// One flake of the falling snow, as the snow pictures draw it
// (snow_sprites.vert and .frag, each flake over the pixels it can reach),
// and the snow's colour, which the sky (scene.frag's SkyColor) and the output pass
// give it.
#ifndef SCENE_SNOW_FLAKE_GLSL
#define SCENE_SNOW_FLAKE_GLSL

#include "SnowHash.h"

// Lavender-white.
const vec3 SNOW_COLOUR = vec3(0.95, 0.7, 1.0);
// The flakes' column bias (SnowFlakeSprites.h).
const int SNOW_FLAKE_COLUMN_BIAS = 32768;

// How far the flakes wobble from their places at `time` seconds: every
// layer's alike, scaled by their cell size.
vec2 SnowWobble(float time) { return vec2(sin(2.5 * time) * 0.7, cos(2.5 * time) * 0.7); }

// A flake as its pixels need it.
struct SnowFlake {
    vec2 cell;     // its cell's column and row in its layer
    float cellSize; // cells across the picture's width
    float x;        // snowFlakeX: its size and brightness
    vec2 centre;    // in its layer's uv, wobbled
};

// The flake of cell (column, row) of snow layer `layer` (which must hold
// one), wobbled by `wobble`.
SnowFlake SnowFlakeOf(uint layer, int column, int row, vec2 wobble)
{
    SnowFlake flake;
    flake.cell = vec2(float(column), float(row));
    flake.cellSize = 2.0 + float(layer % 11u + 1u) * 3.0; // deeper layers: more, smaller flakes
    uint cellHash = snowCellHash(column, row, layer);
    flake.x = snowFlakeX(cellHash);
    float y = snowFlakeY(cellHash);
    vec2 uvStep = flake.cell / flake.cellSize;
    float randomMagnitude1 = wobble.x / flake.cellSize;
    float randomMagnitude2 = wobble.y / flake.cellSize;
    flake.centre = uvStep + vec2(flake.x * sin(y), y) * randomMagnitude1 + vec2(y, flake.x) * randomMagnitude2;
    return flake;
}

// The brightness `flake` gives a pixel whose centre lies at `uv` in its
// layer (the centre over the picture's width, plus the layer's shift): none
// outside its cell.
float SnowFlakeLight(SnowFlake flake, vec2 uv)
{
    if (ceil(uv * flake.cellSize - 0.5) != flake.cell)
        return 0.0;
    float d = 5.0 * distance(flake.centre, uv);
    return (flake.x + 1.0) * 0.4 * clamp(1.9 - d * (15.0 + 6.3 * flake.x) * flake.cellSize / 1.4, 0.0, 1.0);
}

#endif
