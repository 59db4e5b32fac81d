/*
 * Sizes the bloom chain's levels and picks its first one by the same halving of the window.
 */
#include "BloomLevels.h"

#include <algorithm>

#include <glm/common.hpp>

glm::uvec2 bloomLevelSize(glm::uvec2 window, glm::uvec2 render, uint32_t level)
{
    if (level == 0)
        return render;
    return glm::min(glm::max(window >> level, glm::uvec2(1u)), render);
}

uint32_t bloomEntryLevel(glm::uvec2 window, glm::uvec2 render)
{
    // Tests levels 1 to 3 only; level 4 is the answer whether it fits or not.
    for (uint32_t level = 1; level + 1 < BLOOM_LEVELS; ++level) {
        const glm::uvec2 size = glm::max(window >> level, glm::uvec2(1u));
        if (size.x <= render.x && size.y <= render.y)
            return level;
    }
    return BLOOM_LEVELS - 1;
}
