#pragma once
// The bloom chain's geometry.  Its levels are sized from the window, not
// from the render size, so that a halo reaches as many window pixels at
// every render scale: level k is the window halved k times.  The scene's
// bright part (at the render size) enters the chain at the first level no
// larger than itself; the finer levels it cannot feed are stood in for by
// a close-in blur at the render size (bloom/near_blur.glsl).  No GL here.
#include <cstdint>

#include <glm/vec2.hpp>

// Level 0 is the scene's bright part; levels 1 to 4 are the chain's.
constexpr uint32_t BLOOM_LEVELS = 5;

// Each level blurs with the 1-4-6-4-1 binomial over five texels per axis.
// The close-in blur takes the inner 3 x 3 texels of the finest levels' blur
// (196/256 of it); the outer ring (the other 60/256) is close enough
// to the next level's blur, so the chain's first level is weighed up by it.
constexpr float BLOOM_OUTER_RING_SHARE = 60.0f / 256.0f;

// The size of level `level` for a `window` rendered at `render` pixels:
// level 0 is the render size; level k >= 1 the window shifted right by k,
// never below 1 x 1 and never larger than the render size (which keeps it
// within the driver's limits).
glm::uvec2 bloomLevelSize(glm::uvec2 window, glm::uvec2 render, uint32_t level);

// The chain's first level: the first of 1 to 4 whose window size is no
// larger than the render size on either axis (1 at full size, 2 from just
// below half size), the last level when none is.
uint32_t bloomEntryLevel(glm::uvec2 window, glm::uvec2 render);

// How many of the levels finer than the chain's first are blurred close in:
// all of them, but no more than two (the render size is never below a
// quarter of the window's but where the driver's limits force it).
inline uint32_t bloomNearLevels(uint32_t entry) { return entry < 2u ? entry : 2u; }

// The weight of the first level's blur: its own, the outer rings of the
// levels blurred close in, and all of any finer level beyond.
inline float bloomEntryWeight(uint32_t entry)
{
    const uint32_t near = bloomNearLevels(entry);
    return 1.0f + static_cast<float>(near) * BLOOM_OUTER_RING_SHARE + static_cast<float>(entry - near);
}
