#pragma once
// Which screen tiles of the scene pass can take their colour from the kept
// static colours (static_cache.glsl) instead of being worked out again.  A
// tile qualifies once every one of its pixels has its colour kept (found by
// reading the colour image back after the first frame the tile was drawn
// in full with nothing moving near) and for as long as nothing moving can
// show in it this frame.  Tiles holding sky never qualify: the sky changes
// with time.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

class KeptTiles {
public:
    // Every tile unknown again: new kept images, or another scene program.
    void reset(glm::uvec2 pictureSize, uint32_t program);
    bool matches(glm::uvec2 pictureSize, uint32_t program) const { return size == pictureSize && sceneProgram == program; }

    // This frame's draw lists: the tiles' lower left pixels (x | y << 16),
    // the kept ones first; `moving` marks the tiles something moving may
    // show in (MovingTiles.h).  Returns the number of kept ones.
    uint32_t plan(const std::vector<uint8_t>& moving, std::vector<uint32_t>& origins);

    // The tiles this frame drew in full with nothing moving near, still
    // unknown: whether their colours are now all kept.  Empty when none.
    bool needsCheck() const { return !candidates.empty(); }
    // The rows of pixels the check reads, [first, first + count).
    glm::uvec2 checkRows() const;
    // Takes the colour image's rows given by checkRows() (RGBA floats, the
    // kept flag in alpha) and settles every candidate.
    void check(const std::vector<float>& rgbaRows);

    uint32_t keptCount() const;

private:
    enum State : uint8_t { UNKNOWN, KEPT, NEVER };
    glm::uvec2 origin(uint32_t tile) const;

    glm::uvec2 size{0u, 0u};
    glm::uvec2 tiles{0u, 0u};
    uint32_t sceneProgram = 0;
    std::vector<uint8_t> states;
    std::vector<uint32_t> candidates;
};
