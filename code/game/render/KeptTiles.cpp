#include "KeptTiles.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

#include "MovingTiles.h"

void KeptTiles::reset(glm::uvec2 pictureSize, uint32_t program, uint32_t fillFrames, FillOrder order)
{
    size = pictureSize;
    tiles = tileCount(pictureSize);
    sceneProgram = program;
    states.assign(size_t(tiles.x) * tiles.y, UNFILLED);
    lastProgram.assign(states.size(), DRAWN_OVER);
    skyFree.assign(states.size(), 0);
    candidates.clear();
    skyCandidates.clear();
    // Spread: each quarter of the order takes one tile of every 2 x 2 block.
    const uint32_t step = order == FillOrder::SPREAD ? 2u : 1u;
    fillOrder.clear();
    for (uint32_t part = 0; part < step * step; ++part)
        for (uint32_t y = part / step; y < tiles.y; y += step)
            for (uint32_t x = part % step; x < tiles.x; x += step)
                fillOrder.push_back(y * tiles.x + x);
    nextFill = 0;
    fillHeld = false;
    setFillFrames(fillFrames);
}

void KeptTiles::setFillFrames(uint32_t fillFrames)
{
    const uint32_t count = static_cast<uint32_t>(states.size());
    const uint32_t frames = std::max(fillFrames, 1u);
    // Rounded up, so the last share may be short but no extra frame is needed: 510 tiles over 20
    // frames give 26 a frame. The share comes from the whole count, not from what is left to fill.
    fillShare = std::max((count + frames - 1) / frames, 1u);
}

// The last column and row are drawn as whole tiles too, moved in to end at
// the picture's edge: the point that draws a tile must lie inside it.
glm::uvec2 KeptTiles::origin(uint32_t tile) const
{
    return tileOrigin(size, glm::uvec2(tile % tiles.x, tile / tiles.x));
}

uint32_t KeptTiles::startFill(std::vector<uint32_t>* origins)
{
    // Runs before the hold is looked at, so last frame's filling tiles move on even in a frame
    // that fills nothing. The hold lasts for one call.
    for (uint8_t& state : states)
        if (state == FILLING)
            state = UNKNOWN;
    if (fillHeld) {
        fillHeld = false;
        return 0;
    }
    const uint32_t fillEnd = std::min(nextFill + fillShare, static_cast<uint32_t>(fillOrder.size()));
    const uint32_t count = fillEnd - nextFill;
    for (; nextFill < fillEnd; ++nextFill) {
        const uint32_t t = fillOrder[nextFill];
        states[t] = FILLING;
        if (origins)
            origins->push_back(packedOrigin(t));
    }
    return count;
}

glm::uvec2 skyBlockCount(glm::uvec2 pictureSize) { return (pictureSize + SKY_BLOCK_SIZE - 1u) / SKY_BLOCK_SIZE; }

TilePlan KeptTiles::plan(const std::vector<uint8_t>& moving, std::vector<uint32_t>& origins,
                         const std::vector<uint8_t>& glints, const SincePlan& since, std::vector<uint32_t>* skyBlocks)
{
    origins.clear();
    candidates.clear();
    skyCandidates.clear();
    TilePlan plan;
    plan.filled = startFill(nullptr);

    enum Program { KEPT_COLOURS, CLEAR_SKY, SKY_AND_KEPT, LIT, FULL, STAND_IN, PROGRAMS };
    // Tiles filled before this frame have every static hit kept.
    const auto program = [&](uint32_t t) {
        if (states[t] == UNFILLED)
            return STAND_IN;
        if (!moving[t] && states[t] == KEPT)
            return KEPT_COLOURS;
        if (!moving[t] && states[t] == SKY_ONLY && !glints.empty() && !glints[t])
            return CLEAR_SKY;
        if (!moving[t] && (states[t] == SKY || states[t] == SKY_ONLY))
            return SKY_AND_KEPT;
        return states[t] != FILLING && !(moving[t] & MOVING_SHAPE) ? LIT : FULL;
    };
    const uint32_t count = static_cast<uint32_t>(states.size());
    std::vector<uint8_t> programs(count);
    for (uint32_t t = 0; t < count; ++t)
        programs[t] = static_cast<uint8_t>(program(t));
    const std::vector<uint8_t> steadySky =
        skyBlocks ? planSkyBlocks(programs, CLEAR_SKY, since.skyChanges, *skyBlocks) : std::vector<uint8_t>(count, 0);
    // The picture still holds the kept colours the last plan drew, and the
    // colours of lit tiles without sky while nothing moving changed (the
    // static hits' light and the moving shadows are as they were).
    enum { UNCHANGED = PROGRAMS, STEADY_SKY, LISTS };
    const auto drawn = [&](uint32_t t) {
        const bool same = programs[t] == lastProgram[t];
        if (same && (programs[t] == KEPT_COLOURS || (programs[t] == LIT && skyFree[t] && since.movingSame)))
            return uint8_t(UNCHANGED);
        return steadySky[t] ? uint8_t(STEADY_SKY) : programs[t];
    };
    const auto listed = listByProgram<LISTS>(drawn, origins);
    lastProgram = programs;
    plan.unchanged = listed[UNCHANGED];
    plan.steadySky = listed[STEADY_SKY];
    plan.skyBlocks = skyBlocks ? static_cast<uint32_t>(skyBlocks->size()) : 0u;
    origins.resize(origins.size() - plan.unchanged - plan.steadySky); // listed last, drawn by none
    plan.kept = listed[KEPT_COLOURS];
    plan.clearSky = listed[CLEAR_SKY];
    plan.sky = listed[SKY_AND_KEPT];
    plan.lit = listed[LIT];
    plan.full = listed[FULL];
    plan.standIn = listed[STAND_IN];
    // Tiles filling with something moving near are not settled (a crowded
    // gather may leave colours unknown that are not), but whether they hold
    // sky is known: the fill marks it whatever moves.
    for (uint32_t t = 0; t < count; ++t) {
        if ((states[t] == FILLING || states[t] == UNKNOWN) && !moving[t])
            candidates.push_back(t);
        else if (states[t] == FILLING)
            skyCandidates.push_back(t);
    }
    return plan;
}

// Clear sky tiles the last plan drew too hold their sky but where the snow
// changed since: only blocks there are drawn, where they reach into clear
// sky tiles alone (in the others the clear sky would overwrite what another
// program drew); the tiles that a block reaches out of are drawn whole.
std::vector<uint8_t> KeptTiles::planSkyBlocks(const std::vector<uint8_t>& programs, uint8_t clearSky,
                                              const std::vector<uint8_t>& skyChanges,
                                              std::vector<uint32_t>& skyBlocks) const
{
    std::vector<uint8_t> steady(programs.size(), 0);
    const glm::uvec2 blocks = skyBlockCount(size);
    if (skyChanges.size() != size_t(blocks.x) * blocks.y)
        return steady; // not known: every clear sky tile is drawn whole
    for (size_t t = 0; t < programs.size(); ++t)
        steady[t] = programs[t] == clearSky && lastProgram[t] == clearSky;
    for (uint32_t b = 0; b < skyChanges.size(); ++b) {
        if (!skyChanges[b])
            continue;
        const glm::uvec2 first =
            glm::min(glm::uvec2(b % blocks.x, b / blocks.x) * SKY_BLOCK_SIZE, size - SKY_BLOCK_SIZE);
        const glm::uvec2 last = first + (SKY_BLOCK_SIZE - 1u);
        bool reachesSteady = false, clearSkyAlone = true;
        forTilesOver(first, last, [&](uint32_t t) {
            reachesSteady = reachesSteady || steady[t];
            clearSkyAlone = clearSkyAlone && programs[t] == clearSky;
        });
        if (reachesSteady && clearSkyAlone)
            skyBlocks.push_back(first.x | first.y << 16);
        else if (reachesSteady)
            forTilesOver(first, last, [&](uint32_t t) { steady[t] = 0; });
    }
    return steady;
}

void KeptTiles::drawnOver(glm::uvec2 first, glm::uvec2 last)
{
    if (lastProgram.empty())
        return;
    forTilesOver(first, last, [&](uint32_t t) { lastProgram[t] = DRAWN_OVER; });
}

template <typename Visit>
void KeptTiles::forTilesOver(glm::uvec2 first, glm::uvec2 last, Visit visit) const
{
    // The tiles in whose places the pixels lie, and one more on: the last
    // column and row are moved in to end at the picture's edge.
    const glm::uvec2 from = glm::min(first / SCREEN_TILE_SIZE, tiles - 1u);
    const glm::uvec2 to = glm::min(last / SCREEN_TILE_SIZE + 1u, tiles - 1u);
    for (uint32_t y = from.y; y <= to.y; ++y)
        for (uint32_t x = from.x; x <= to.x; ++x) {
            const uint32_t t = y * tiles.x + x;
            const glm::uvec2 o = origin(t);
            if (glm::all(glm::lessThanEqual(o, last)) && glm::all(glm::greaterThan(o + SCREEN_TILE_SIZE, first)))
                visit(t);
        }
}

OutputPlan KeptTiles::planOutput(const std::vector<uint8_t>& moving, bool readsScene, bool flakes,
                                 const std::vector<uint8_t>& glints, std::vector<uint32_t>& origins) const
{
    origins.clear();
    enum Program {
        KEPT_COLOURS, SHADED, CLEAR_SKY, SKY_ALONE, SKY_GLINTS, NO_SKY, FLAKES_IN_SKY, FLAKES, MIXED, PROGRAMS
    };
    // A window pixel blends the scene pixels around it, which may lie in the
    // next tile; the sky takes no shadow.
    const auto noShape = [&](uint32_t t) { return !(moving[t] & MOVING_SHAPE); };
    const auto skyOnly = [&](uint32_t t) { return states[t] == SKY_ONLY; };
    const auto keptOnly = [&](uint32_t t) { return states[t] == KEPT; };
    const auto program = [&](uint32_t t) {
        if (states[t] == KEPT && !moving[t])
            return KEPT_COLOURS;
        if (flakes && (moving[t] & MOVING_FLAKE))
            return readsScene && allAround(t, skyOnly) ? FLAKES_IN_SKY : FLAKES;
        // Every choice below relies on the scene picture, so without it all tiles not yet placed
        // are MIXED.
        if (!readsScene)
            return MIXED;
        if (states[t] == KEPT && allAround(t, noShape))
            return SHADED;
        if (allAround(t, skyOnly)) {
            // Glints of the wrong length, empty included, count as unknown, and the tile is drawn
            // as if it held one.
            if (glints.size() != states.size() || glints[t])
                return SKY_GLINTS;
            return allAround(t, noShape) ? CLEAR_SKY : SKY_ALONE;
        }
        return allAround(t, keptOnly) ? NO_SKY : MIXED;
    };
    const auto listed = listByProgram<PROGRAMS>(program, origins);
    OutputPlan plan;
    plan.kept = listed[KEPT_COLOURS];
    plan.shaded = listed[SHADED];
    plan.clearSky = listed[CLEAR_SKY];
    plan.sky = listed[SKY_ALONE];
    plan.skyGlints = listed[SKY_GLINTS];
    plan.solid = listed[NO_SKY];
    plan.flakesInSky = listed[FLAKES_IN_SKY];
    plan.flakes = listed[FLAKES];
    plan.mixed = listed[MIXED];
    return plan;
}

template <typename Holds>
bool KeptTiles::allAround(uint32_t t, Holds holds) const
{
    // Signed, so that one less than column or row 0 can be clamped instead of wrapping. Places
    // outside the picture are skipped and so can't make the answer false.
    const glm::ivec2 at(int(t % tiles.x), int(t / tiles.x));
    for (int y = std::max(at.y - 1, 0); y <= std::min(at.y + 1, int(tiles.y) - 1); ++y)
        for (int x = std::max(at.x - 1, 0); x <= std::min(at.x + 1, int(tiles.x) - 1); ++x)
            if (!holds(uint32_t(y) * tiles.x + uint32_t(x)))
                return false;
    return true;
}

template <size_t N, typename Picks>
std::array<uint32_t, N> KeptTiles::listByProgram(Picks programOf, std::vector<uint32_t>& origins) const
{
    // The answers are stored first because the list is walked once per program. `programOf` must
    // return less than N, as its answer indexes the counts.
    const uint32_t count = static_cast<uint32_t>(states.size());
    std::vector<uint8_t> programs(count);
    std::array<uint32_t, N> listed{};
    for (uint32_t t = 0; t < count; ++t) {
        programs[t] = static_cast<uint8_t>(programOf(t));
        ++listed[programs[t]];
    }
    for (size_t which = 0; which < N; ++which)
        for (uint32_t t = 0; t < count; ++t)
            if (programs[t] == which)
                origins.push_back(packedOrigin(t));
    return listed;
}

uint32_t KeptTiles::packedOrigin(uint32_t tile) const
{
    // Each coordinate must fit in 16 bits. An origin of (32, 16) packs to 32 + 16 * 65536 =
    // 1048608.
    const glm::uvec2 o = origin(tile);
    return o.x | (o.y << 16);
}

uint32_t KeptTiles::planFill(std::vector<uint32_t>& origins)
{
    origins.clear();
    candidates.clear();
    const uint32_t count = startFill(&origins);
    // startFill() has already moved `nextFill` past the share, so the share is the `count` entries
    // just before it.
    for (uint32_t i = nextFill - count; i < nextFill; ++i)
        candidates.push_back(fillOrder[i]);
    return count;
}

glm::uvec2 KeptTiles::checkRows() const
{
    uint32_t first = size.y, end = 0;
    for (const std::vector<uint32_t>* list : {&candidates, &skyCandidates})
        for (uint32_t t : *list) {
            first = std::min(first, origin(t).y);
            end = std::max(end, origin(t).y + SCREEN_TILE_SIZE);
        }
    return {first, end > first ? end - first : 0u};
}

void KeptTiles::check(const std::vector<float>& rgbaRows)
{
    const uint32_t firstRow = checkRows().x;
    // The kept flags of tile t: whether every colour is known, some pixel or
    // every pixel is sky.
    struct Flags {
        bool known = true, sky = false, allSky = true;
    };
    const auto flags = [&](uint32_t t) {
        const glm::uvec2 o = origin(t);
        Flags f;
        for (uint32_t y = 0; y < SCREEN_TILE_SIZE; ++y) {
            const float* row = rgbaRows.data() + (size_t(o.y + y - firstRow) * size.x + o.x) * 4;
            for (uint32_t x = 0; x < SCREEN_TILE_SIZE; ++x) {
                f.known = f.known && row[x * 4 + 3] != 0.0f;
                f.sky = f.sky || row[x * 4 + 3] < 0.0f;
                f.allSky = f.allSky && row[x * 4 + 3] < 0.0f;
            }
        }
        return f;
    };
    for (uint32_t t : candidates) {
        const Flags f = flags(t);
        states[t] = !f.known ? NEVER : f.allSky ? SKY_ONLY : f.sky ? SKY : KEPT;
        skyFree[t] = !f.sky;
    }
    for (uint32_t t : skyCandidates)
        skyFree[t] = !flags(t).sky;
    candidates.clear();
    skyCandidates.clear();
}

uint32_t KeptTiles::keptCount() const { return static_cast<uint32_t>(std::count(states.begin(), states.end(), KEPT)); }

uint32_t KeptTiles::skyCount() const
{
    return static_cast<uint32_t>(std::count_if(states.begin(), states.end(),
                                               [](uint8_t state) { return state == SKY || state == SKY_ONLY; }));
}
