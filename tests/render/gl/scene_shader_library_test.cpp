// The scene shader's distance-field library and texture noise, evaluated on
// the GPU through a probe compute shader that includes the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ShaderProbe.h"

namespace {

using namespace probe;

class SceneShaderLibrary : public ProbeTest {};

struct LibraryCase {
    const char* what;
    Probe probe;
    Vec4 expected;
    int components; // how many result components to compare
};

const float DEG = 3.14159265f / 180.0f;

const LibraryCase libraryCases[] = {
    // fBox against fBoxCheap: b = half-extents (1, 2, 3).
    {"box centre is minus the smallest half-extent", {{0, 0, 0, 0}, {1, 2, 3, BOX}}, {-1, -1, 0, 0}, 2},
    {"box face is zero", {{1, 0.5f, 0.5f, 0}, {1, 2, 3, BOX}}, {0, 0, 0, 0}, 2},
    {"outside a corner: exact vs largest axis distance", {{2, 3, 4, 0}, {1, 2, 3, BOX}},
     {std::sqrt(3.0f), 1, 0, 0}, 2},
    // fCone radius 1, height 2.
    {"cone tip", {{0, 2, 0, 0}, {1, 2, 0, CONE}}, {0, 0, 0, 0}, 1},
    {"cone base centre", {{0, 0, 0, 0}, {1, 2, 0, CONE}}, {0, 0, 0, 0}, 1},
    {"above the cone tip", {{0, 3, 0, 0}, {1, 2, 0, CONE}}, {1, 0, 0, 0}, 1},
    // pModInterval1 size 2, cells 0..2: (cell, folded coordinate).
    {"interval cell 0", {{0.4f, 0, 0, 0}, {2, 0, 2, MOD_INTERVAL}}, {0, 0.4f, 0, 0}, 2},
    {"interval cell 1", {{2.6f, 0, 0, 0}, {2, 0, 2, MOD_INTERVAL}}, {1, 0.6f, 0, 0}, 2},
    {"interval last cell extends", {{9, 0, 0, 0}, {2, 0, 2, MOD_INTERVAL}}, {2, 5, 0, 0}, 2},
    {"interval first cell extends", {{-3, 0, 0, 0}, {2, 0, 2, MOD_INTERVAL}}, {0, -3, 0, 0}, 2},
    // pModPolar, 6 sectors: 70 degrees is sector 1, folded to 10 degrees.
    {"polar 70 degrees", {{2 * std::cos(70 * DEG), 2 * std::sin(70 * DEG), 0, 0}, {6, 0, 0, MOD_POLAR}},
     {1, 2 * std::cos(10 * DEG), 2 * std::sin(10 * DEG), 0}, 3},
    // (sgn, pMirror side, pReflect side, reflected x) about the plane x = 0.
    {"zero lies on the positive side", {{0, 1, 0, 0}, {0.5f, 0, 0, MIRROR}}, {1, 1, 1, 0}, 4},
    {"negative side is mirrored", {{-2, 1, 0, 0}, {0.5f, 0, 0, MIRROR}}, {-1, -1, -1, 2}, 4},
};

TEST_F(SceneShaderLibrary, FunctionsMatchTheirDefinitions)
{
    std::vector<Probe> probes;
    for (const LibraryCase& c : libraryCases)
        probes.push_back(c.probe);
    const std::vector<Vec4> results = runProbes(probes);
    for (size_t i = 0; i < probes.size(); ++i) {
        const LibraryCase& c = libraryCases[i];
        const float got[4] = {results[i].x, results[i].y, results[i].z, results[i].w};
        const float want[4] = {c.expected.x, c.expected.y, c.expected.z, c.expected.w};
        for (int k = 0; k < c.components; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-4f) << c.what << ", component " << k;
    }
}

// At whole-number x and y the texture is sampled at a texel centre, so the
// noise is that texel's green byte (z whole) or halfway to its red byte
// (z + 0.5); z moves the texel by (37, 17), and addressing wraps at 256.
TEST_F(SceneShaderLibrary, NoiseReadsTheSeededTexture)
{
    const std::vector<uint8_t> texels = noiseTexels();
    auto channel = [&](int x, int y, int byte) {
        const int wx = ((x % 256) + 256) % 256, wy = ((y % 256) + 256) % 256;
        return texels[(static_cast<size_t>(wy) * 256 + static_cast<size_t>(wx)) * 2 + byte] / 255.0f;
    };
    const int GREEN = 1, RED = 0;
    struct NoiseCase {
        float x, y, z;
        float expected;
    };
    const NoiseCase cases[] = {
        {3, 5, 0, channel(3, 5, GREEN)},
        {200, 17, 0, channel(200, 17, GREEN)},
        {3, 5, 2, channel(3 + 74, 5 + 34, GREEN)},
        {300, 5, 0, channel(44, 5, GREEN)},
        {-1, -2, 0, channel(255, 254, GREEN)},
        {3, 5, 1.5f, (channel(40, 22, GREEN) + channel(40, 22, RED)) * 0.5f},
    };
    std::vector<Probe> probes;
    for (const NoiseCase& c : cases)
        probes.push_back({{c.x, c.y, c.z, 0}, {0, 0, 0, NOISE}});

    const std::vector<Vec4> first = runProbes(probes);
    const std::vector<Vec4> second = runProbes(probes);
    for (size_t i = 0; i < probes.size(); ++i) {
        EXPECT_NEAR(first[i].x, cases[i].expected, 2e-3f) << "noise(" << cases[i].x << ", " << cases[i].y << ", "
                                                          << cases[i].z << ")";
        EXPECT_EQ(first[i].x, second[i].x) << "noise differs between evaluations";
    }
}

} // namespace
