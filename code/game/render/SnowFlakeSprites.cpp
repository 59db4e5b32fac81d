// The cells below repeat the shader's single-precision steps one by one (the
// build does not fuse multiplies and adds), so that a pixel's cell is the
// very cell the shader finds; the flakes in them come from the shader's own
// integer hash (SnowHash.h), exactly.
#include "SnowFlakeSprites.h"

#include <algorithm>
#include <cmath>

#include "SnowHash.h"

namespace {

// A range of the shader's uv (the pixel centre over the picture's width plus
// the layer's shift), on one axis.
struct Span {
    double lo, hi;
};

struct Layer {
    float cellSize;
    glm::vec2 shift;
};

class FlakeLister {
public:
    FlakeLister(float time, glm::uvec2 size)
        : width(float(size.x)), pictureSize(size), wobble1(std::sin(double(2.5f * time)) * 0.7),
          wobble2(std::cos(double(2.5f * time)) * 0.7)
    {
    }

    // Every flake of `layer` that can show in the picture, with the pixels
    // it can reach: sink(first word, row, first pixel, last pixel), the
    // pixels' columns and rows inclusive.
    template <typename Sink>
    void listLayer(uint32_t index, const Layer& layer, Sink&& sink) const
    {
        const int32_t firstColumn = cell(0.5f / width + layer.shift.x, layer.cellSize) - 1;
        const int32_t lastColumn = cell((width - 0.5f) / width + layer.shift.x, layer.cellSize) + 1;
        const int32_t firstRow = cell(0.5f / width + layer.shift.y, layer.cellSize) - 1;
        const int32_t lastRow = cell((float(pictureSize.y) - 0.5f) / width + layer.shift.y, layer.cellSize) + 1;
        for (int32_t row = firstRow; row <= lastRow; ++row)
            for (int32_t column = firstColumn; column <= lastColumn; ++column)
                listCell(index, layer, column, row, sink);
    }

private:
    // The shader's ceil(uv * cellSize - 0.5).
    static int32_t cell(float uv, float cellSize) { return int32_t(std::ceil(uv * cellSize - 0.5f)); }

    template <typename Sink>
    void listCell(uint32_t index, const Layer& layer, int32_t column, int32_t row, Sink& sink) const
    {
        const uint32_t cellHash = snowCellHash(column, row, index);
        if (!snowCellHasFlake(cellHash))
            return;
        const double cs = layer.cellSize;
        const glm::vec2 step(float(column) / layer.cellSize, float(row) / layer.cellSize);
        const double ox = snowFlakeX(cellHash), oy = snowFlakeY(cellHash);
        const double m1 = wobble1 / cs, m2 = wobble2 / cs;
        const double cx = step.x + ox * std::sin(oy) * m1 + oy * m2;
        const double cy = step.y + oy * m1 + ox * m2;
        // The flake shows where 5 * distance * (15 + 6.3 x) * cellSize / 1.4 < 1.9.
        // The GPU's sines of the wobble's angle and of y, each off by up to
        // the tolerance, move it by less than tolerance / cellSize.
        const double reach = 1.9 * 1.4 / (5.0 * (15.0 + 6.3 * ox) * cs) + SNOW_SINE_TOLERANCE / cs;
        // Only the flake's own cell's pixels look at it.
        const Span x{std::max((column - 0.5) / cs, cx - reach), std::min((column + 0.5) / cs, cx + reach)};
        const Span y{std::max((row - 0.5) / cs, cy - reach), std::min((row + 0.5) / cs, cy + reach)};

        glm::uvec2 first, last;
        if (!pixelRange(x, layer.shift.x, pictureSize.x, first.x, last.x) ||
            !pixelRange(y, layer.shift.y, pictureSize.y, first.y, last.y))
            return;
        sink(index | uint32_t(column + SNOW_FLAKE_COLUMN_BIAS) << 16, uint32_t(row), first, last);
    }

    // The pixels whose centres can have their uv in `span`, on an axis of
    // `count` pixels; false when none.  The margin takes in the shader's
    // rounding of uv, which grows with the shift.
    bool pixelRange(Span span, float shift, uint32_t count, uint32_t& first, uint32_t& last) const
    {
        const double w = width;
        const double roundingPixels = 1.0 + 4.0 * (std::abs(double(shift)) + 2.0) * w * 0x1p-23;
        const double lo = (span.lo - shift) * w - 0.5 - roundingPixels;
        const double hi = (span.hi - shift) * w - 0.5 + roundingPixels;
        const double firstPixel = std::max(std::floor(lo), 0.0);
        const double lastPixel = std::min(std::floor(hi), double(count) - 1.0);
        if (!(firstPixel <= lastPixel))
            return false;
        first = uint32_t(firstPixel);
        last = uint32_t(lastPixel);
        return true;
    }

    const float width;
    const glm::uvec2 pictureSize;
    const double wobble1, wobble2;
};

// Every flake of the picture in layer order, to `sink` (FlakeLister::listLayer).
template <typename Sink>
void listFlakes(float time, const glm::vec2 shifts[SNOW_LAYER_COUNT], glm::uvec2 pictureSize, Sink&& sink)
{
    const FlakeLister lister(time, pictureSize);
    for (uint32_t layer = 0; layer < SNOW_LAYER_COUNT; ++layer) {
        const uint32_t i = layer % SNOW_LAYERS_PER_SET + 1;
        lister.listLayer(layer, {2.0f + float(i) * 3.0f, shifts[layer]}, sink);
    }
}

} // namespace

void snowFlakeSprites(float time, const glm::vec2 shifts[SNOW_LAYER_COUNT], glm::uvec2 pictureSize, uint32_t maxSide,
                      std::vector<SnowFlakeSprite>& sprites)
{
    sprites.clear();
    const uint32_t side = std::max(maxSide, 1u);
    const auto span = [](uint32_t first, uint32_t last) { return first | last << 16; };
    listFlakes(time, shifts, pictureSize, [&](uint32_t word, uint32_t row, glm::uvec2 first, glm::uvec2 last) {
        for (uint32_t y = first.y; y <= last.y; y += side)
            for (uint32_t x = first.x; x <= last.x; x += side)
                sprites.push_back({{word, row},
                                   span(x, std::min(x + side - 1, last.x)),
                                   span(y, std::min(y + side - 1, last.y))});
    });
}
