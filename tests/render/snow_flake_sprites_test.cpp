// The falling snow's flake sprites, on the CPU: every pixel where a GPU can
// draw a flake must lie under one of that flake's sprites, however the GPU
// rounds within what GLSL allows (its own sines, fused multiply-adds, a
// division a few units in the last place off); and the cells' hash must
// give the snow its look (8 % of the cells, numbers spread over the cell,
// layers of their own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <glm/vec3.hpp>

#include "SnowFlakeSprites.h"
#include "SnowHash.h"
#include "SnowLayers.h"
#include "StepLength.h"

namespace {

// A flake's two words as one number.
uint64_t entryOf(uint32_t layer, int32_t column, int32_t row)
{
    return uint64_t(layer | uint32_t(column + SNOW_FLAKE_COLUMN_BIAS) << 16) | uint64_t(uint32_t(row)) << 32;
}

// The cells a GPU may put a pixel in, on one axis: the shader's
// ceil(uv * cellSize - 0.5) with uv = coord / width + shift, and the same
// with the division off by two units in the last place either way and the
// multiply-add fused.  Only near a cell's edge can they differ.
struct Cells {
    int32_t cell[6];
    int count = 0;
    const int32_t* begin() const { return cell; }
    const int32_t* end() const { return cell + count; }
};
Cells cellsOf(float coord, float width, float shift, float cellSize)
{
    const float screenUv = coord / width;
    Cells cells;
    const double edge = double(screenUv + shift) * cellSize - 0.5;
    if (std::abs(edge - std::round(edge)) > 1e-3) {
        cells.cell[cells.count++] = int32_t(std::ceil((screenUv + shift) * cellSize - 0.5f));
        return cells;
    }
    for (const float s : {std::nextafter(std::nextafter(screenUv, 0.0f), 0.0f), screenUv,
                          std::nextafter(std::nextafter(screenUv, 2.0f), 2.0f)}) {
        const float uv = s + shift;
        for (const float t : {uv * cellSize - 0.5f, std::fma(uv, cellSize, -0.5f)}) {
            const int32_t cell = int32_t(std::ceil(t));
            if (std::find(cells.begin(), cells.end(), cell) == cells.end())
                cells.cell[cells.count++] = cell;
        }
    }
    return cells;
}

// Whether the flake of a cell shows at `uv`, drawn as the shader draws it,
// with `sines` for its sines (the wobble's two at the frame's time, sin(y)).
bool flakeShows(glm::vec2 uv, glm::ivec2 cell, float cellSize, uint32_t cellHash, glm::vec3 sines)
{
    const float x = snowFlakeX(cellHash), y = snowFlakeY(cellHash);
    const float wobble1 = sines.x * 0.7f, wobble2 = sines.y * 0.7f, sinY = sines.z;
    const glm::vec2 uvStep = glm::vec2(cell) / cellSize;
    const float m1 = wobble1 / cellSize, m2 = wobble2 / cellSize;
    const glm::vec2 centre = uvStep + glm::vec2(x * sinY, y) * m1 + glm::vec2(y, x) * m2;
    const glm::vec2 apart = centre - uv;
    const float d = 5.0f * std::sqrt(apart.x * apart.x + apart.y * apart.y);
    return 1.9f - d * (15.0f + 6.3f * x) * cellSize / 1.4f > 0.0f;
}

struct Frame {
    glm::uvec2 size;
    float seconds;
};

// A sprite's pixels, inclusive.
struct Box {
    glm::uvec2 first, last;
    bool holds(uint32_t x, uint32_t y) const { return x >= first.x && x <= last.x && y >= first.y && y <= last.y; }
};

// Each flake's sprites, by its entry; every sprite must lie in the picture
// and be no larger than `maxSide`, and a flake's sprites must not overlap
// (a pixel under two would take the flake twice).
std::map<uint64_t, std::vector<Box>> spritesByFlake(const std::vector<SnowFlakeSprite>& sprites, glm::uvec2 size,
                                                    uint32_t maxSide)
{
    std::map<uint64_t, std::vector<Box>> flakes;
    size_t outside = 0, large = 0, overlapping = 0;
    for (const SnowFlakeSprite& sprite : sprites) {
        const Box box{{sprite.columns & 0xFFFFu, sprite.rows & 0xFFFFu}, {sprite.columns >> 16, sprite.rows >> 16}};
        outside += box.first.x > box.last.x || box.first.y > box.last.y || box.last.x >= size.x || box.last.y >= size.y;
        large += box.last.x - box.first.x >= maxSide || box.last.y - box.first.y >= maxSide;
        std::vector<Box>& boxes = flakes[uint64_t(sprite.words[0]) | uint64_t(sprite.words[1]) << 32];
        for (const Box& other : boxes)
            overlapping += other.first.x <= box.last.x && box.first.x <= other.last.x && other.first.y <= box.last.y &&
                           box.first.y <= other.last.y;
        boxes.push_back(box);
    }
    EXPECT_EQ(outside, 0u) << "sprites reaching out of the picture";
    EXPECT_EQ(large, 0u) << "sprites larger than " << maxSide << " pixels";
    EXPECT_EQ(overlapping, 0u) << "sprites of one flake overlapping";
    return flakes;
}

// Picture sizes of every shape and a tiny one, where flakes are cut short
// at the edges; times from the first frame to two hours in, where the wobble's
// angle is in the tens of thousands of radians and the cells' rows in the
// hundreds of thousands.
const Frame FRAMES[] = {
    {{512, 384}, 1.0f / 60.0f},
    {{333, 250}, 1000.5f},
    {{400, 300}, 7321.25f},
    {{12, 9}, 55.0f},
};

TEST(SnowFlakeSprites, EveryPixelAGpuCanDrawAFlakeAtIsUnderItsSpritesAndEverySpritesCellHoldsOne)
{
    const float e = float(SNOW_SINE_TOLERANCE);
    std::vector<glm::vec3> sineErrors{glm::vec3(0.0f)};
    for (const float a : {-e, e})
        for (const float b : {-e, e})
            for (const float c : {-e, e})
                sineErrors.emplace_back(a, b, c);

    for (const Frame& frame : FRAMES) {
        SCOPED_TRACE(testing::Message() << frame.size.x << " x " << frame.size.y << " at " << frame.seconds << " s");
        glm::vec2 shifts[SNOW_LAYER_COUNT];
        snowLayerShifts(frame.seconds, shifts);
        // Sprites small enough that the larger flakes take several.
        constexpr uint32_t MAX_SIDE = 3;
        std::vector<SnowFlakeSprite> sprites;
        snowFlakeSprites(frame.seconds, shifts, frame.size, MAX_SIDE, sprites);
        const std::map<uint64_t, std::vector<Box>> flakeSprites = spritesByFlake(sprites, frame.size, MAX_SIDE);

        // Sprites are drawn without a second look: their cells must hold a
        // flake.
        size_t empty = 0;
        for (const auto& flake : flakeSprites) {
            const uint32_t first = uint32_t(flake.first), row = uint32_t(flake.first >> 32);
            const int32_t column = int32_t(first >> 16) - SNOW_FLAKE_COLUMN_BIAS;
            empty += !snowCellHasFlake(snowCellHash(column, int32_t(row), first & SNOW_FLAKE_LAYER_MASK));
        }
        EXPECT_EQ(empty, 0u) << "sprites of cells without a flake";

        const float width = float(frame.size.x), angle = 2.5f * frame.seconds;
        const glm::vec2 wobbleSines(std::sin(double(angle)), std::cos(double(angle)));
        size_t shown = 0, uncovered = 0;
        for (uint32_t layer = 0; layer < SNOW_LAYER_COUNT; ++layer) {
            const float cellSize = 2.0f + float(layer % SNOW_LAYERS_PER_SET + 1) * 3.0f;
            for (uint32_t py = 0; py < frame.size.y; ++py) {
                const float fy = float(py) + 0.5f;
                const Cells rows = cellsOf(fy, width, shifts[layer].y, cellSize);
                for (uint32_t px = 0; px < frame.size.x; ++px) {
                    const float fx = float(px) + 0.5f;
                    const glm::vec2 uv = glm::vec2(fx / width, fy / width) + shifts[layer];
                    for (const int32_t column : cellsOf(fx, width, shifts[layer].x, cellSize))
                        for (const int32_t row : rows) {
                            const uint32_t cellHash = snowCellHash(column, row, layer);
                            if (!snowCellHasFlake(cellHash))
                                continue;
                            const glm::vec3 sines(wobbleSines, std::sin(snowFlakeY(cellHash)));
                            bool shows = false;
                            for (const glm::vec3& sineError : sineErrors)
                                shows = shows || flakeShows(uv, {column, row}, cellSize, cellHash, sines + sineError);
                            if (!shows)
                                continue;
                            ++shown;
                            const auto found = flakeSprites.find(entryOf(layer, column, row));
                            const bool covered =
                                found != flakeSprites.end() &&
                                std::any_of(found->second.begin(), found->second.end(),
                                            [&](const Box& box) { return box.holds(px, py); });
                            if (!covered && uncovered++ < 3)
                                ADD_FAILURE() << "pixel (" << px << ", " << py << ") shows layer " << layer
                                              << "'s flake of cell (" << column << ", " << row
                                              << "), under none of its sprites";
                        }
                }
            }
        }
        EXPECT_EQ(uncovered, 0u) << "of " << shown << " pixels showing a flake";
        if (frame.size.x * frame.size.y > 10000) {
            EXPECT_GT(shown, size_t(frame.size.x) * frame.size.y / 100) << "flakes do fall in the picture";
        }
    }
}

// The snow's look rests on the hash: 8 % of every layer's cells hold a
// flake, each flake's two numbers spread evenly over [-0.5, 0.5) and apart
// from each other, and no layer's flakes sit where the next layer's do.
TEST(SnowHash, FlakesFillTheirShareOfCellsWithNumbersSpreadEvenly)
{
    constexpr int32_t SIDE = 128; // cells a side of each layer's block, far out and around the origin
    const int32_t origins[] = {-SIDE / 2, 150000};
    size_t flakes = 0, flakesBelowTop = 0, inBothLayers = 0;
    size_t quartersX[4] = {}, quartersY[4] = {}, outside = 0;
    double sumXY = 0.0;
    for (uint32_t layer = 0; layer < SNOW_LAYER_COUNT; ++layer) {
        size_t layerFlakes = 0;
        for (const int32_t origin : origins)
            for (int32_t row = origin; row < origin + SIDE; ++row)
                for (int32_t column = -SIDE / 2; column < SIDE / 2; ++column) {
                    const uint32_t cellHash = snowCellHash(column, row, layer);
                    if (!snowCellHasFlake(cellHash))
                        continue;
                    ++layerFlakes;
                    if (layer + 1 < SNOW_LAYER_COUNT) {
                        ++flakesBelowTop;
                        inBothLayers += snowCellHasFlake(snowCellHash(column, row, layer + 1));
                    }
                    const float x = snowFlakeX(cellHash), y = snowFlakeY(cellHash);
                    if (!(x >= -0.5f && x < 0.5f && y >= -0.5f && y < 0.5f)) {
                        ++outside;
                        continue;
                    }
                    ++quartersX[int((x + 0.5f) * 4.0f)];
                    ++quartersY[int((y + 0.5f) * 4.0f)];
                    sumXY += double(x) * y;
                }
        const size_t layerCells = 2 * SIDE * SIDE;
        EXPECT_NEAR(double(layerFlakes) / layerCells, 0.08, 0.006) << "layer " << layer;
        flakes += layerFlakes;
    }
    EXPECT_EQ(outside, 0u);
    for (int q = 0; q < 4; ++q) {
        EXPECT_NEAR(double(quartersX[q]) / flakes, 0.25, 0.005) << "x's quarter " << q;
        EXPECT_NEAR(double(quartersY[q]) / flakes, 0.25, 0.005) << "y's quarter " << q;
    }
    // x and y uniform and apart: the mean of x y is 0, with a spread of 1/12.
    EXPECT_NEAR(sumXY / flakes, 0.0, 0.002);
    // A cell holds flakes in two neighbouring layers 0.08 of the times it holds one.
    EXPECT_NEAR(double(inBothLayers) / flakesBelowTop, 0.08, 0.006);
}

// Every draw of a frame takes the shared shifts: they must be that frame's,
// from the first frame (count 0) on, and follow the count back and forth.
TEST(FrameSnowLayerShifts, AreThoseOfTheFrameAskedFor)
{
    FrameSnowLayerShifts frameShifts;
    for (const uint32_t frame : {0u, 0u, 1u, 1u, 97u, 1u, 100000u}) {
        SCOPED_TRACE(frame);
        glm::vec2 expected[SNOW_LAYER_COUNT];
        snowLayerShifts(float(frame) * STEP_SECONDS_F, expected);
        const glm::vec2* shifts = frameShifts.of(frame);
        size_t differing = 0;
        for (uint32_t layer = 0; layer < SNOW_LAYER_COUNT; ++layer)
            differing += shifts[layer] != expected[layer];
        EXPECT_EQ(differing, 0u);
    }
}

} // namespace
