#include "KeptTiles.h"

#include <algorithm>

#include <glm/common.hpp>

#include "MovingTiles.h"

void KeptTiles::reset(glm::uvec2 pictureSize, uint32_t program, uint32_t fillFrames)
{
    size = pictureSize;
    tiles = tileCount(pictureSize);
    sceneProgram = program;
    states.assign(size_t(tiles.x) * tiles.y, UNFILLED);
    candidates.clear();
    nextFill = 0;
    setFillFrames(fillFrames);
}

void KeptTiles::setFillFrames(uint32_t fillFrames)
{
    const uint32_t count = static_cast<uint32_t>(states.size());
    const uint32_t frames = std::max(fillFrames, 1u);
    fillShare = std::max((count + frames - 1) / frames, 1u);
}

// The last column and row are drawn as whole tiles too, moved in to end at
// the picture's edge: the point that draws a tile must lie inside it.
glm::uvec2 KeptTiles::origin(uint32_t tile) const
{
    const glm::uvec2 corner = glm::uvec2(tile % tiles.x, tile / tiles.x) * SCREEN_TILE_SIZE;
    return glm::min(corner, size - glm::uvec2(SCREEN_TILE_SIZE));
}

TilePlan KeptTiles::plan(const std::vector<uint8_t>& moving, std::vector<uint32_t>& origins)
{
    origins.clear();
    candidates.clear();
    TilePlan plan;
    const uint32_t count = static_cast<uint32_t>(states.size());
    // Tiles filled before this frame have every static hit kept.
    const uint32_t filledBefore = nextFill;
    const uint32_t fillEnd = std::min(nextFill + fillShare, count);
    plan.filled = fillEnd - nextFill;
    for (; nextFill < fillEnd; ++nextFill)
        states[nextFill] = UNKNOWN;

    enum Program { KEPT_COLOURS, SKY_AND_KEPT, LIT, FULL };
    const auto program = [&](uint32_t t) {
        if (!moving[t] && states[t] == KEPT)
            return KEPT_COLOURS;
        if (!moving[t] && states[t] == SKY)
            return SKY_AND_KEPT;
        return t < filledBefore && !(moving[t] & MOVING_SHAPE) ? LIT : FULL;
    };
    const auto listTiles = [&](Program which) {
        const size_t first = origins.size();
        for (uint32_t t = 0; t < nextFill; ++t)
            if (program(t) == which)
                origins.push_back(packedOrigin(t));
        return static_cast<uint32_t>(origins.size() - first);
    };
    plan.kept = listTiles(KEPT_COLOURS);
    plan.sky = listTiles(SKY_AND_KEPT);
    plan.lit = listTiles(LIT);
    plan.full = listTiles(FULL);
    for (uint32_t t = 0; t < nextFill; ++t)
        if (states[t] == UNKNOWN && !moving[t])
            candidates.push_back(t);
    for (uint32_t t = nextFill; t < count; ++t)
        origins.push_back(packedOrigin(t));
    plan.standIn = count - nextFill;
    return plan;
}

uint32_t KeptTiles::packedOrigin(uint32_t tile) const
{
    const glm::uvec2 o = origin(tile);
    return o.x | (o.y << 16);
}

uint32_t KeptTiles::planFill(std::vector<uint32_t>& origins)
{
    origins.clear();
    candidates.clear();
    const uint32_t fillEnd = std::min(nextFill + fillShare, static_cast<uint32_t>(states.size()));
    for (; nextFill < fillEnd; ++nextFill) {
        states[nextFill] = UNKNOWN;
        origins.push_back(packedOrigin(nextFill));
        candidates.push_back(nextFill);
    }
    return static_cast<uint32_t>(origins.size());
}

glm::uvec2 KeptTiles::checkRows() const
{
    uint32_t first = size.y, end = 0;
    for (uint32_t t : candidates) {
        first = std::min(first, origin(t).y);
        end = std::max(end, origin(t).y + SCREEN_TILE_SIZE);
    }
    return {first, end > first ? end - first : 0u};
}

void KeptTiles::check(const std::vector<float>& rgbaRows)
{
    const uint32_t firstRow = checkRows().x;
    for (uint32_t t : candidates) {
        const glm::uvec2 o = origin(t);
        bool known = true, sky = false;
        for (uint32_t y = 0; y < SCREEN_TILE_SIZE && known; ++y) {
            const float* row = rgbaRows.data() + (size_t(o.y + y - firstRow) * size.x + o.x) * 4;
            for (uint32_t x = 0; x < SCREEN_TILE_SIZE && known; ++x) {
                known = row[x * 4 + 3] != 0.0f;
                sky = sky || row[x * 4 + 3] < 0.0f;
            }
        }
        states[t] = !known ? NEVER : sky ? SKY : KEPT;
    }
    candidates.clear();
}

uint32_t KeptTiles::keptCount() const { return static_cast<uint32_t>(std::count(states.begin(), states.end(), KEPT)); }

uint32_t KeptTiles::skyCount() const { return static_cast<uint32_t>(std::count(states.begin(), states.end(), SKY)); }
