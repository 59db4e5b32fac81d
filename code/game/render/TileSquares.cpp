#include "TileSquares.h"

#include "MovingTiles.h"

namespace {

// A listed tile's place in the grid: a tile moved in at the picture's edge
// is the last of its row or column.
size_t tileIndex(glm::uvec2 grid, uint32_t origin)
{
    const uint32_t x = (origin & 0xFFFFu) + SCREEN_TILE_SIZE - 1, y = (origin >> 16) + SCREEN_TILE_SIZE - 1;
    return size_t(y / SCREEN_TILE_SIZE) * grid.x + x / SCREEN_TILE_SIZE;
}

// What `mine` holds for each tile of the grid.
enum : uint8_t { NOT_MINE, MINE, MINE_MOVED_IN };

// Lists the blocks of `side` tiles whose every tile is in `mine` in its grid
// place, and takes them out of it.
uint32_t takeBlocks(glm::uvec2 grid, uint32_t side, std::vector<uint8_t>& mine, std::vector<uint32_t>& out)
{
    uint32_t taken = 0;
    for (uint32_t by = 0; by + side <= grid.y; by += side) {
        for (uint32_t bx = 0; bx + side <= grid.x; bx += side) {
            bool whole = true;
            for (uint32_t y = by; y < by + side && whole; ++y)
                for (uint32_t x = bx; x < bx + side && whole; ++x)
                    whole = mine[size_t(y) * grid.x + x] == MINE;
            if (!whole)
                continue;
            for (uint32_t y = by; y < by + side; ++y)
                for (uint32_t x = bx; x < bx + side; ++x)
                    mine[size_t(y) * grid.x + x] = NOT_MINE;
            out.push_back(bx * SCREEN_TILE_SIZE | (by * SCREEN_TILE_SIZE) << 16);
            ++taken;
        }
    }
    return taken;
}

} // namespace

void gatherTileSquares(glm::uvec2 grid, uint32_t maxSide, std::vector<uint32_t>& origins,
                       const uint32_t* tileCounts, size_t programs, uint32_t* squareCounts)
{
    std::vector<uint32_t> squares;
    squares.reserve(origins.size());
    std::vector<uint8_t> mine(size_t(grid.x) * grid.y, NOT_MINE);
    size_t first = 0;
    for (size_t k = 0; k < programs; ++k) {
        const size_t end = first + tileCounts[k];
        for (size_t i = first; i < end; ++i) {
            const bool inPlace =
                (origins[i] & 0xFFFFu) % SCREEN_TILE_SIZE == 0 && (origins[i] >> 16) % SCREEN_TILE_SIZE == 0;
            mine[tileIndex(grid, origins[i])] = inPlace ? MINE : MINE_MOVED_IN;
        }
        uint32_t* counts = squareCounts + k * TILE_SQUARE_KINDS;
        for (size_t kind = 0; kind + 1 < TILE_SQUARE_KINDS; ++kind)
            counts[kind] = TILE_SQUARE_SIDES[kind] <= maxSide ? takeBlocks(grid, TILE_SQUARE_SIDES[kind], mine, squares)
                                                               : 0u;
        // The rest as they were listed.
        const size_t before = squares.size();
        for (size_t i = first; i < end; ++i) {
            uint8_t& left = mine[tileIndex(grid, origins[i])];
            if (left != NOT_MINE)
                squares.push_back(origins[i]);
            left = NOT_MINE;
        }
        counts[TILE_SQUARE_KINDS - 1] = static_cast<uint32_t>(squares.size() - before);
        first = end;
    }
    origins.swap(squares);
}
