// The scene pass's tile plan: kept tiles first, then tiles drawn in full,
// then tiles still waiting for their kept images, filled a share a frame
// after the images are emptied.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "KeptTiles.h"
#include "MovingTiles.h"

namespace {

// 64 x 48 pixels: 4 x 3 tiles.
constexpr glm::uvec2 PICTURE{64u, 48u};
constexpr uint32_t TILES = 12;

// 72 x 48 pixels: 5 x 3 tiles, the last column moved in over the one
// before it (x 56 to 71).
constexpr glm::uvec2 MOVED_IN_PICTURE{72u, 48u};
constexpr uint32_t MOVED_IN_TILES = 15;

// Tiles of `picture` whose kept images were filled in one frame and checked
// with `colours` (RGBA per pixel; alpha 1: a kept colour, -1: sky, 0: none).
void fillAndCheck(KeptTiles& tiles, const std::vector<float>& colours, glm::uvec2 picture = PICTURE)
{
    tiles.reset(picture, 1u);
    std::vector<uint32_t> origins;
    const glm::uvec2 grid = tileCount(picture);
    tiles.plan(std::vector<uint8_t>(size_t(grid.x) * grid.y, 0), origins);
    tiles.check(colours);
}

// Every pixel of `picture` with the kept flag `alpha`, as check() takes it.
std::vector<float> everyPixel(glm::uvec2 picture, float alpha)
{
    return std::vector<float>(size_t(picture.x) * picture.y * 4, alpha);
}

struct FillCase {
    uint32_t fillFrames;
    std::vector<uint32_t> filledPerFrame;
    bool held = false; // the first frame fills nothing (holdFill)
};

TEST(KeptTilesFill, NewImagesFillAShareOfTilesEachFrameAndTheRestStandIn)
{
    const FillCase cases[] = {
        {1, {12}},
        {4, {3, 3, 3, 3}},
        {5, {3, 3, 3, 3}}, // a share is rounded up
        {0, {12}},         // taken as 1
        {40, std::vector<uint32_t>(12, 1)},
        {4, {0, 3, 3, 3, 3}, true},
        {1, {0, 12}, true},
    };
    const std::vector<uint8_t> nothingMoving(TILES, 0);
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fillFrames << (c.held ? " frames, held" : " frames"));
        KeptTiles tiles;
        tiles.reset(PICTURE, 1u, c.fillFrames);
        if (c.held)
            tiles.holdFill();
        std::vector<uint32_t> origins;
        uint32_t filled = 0;
        for (uint32_t want : c.filledPerFrame) {
            ASSERT_TRUE(tiles.filling());
            const TilePlan plan = tiles.plan(nothingMoving, origins);
            EXPECT_EQ(plan.kept + plan.unchanged, filled) << "earlier frames' tiles had every colour kept";
            filled += want;
            EXPECT_EQ(plan.filled, want);
            EXPECT_EQ(plan.full, want);
            EXPECT_EQ(plan.standIn, TILES - filled);
            EXPECT_EQ(origins.size() + plan.unchanged, TILES) << "every tile is drawn every frame, or left as drawn";
            tiles.check(std::vector<float>(size_t(PICTURE.x) * PICTURE.y * 4, 1.0f));
        }
        EXPECT_FALSE(tiles.filling());
        const TilePlan steady = tiles.plan(nothingMoving, origins);
        EXPECT_EQ(steady.filled, 0u);
        EXPECT_EQ(steady.standIn, 0u);
        EXPECT_EQ(steady.kept + steady.unchanged, TILES) << "every colour was kept";
    }
}

// Tiles are drawn by the program their list position says: a tile waiting
// for its kept images must never land in the kept or full lists, nor a
// filled one in the stand-in list, whatever moves.  Each frame fills one
// tile of every 2 x 2 block, so that the costly ground and the cheap sky
// share every filling frame alike.
TEST(KeptTilesFill, ListsHoldEachTileOnceInItsPlace)
{
    KeptTiles tiles;
    tiles.reset(PICTURE, 1u, 3);
    std::vector<uint8_t> moving(TILES, 0);
    moving[1] = moving[8] = MOVING_SHAPE;
    std::vector<uint32_t> origins;
    const TilePlan first = tiles.plan(moving, origins);
    ASSERT_EQ(first.filled, 4u);
    // Tiles 0, 2, 8 and 10 are drawn in full, the rest stand in.
    const std::vector<uint32_t> expected = {0u, 32u, 32u << 16, 32u | 32u << 16,                  // full
                                            16u, 48u, 16u << 16, 16u | 16u << 16, 32u | 16u << 16, // stand-in
                                            48u | 16u << 16, 16u | 32u << 16, 48u | 32u << 16};
    EXPECT_EQ(origins, expected);
    EXPECT_EQ(first.full, 4u);
    EXPECT_EQ(first.standIn, 8u);
    // They have every colour kept, except tile 8 which something moving
    // crosses (not checked, drawn in full).
    tiles.check(std::vector<float>(size_t(PICTURE.x) * PICTURE.y * 4, 1.0f));
    const TilePlan second = tiles.plan(moving, origins);
    EXPECT_EQ(second.kept, 3u);
    EXPECT_EQ(second.full, 5u); // tile 8, and tiles 1, 3, 9 and 11 filling now
    EXPECT_EQ(second.standIn, 4u);
    EXPECT_EQ(origins[second.kept], 16u) << "tile 1 fills now";
    EXPECT_EQ(origins[second.kept + 2], 32u << 16) << "tile 8 is drawn in full";
}

// Every filling frame takes one tile of each 2 x 2 block, on pictures with
// odd numbers of tiles too.
TEST(KeptTilesFill, EachFillingFrameTakesTilesFromAllOverThePicture)
{
    for (const glm::uvec2 picture : {glm::uvec2(64u, 64u), glm::uvec2(80u, 48u), glm::uvec2(160u, 96u)}) {
        SCOPED_TRACE(picture.x);
        const glm::uvec2 count = tileCount(picture);
        KeptTiles tiles;
        tiles.reset(picture, 1u, 4);
        const std::vector<uint8_t> nothingMoving(size_t(count.x) * count.y, 0);
        std::vector<uint32_t> origins;
        std::vector<int> frameOf(nothingMoving.size(), -1);
        for (int frame = 0; tiles.filling(); ++frame) {
            ASSERT_LT(frame, 4);
            const TilePlan plan = tiles.plan(nothingMoving, origins);
            for (uint32_t i = plan.kept + plan.sky + plan.lit; i < plan.kept + plan.sky + plan.lit + plan.full; ++i)
                frameOf[(origins[i] >> 16) / 16 * count.x + (origins[i] & 0xFFFFu) / 16] = frame;
            tiles.check(std::vector<float>(size_t(picture.x) * picture.y * 4, 1.0f));
        }
        for (uint32_t y = 0; y + 1 < count.y; y += 2)
            for (uint32_t x = 0; x + 1 < count.x; x += 2) {
                const int block[4] = {frameOf[y * count.x + x], frameOf[y * count.x + x + 1],
                                      frameOf[(y + 1) * count.x + x], frameOf[(y + 1) * count.x + x + 1]};
                EXPECT_EQ(std::set<int>(block, block + 4).size(), 4u) << "block at tile " << x << ", " << y;
            }
    }
}

// A checked tile's colours say which program draws it: every colour kept,
// the kept tiles'; kept colours and some sky (alpha -1), the sky tiles';
// any pixel without a kept colour (alpha 0), the lit tiles', which work out
// the light on the kept static hits.  Something moving near changes that.
TEST(KeptTilesCheck, TilesWithSomeSkyGoToTheSkyTilesProgram)
{
    std::vector<float> colours(size_t(PICTURE.x) * PICTURE.y * 4, 1.0f);
    const auto alpha = [&](uint32_t x, uint32_t y) -> float& { return colours[(size_t(y) * PICTURE.x + x) * 4 + 3]; };
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 16; x < 32; ++x)
            alpha(x, y) = -1.0f; // tile 1: all sky
    alpha(40, 3) = -1.0f;        // tile 2: one sky pixel
    alpha(63, 47) = 0.0f;        // tile 11: one pixel without a colour
    alpha(20, 20) = -1.0f;       // tile 5: sky, and a pixel without a colour
    alpha(21, 20) = 0.0f;
    KeptTiles tiles;
    fillAndCheck(tiles, colours);
    EXPECT_EQ(tiles.keptCount(), 8u);
    EXPECT_EQ(tiles.skyCount(), 2u);

    std::vector<uint8_t> moving(TILES, 0);
    moving[2] = MOVING_SHAPE;
    moving[3] = MOVING_SHADOW;
    std::vector<uint32_t> origins;
    const TilePlan plan = tiles.plan(moving, origins);
    EXPECT_EQ(plan.kept, 7u);
    EXPECT_EQ(plan.sky, 1u) << "tile 2 has something moving near";
    EXPECT_EQ(origins[plan.kept], 16u) << "tile 1 follows the kept ones";
    // A moving shadow alone, or a pixel without a kept colour: the camera
    // rays still meet only the kept static hits.
    const std::vector<uint32_t> lit(origins.begin() + plan.kept + plan.sky,
                                    origins.begin() + plan.kept + plan.sky + plan.lit);
    EXPECT_EQ(lit, (std::vector<uint32_t>{48u, 16u | 16u << 16, 48u | 32u << 16}));
    EXPECT_EQ(plan.full, 1u) << "only tile 2 may show a moving shape";
    EXPECT_EQ(origins.back(), 32u);
}

// A tile of kept colours is drawn once; while it stays one and nothing else
// draws over it, the picture keeps what it drew.  Anything else in
// between, and it is drawn again.  So too a lit tile while nothing moving
// changes.
TEST(KeptTilesUnchanged, KeptColoursAreDrawnOnceUntilSomethingDrawsOverThem)
{
    const uint32_t count = MOVED_IN_TILES;
    KeptTiles tiles;
    fillAndCheck(tiles, everyPixel(MOVED_IN_PICTURE, 1.0f), MOVED_IN_PICTURE);
    std::vector<uint8_t> moving(count, 0);
    std::vector<uint32_t> origins;
    const auto drawnKept = [&](const std::vector<uint8_t>& movingNow) {
        const TilePlan plan = tiles.plan(movingNow, origins);
        EXPECT_EQ(origins.size(), plan.kept + plan.full + plan.lit);
        EXPECT_EQ(plan.kept + plan.full + plan.lit + plan.unchanged, count);
        std::set<uint32_t> kept;
        for (uint32_t i = 0; i < plan.kept; ++i)
            kept.insert((origins[i] >> 16) / 16 * 5 + ((origins[i] & 0xFFFFu) + 15) / 16); // x 56: column 4
        return kept;
    };
    EXPECT_EQ(drawnKept(moving).size(), count) << "all drawn once";
    EXPECT_EQ(drawnKept(moving), std::set<uint32_t>{}) << "then left as they are";
    moving[6] = MOVING_SHAPE;
    moving[12] = MOVING_SHADOW;
    EXPECT_EQ(drawnKept(moving), std::set<uint32_t>{});
    moving.assign(count, 0);
    EXPECT_EQ(drawnKept(moving), (std::set<uint32_t>{6, 12})) << "drawn otherwise in between";
    tiles.drawnOver({57u, 5u}, {58u, 5u}); // in tiles 3 and 4 both
    tiles.drawnOver({20u, 40u}, {40u, 47u});
    tiles.drawnOver({64u, 20u}, {71u, 20u}); // past tile 8: in tile 9 alone
    EXPECT_EQ(drawnKept(moving), (std::set<uint32_t>{3, 4, 9, 11, 12}));
    EXPECT_EQ(drawnKept(moving), std::set<uint32_t>{});
    tiles.drawnOverAll();
    EXPECT_EQ(drawnKept(moving).size(), count);
    // Where only a moving shadow may fall, the lit tiles' program draws;
    // the picture keeps what it drew while nothing moving changed.
    moving[6] = MOVING_SHADOW;
    EXPECT_EQ(tiles.plan(moving, origins, {}, SincePlan{{}, true}).lit, 1u) << "drawn once";
    EXPECT_EQ(tiles.plan(moving, origins, {}, SincePlan{{}, true}).lit, 0u);
    EXPECT_EQ(tiles.plan(moving, origins, {}, SincePlan{{}, false}).lit, 1u) << "something moving moved";
}

// A clear sky tile drawn in the last frame too is drawn again only in the
// blocks where the snow changed since; a block that reaches into a tile of
// another program has its clear sky tiles drawn whole instead, and a tile
// that was anything else last frame, or was drawn over, is drawn whole.
TEST(KeptTilesSteadySky, ClearSkyIsDrawnAgainOnlyWhereTheSnowChanged)
{
    // 9 x 6 blocks.  All sky; something moving shows in tile 9 (column 4,
    // row 1), drawn in full.
    const uint32_t count = MOVED_IN_TILES;
    KeptTiles tiles;
    fillAndCheck(tiles, everyPixel(MOVED_IN_PICTURE, -1.0f), MOVED_IN_PICTURE);
    std::vector<uint8_t> moving(count, 0);
    std::vector<uint32_t> origins;
    const std::vector<uint8_t> noGlints(count, 0);
    const glm::uvec2 grid = skyBlockCount(MOVED_IN_PICTURE);
    ASSERT_EQ(grid, glm::uvec2(9u, 6u));
    // Where the snow changed: block (0, 0) in tile 0; (6, 2), x 48 to 55,
    // in tile 8 alone; (7, 2), x 56 to 63, in tile 8 and in tile 9; (8, 0),
    // x 64 to 71, in tile 4 alone.
    std::vector<uint8_t> changes(size_t(grid.x) * grid.y, 0);
    for (const glm::uvec2 block : {glm::uvec2(0u, 0u), glm::uvec2(6u, 2u), glm::uvec2(7u, 2u), glm::uvec2(8u, 0u)})
        changes[size_t(block.y) * grid.x + block.x] = 1;
    struct Step {
        const char* name;
        std::vector<uint8_t> skyChanges;
        uint32_t movingTile; // besides tile 9; count: none
        uint32_t clearSky, steadySky;
        std::vector<uint32_t> blocks;
    };
    const std::vector<uint32_t> threeBlocks = {0u, 64u, 48u | 16u << 16}; // in block order
    const Step steps[] = {
        {"first drawn whole", changes, count, 14, 0, {}},
        {"then where the snow changed, but tile 8 whole", changes, count, 1, 13, threeBlocks},
        {"changes unknown: whole", {}, count, 14, 0, {}},
        {"a moving shape in tile 0", changes, 0, 1, 12, {64u, 48u | 16u << 16}},
        {"tile 0 was not clear sky", changes, count, 2, 12, {64u, 48u | 16u << 16}},
        {"no snow changed", std::vector<uint8_t>(changes.size(), 0), count, 0, 14, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        moving.assign(count, 0);
        moving[9] = MOVING_SHAPE;
        if (step.movingTile < count)
            moving[step.movingTile] = MOVING_SHAPE;
        std::vector<uint32_t> blocks;
        const TilePlan plan = tiles.plan(moving, origins, noGlints, SincePlan{step.skyChanges, false}, &blocks);
        EXPECT_EQ(plan.clearSky, step.clearSky);
        EXPECT_EQ(plan.steadySky, step.steadySky);
        EXPECT_EQ(blocks, step.blocks);
        EXPECT_EQ(plan.skyBlocks, blocks.size());
        EXPECT_EQ(origins.size(), plan.kept + plan.clearSky + plan.full);
        EXPECT_EQ(plan.kept + plan.unchanged + plan.clearSky + plan.steadySky + plan.full, count);
    }
    // Something else drew over tile 2: it is drawn whole.
    tiles.drawnOver({40u, 4u}, {41u, 5u});
    std::vector<uint32_t> blocks;
    const TilePlan plan = tiles.plan(moving, origins, noGlints, SincePlan{changes, false}, &blocks);
    EXPECT_EQ(plan.clearSky, 2u) << "tiles 2 and 8";
    EXPECT_EQ(blocks, threeBlocks);
}

// Tiles of sky alone whose stars hold no glint, with nothing moving near,
// go to the clear sky program, which looks up neither kept colours nor
// glints; not when the glints are unknown.
TEST(KeptTilesCheck, SkyAloneWithoutAGlintGoesToTheClearSkyProgram)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> glints;
        std::vector<uint32_t> clear; // their origins, in tile order
        uint32_t sky;
    };
    std::vector<uint8_t> glintInTile1(TILES, 0);
    glintInTile1[1] = 1;
    const Case cases[] = {
        {"glints unknown", {}, {}, 3},
        {"no glint", std::vector<uint8_t>(TILES, 0), {16u, 48u}, 1},
        {"a glint in tile 1", glintInTile1, {48u}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> colours(size_t(PICTURE.x) * PICTURE.y * 4, 1.0f);
        // Tiles 1, 3 and 7 all sky, tile 2 kept colours and some sky; a
        // moving shadow may fall on tile 7 (the lit tiles' program).
        for (uint32_t tile : {1u, 3u, 7u})
            for (uint32_t y = (tile / 4) * 16; y < (tile / 4) * 16 + 16; ++y)
                for (uint32_t x = (tile % 4) * 16; x < (tile % 4) * 16 + 16; ++x)
                    colours[(size_t(y) * PICTURE.x + x) * 4 + 3] = -1.0f;
        colours[(size_t(3) * PICTURE.x + 40) * 4 + 3] = -1.0f;
        KeptTiles tiles;
        fillAndCheck(tiles, colours);
        std::vector<uint8_t> moving(TILES, 0);
        std::vector<uint32_t> origins;
        moving[7] = MOVING_SHADOW;
        const TilePlan plan = tiles.plan(moving, origins, c.glints);
        EXPECT_EQ(std::vector<uint32_t>(origins.begin() + plan.kept, origins.begin() + plan.kept + plan.clearSky),
                  c.clear);
        EXPECT_EQ(plan.sky, c.sky);
        EXPECT_EQ(plan.kept, 8u);
        EXPECT_EQ(plan.kept + plan.clearSky + plan.sky + plan.lit + plan.full, TILES);
    }
}

// Kept images no pass draws from directly fill a share of tiles a frame,
// each checked once: moving things do not disturb the program that fills
// them.
TEST(KeptTilesFill, ImagesBehindALowerScaleFillAShareOfTilesAFrame)
{
    KeptTiles tiles;
    tiles.reset(PICTURE, 1u, 4, FillOrder::ROWS); // 3 tiles a frame, row by row
    std::vector<float> colours(size_t(PICTURE.x) * PICTURE.y * 4, 1.0f);
    colours[3] = 0.0f; // the lower left pixel has no colour
    std::vector<uint32_t> origins;
    EXPECT_EQ(tiles.planFill(origins), 3u);
    EXPECT_EQ(origins, (std::vector<uint32_t>{0u, 16u, 32u}));
    EXPECT_TRUE(tiles.needsCheck());
    tiles.check(colours);
    for (int frame = 1; frame < 3; ++frame) {
        EXPECT_TRUE(tiles.filling());
        EXPECT_EQ(tiles.planFill(origins), 3u);
        tiles.check(colours);
    }
    tiles.setFillFrames(12); // a lower scale: a slower pace
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(tiles.planFill(origins), 1u);
        tiles.check(colours);
    }
    EXPECT_FALSE(tiles.filling());
    EXPECT_EQ(tiles.planFill(origins), 0u) << "every tile drawn once";
    EXPECT_FALSE(tiles.needsCheck());
    EXPECT_EQ(tiles.keptCount(), TILES - 1) << "all but the tile with a pixel without a colour";
}

} // namespace

namespace {

// What each of a 6 x 4 tile window's tiles holds, top row first: S sky
// alone, K kept colours alone, M both, N a pixel with no kept colour.
constexpr glm::uvec2 WINDOW{96u, 64u};
const char* const WINDOW_TILES[] = {"SSSSSS", "SSSSSS", "KKMSSS", "KKKKNK"};

// The window's kept colours as the check reads them: alpha 1 kept, -1 sky.
std::vector<float> windowColours()
{
    std::vector<float> rgba(size_t(WINDOW.x) * WINDOW.y * 4, 1.0f);
    for (uint32_t y = 0; y < WINDOW.y; ++y)
        for (uint32_t x = 0; x < WINDOW.x; ++x) {
            const char holds = WINDOW_TILES[3 - y / 16][x / 16];
            const bool sky = holds == 'S' || (holds == 'M' && y % 16 >= 8);
            const bool never = holds == 'N' && x % 16 == 3 && y % 16 == 5;
            rgba[(size_t(y) * WINDOW.x + x) * 4 + 3] = never ? 0.0f : sky ? -1.0f : 1.0f;
        }
    return rgba;
}

} // namespace

// The output pass's short cuts behind a lower scale: a tile shows its kept
// colours only where every pixel has one and nothing moving nor its shadow
// is near, and shades them by the scene's marks only where no moving shape
// is in it or around it; a tile takes the sky's linear lookup only where it
// and every tile around it are sky, moving shapes or not; and leaves the
// window's stars and snow out only where no tile around it holds any sky.
// A window pixel blends scene pixels beyond its tile, and those that read
// the scene need one without stand-in.  With the snowflakes drawn at the
// window's size, every tile a flake may show in takes them, whatever else
// it holds.  Sky tiles leave the stars' glints out where the window's stars
// hold none; where that is not known, any tile may hold one.
TEST(KeptTilesOutput, ShortCutsOnlyWhereNothingElseBlendsIn)
{
    KeptTiles tiles;
    tiles.reset(WINDOW, 1u, 1u, FillOrder::ROWS);
    std::vector<uint32_t> origins;
    std::vector<uint8_t> moving(24, 0);
    tiles.planFill(origins);
    tiles.check(windowColours());
    moving[0] = MOVING_SHADOW;        // bottom left, kept colours, a shape beside
    moving[3] = MOVING_SHADOW;        // kept colours, no shape near
    moving[1 * 6 + 1] = MOVING_SHAPE; // kept colours
    moving[3 * 6 + 0] = MOVING_SHAPE | MOVING_FLAKE; // top left, sky
    std::vector<uint8_t> glints(24, 0);
    glints[17] = 1; // a sky tile

    struct Case {
        bool readsScene, flakes;
        std::set<uint32_t> kept, shaded, sky, solid, flakesInSky, flakeTiles;
    };
    const std::set<uint32_t> keptAlone = {1, 2, 5, 6};
    const std::set<uint32_t> skyAround = {16, 17, 18, 19, 20, 21, 22, 23};
    const std::set<uint32_t> skyAroundButTheFlake = {16, 17, 19, 20, 21, 22, 23};
    // Sky tiles with no moving shape in them or around them (tile 18 has one).
    const std::set<uint32_t> clearOfShapes = {16, 17, 20, 21, 22, 23};
    // Tile 0 has kept colours around it, and a moving shape beside it.
    for (const Case& c : {Case{true, false, keptAlone, {3}, skyAround, {0}, {}, {}},
                          Case{false, false, keptAlone, {}, {}, {}, {}, {}},
                          Case{true, true, keptAlone, {3}, skyAroundButTheFlake, {0}, {18}, {}},
                          Case{false, true, keptAlone, {}, {}, {}, {}, {18}}}) {
        SCOPED_TRACE(testing::Message() << "reads the scene " << c.readsScene << ", flakes " << c.flakes);
        const OutputPlan unknown = tiles.planOutput(moving, c.readsScene, c.flakes, {}, origins);
        EXPECT_EQ(unknown.clearSky + unknown.sky, 0u);
        EXPECT_EQ(unknown.skyGlints, c.sky.size());
        const OutputPlan plan = tiles.planOutput(moving, c.readsScene, c.flakes, glints, origins);
        ASSERT_EQ(origins.size(), 24u);
        EXPECT_EQ(plan.kept + plan.shaded + plan.clearSky + plan.sky + plan.skyGlints + plan.solid + plan.flakesInSky +
                      plan.flakes + plan.mixed,
                  24u);
        const auto tilesOf = [&](uint32_t first, uint32_t count) {
            std::set<uint32_t> listed;
            for (uint32_t i = first; i < first + count; ++i)
                listed.insert((origins[i] >> 16) / 16 * 6 + (origins[i] & 0xFFFFu) / 16);
            return listed;
        };
        EXPECT_EQ(tilesOf(0, plan.kept), c.kept);
        EXPECT_EQ(tilesOf(plan.kept, plan.shaded), c.shaded);
        std::set<uint32_t> glintless = c.sky, glinting, clear;
        if (glintless.erase(17) > 0)
            glinting.insert(17);
        for (uint32_t t : clearOfShapes)
            if (glintless.erase(t) > 0)
                clear.insert(t);
        const uint32_t skyFrom = plan.kept + plan.shaded + plan.clearSky;
        EXPECT_EQ(tilesOf(plan.kept + plan.shaded, plan.clearSky), clear);
        EXPECT_EQ(tilesOf(skyFrom, plan.sky), glintless);
        EXPECT_EQ(tilesOf(skyFrom + plan.sky, plan.skyGlints), glinting);
        const uint32_t solidFrom = skyFrom + plan.sky + plan.skyGlints;
        EXPECT_EQ(tilesOf(solidFrom, plan.solid), c.solid);
        const uint32_t flakesFrom = solidFrom + plan.solid;
        EXPECT_EQ(tilesOf(flakesFrom, plan.flakesInSky), c.flakesInSky);
        EXPECT_EQ(tilesOf(flakesFrom + plan.flakesInSky, plan.flakes), c.flakeTiles);
        EXPECT_EQ(tilesOf(0, 24).size(), 24u) << "every tile once";
    }
}
