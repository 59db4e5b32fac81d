// Which cells of the falling snow's layers hold a flake, and where in its
// cell each flake lies: integer hashes of the cell's column, row and layer.
// Read by the C++ code (render/SnowFlakeSprites.cpp finds the flakes each
// picture shows) and by the shaders (snow_flake.glsl draws them; the shader
// build adds this folder to its include path), so the two agree on every
// cell.  Integer arithmetic is exact on every GPU, unlike a
// sine hash, whose last bits differ between GPUs and the CPU.  Only the
// conversion of 24 hash bits to a float follows, and that is exact too.
#ifndef BRIMBLEFROST_SNOW_HASH_H
#define BRIMBLEFROST_SNOW_HASH_H

#ifdef __cplusplus
#include <cstdint>
#define SNOW_UINT uint32_t
#define SNOW_INLINE inline
#else
#define SNOW_UINT uint
#define SNOW_INLINE
#endif

// One PCG step with its output permutation: every bit of `v` stirs every
// bit of the result.
SNOW_INLINE SNOW_UINT snowPcg(SNOW_UINT v)
{
    SNOW_UINT state = v * 747796405u + 2891336453u;
    SNOW_UINT word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}

// The hash of a layer's cell (the shader's ceil(uv * cellSize - 0.5)).
SNOW_INLINE SNOW_UINT snowCellHash(int column, int row, SNOW_UINT layer)
{
    return snowPcg(SNOW_UINT(column) + snowPcg(SNOW_UINT(row) + snowPcg(layer)));
}

// The hash's top 24 bits as a number in [0, 1), exactly.
SNOW_INLINE float snowHashUnit(SNOW_UINT hash) { return float(hash >> 8u) / 16777216.0f; }

// 8 % of the cells hold a flake.
SNOW_INLINE bool snowCellHasFlake(SNOW_UINT cellHash) { return snowHashUnit(cellHash) < 0.08f; }

// The flake's two numbers in [-0.5, 0.5) (x, then y): they set its size,
// its brightness and how it wobbles about its cell's middle.
SNOW_INLINE float snowFlakeX(SNOW_UINT cellHash) { return snowHashUnit(snowPcg(cellHash)) - 0.5f; }
SNOW_INLINE float snowFlakeY(SNOW_UINT cellHash) { return snowHashUnit(snowPcg(snowPcg(cellHash) ^ 0x9E3779B9u)) - 0.5f; }

#undef SNOW_INLINE
#undef SNOW_UINT

#endif
