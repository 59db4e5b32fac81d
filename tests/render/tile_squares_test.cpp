#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "MovingTiles.h"
#include "TileSquares.h"

namespace {

// A picture of 100 x 72 pixels: a grid of 7 x 5 tiles, whose last column and
// row are moved in to end at its edges (x 84, y 56), as KeptTiles lists them.
constexpr glm::uvec2 PICTURE{100u, 72u};

uint32_t originOf(uint32_t column, uint32_t row)
{
    const uint32_t x = std::min(column * SCREEN_TILE_SIZE, PICTURE.x - SCREEN_TILE_SIZE);
    const uint32_t y = std::min(row * SCREEN_TILE_SIZE, PICTURE.y - SCREEN_TILE_SIZE);
    return x | y << 16;
}

// Each program's listed tiles, gathered, then spread back into tiles: a
// square of side s at (x, y) holds the tiles whose grid places it covers.
struct Gathered {
    std::vector<std::map<uint32_t, uint32_t>> origins; // per program: grid place -> listed origin
    std::vector<uint32_t> squares;                      // per program
    std::vector<uint32_t> blocks;                       // per program: squares of more than one tile
};

Gathered gather(const std::vector<std::vector<glm::uvec2>>& programs, uint32_t maxSide)
{
    const glm::uvec2 grid = tileCount(PICTURE);
    std::vector<uint32_t> origins, tiles;
    for (const auto& places : programs) {
        for (glm::uvec2 p : places)
            origins.push_back(originOf(p.x, p.y));
        tiles.push_back(static_cast<uint32_t>(places.size()));
    }
    std::vector<uint32_t> counts(programs.size() * TILE_SQUARE_KINDS);
    gatherTileSquares(grid, maxSide, origins, tiles.data(), programs.size(), counts.data());
    Gathered g;
    size_t at = 0;
    for (size_t k = 0; k < programs.size(); ++k) {
        std::map<uint32_t, uint32_t> listed;
        uint32_t squares = 0, blocks = 0;
        for (size_t kind = 0; kind < TILE_SQUARE_KINDS; ++kind) {
            const uint32_t side = TILE_SQUARE_SIDES[kind];
            for (uint32_t i = 0; i < counts[k * TILE_SQUARE_KINDS + kind]; ++i, ++at) {
                const uint32_t o = origins[at];
                const uint32_t column = ((o & 0xFFFFu) + SCREEN_TILE_SIZE - 1) / SCREEN_TILE_SIZE;
                const uint32_t row = ((o >> 16) + SCREEN_TILE_SIZE - 1) / SCREEN_TILE_SIZE;
                for (uint32_t y = row; y < row + side; ++y)
                    for (uint32_t x = column; x < column + side; ++x)
                        EXPECT_TRUE(listed.emplace(y * grid.x + x, side == 1 ? o : originOf(x, y)).second)
                            << "a tile listed twice";
                ++squares;
                blocks += side > 1;
            }
        }
        g.origins.push_back(listed);
        g.squares.push_back(squares);
        g.blocks.push_back(blocks);
    }
    EXPECT_EQ(at, origins.size());
    return g;
}

std::map<uint32_t, uint32_t> asListed(const std::vector<glm::uvec2>& places)
{
    std::map<uint32_t, uint32_t> listed;
    for (glm::uvec2 p : places)
        listed.emplace(p.y * tileCount(PICTURE).x + p.x, originOf(p.x, p.y));
    return listed;
}

std::vector<glm::uvec2> every(uint32_t columns, uint32_t rows, bool (*keep)(uint32_t, uint32_t))
{
    std::vector<glm::uvec2> places;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
            if (keep(x, y))
                places.push_back({x, y});
    return places;
}

} // namespace

// Each program draws the tiles it listed, each once, at its own place (a
// moved-in tile stays where it was), in fewer points where its tiles fill
// aligned blocks of the grid of tiles in their places.
TEST(TileSquares, EveryTileOnceInSquaresOfOneProgram)
{
    struct Case {
        const char* name;
        std::vector<std::vector<glm::uvec2>> programs;
        uint32_t maxSide;
        std::vector<uint32_t> squares; // per program
    };
    const auto all = every(7, 5, [](uint32_t, uint32_t) { return true; });
    const auto left = every(7, 5, [](uint32_t x, uint32_t) { return x < 3; });
    const auto right = every(7, 5, [](uint32_t x, uint32_t) { return x >= 3; });
    const auto black = every(7, 5, [](uint32_t x, uint32_t y) { return (x + y) % 2 == 0; });
    const auto white = every(7, 5, [](uint32_t x, uint32_t y) { return (x + y) % 2 == 1; });
    const Case cases[] = {
        // One 4 x 4 block, 2 x 2 blocks at columns 4-5 (rows 0-3), and the
        // moved-in column 6 and row 4 one by one: 1 + 2 + 4 + 7.
        {"one program", {all}, 4, {14}},
        {"no wider than 2", {all}, 2, {4 + 2 + 4 + 7}},
        {"tiles one by one", {all}, 1, {35}},
        // Left: 2 x 2 at columns 0-1, rows 0-3, the rest one by one; right:
        // 2 x 2 at columns 4-5, rows 0-3, the rest one by one.
        {"two halves", {left, right}, 4, {2 + 7, 2 + 12}},
        {"a chequerboard", {black, white}, 4, {18, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Gathered g = gather(c.programs, c.maxSide);
        for (size_t k = 0; k < c.programs.size(); ++k) {
            EXPECT_EQ(g.origins[k], asListed(c.programs[k])) << "program " << k;
            EXPECT_EQ(g.squares[k], c.squares[k]) << "program " << k;
        }
    }
}
