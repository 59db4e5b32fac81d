// The night sky's parts pixel by pixel on the GPU (tests/render/shaders/
// sky_probe.comp): the falling snow drawn from the flakes listed per tile
// must equal every layer's flakes looked up at every pixel, to the bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "GlTestContext.h"
#include "ShaderProbe.h"
#include "SnowFlakeBuffer.h"
#include "SnowLayers.h"
#include "spirv_sky_probe_comp.h"

namespace {

constexpr GLint PROBE_RESOLUTION = 0;
constexpr GLint PROBE_TIME = 1;
constexpr GLint PROBE_SNOW_LAYER_SHIFT = 16;
constexpr GLuint PROBE_RESULTS_BINDING = 4;

GLuint skyProgram()
{
    static GLuint program = probe::computeProgram(spirv_sky_probe_comp, sizeof(spirv_sky_probe_comp));
    return program;
}

class Sky : public probe::ProbeTest {
protected:
    void SetUp() override
    {
        probe::ProbeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(skyProgram(), 0u) << "the sky probe did not build";
    }

    // Two results per pixel of a `size` picture at `seconds`, rows from the
    // bottom: the listed flakes' snow, then every layer's.
    std::vector<probe::Vec4> snow(glm::uvec2 size, float seconds)
    {
        SnowFlakeBuffer flakes;
        flakes.update(seconds, size);
        glm::vec2 shifts[SNOW_LAYER_COUNT];
        snowLayerShifts(seconds, shifts);
        const size_t pixels = size_t(size.x) * size.y;
        GLuint output = probe::storageBuffer(nullptr, 2 * pixels * sizeof(probe::Vec4));
        glUseProgram(skyProgram());
        glUniform2f(PROBE_RESOLUTION, float(size.x), float(size.y));
        glUniform1f(PROBE_TIME, seconds);
        glUniform2fv(PROBE_SNOW_LAYER_SHIFT, SNOW_LAYER_COUNT, &shifts[0].x);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, probe::noiseTexture());
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, PROBE_RESULTS_BINDING, output);
        glDispatchCompute(static_cast<GLuint>((pixels + 63) / 64), 1, 1);
        auto memoryBarrier =
            reinterpret_cast<probe::GlMemoryBarrierFn>(al_get_opengl_proc_address("glMemoryBarrier"));
        memoryBarrier(probe::BUFFER_UPDATE_BARRIER_BIT);
        std::vector<probe::Vec4> results(2 * pixels);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, output);
        glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(results.size() * sizeof(probe::Vec4)),
                           results.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        glDeleteBuffers(1, &output);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        flakes.destroy();
        return results;
    }
};

bool sameBits(const probe::Vec4& a, const probe::Vec4& b) { return std::memcmp(&a, &b, 3 * sizeof(float)) == 0; }

// Picture sizes with tiles cut short at the edges and one smaller than a
// tile; times from the first frame to hours in, where the snow's cells lie
// thousands of widths down and their hashes take the sines of large numbers.
TEST_F(Sky, ListedFlakesGiveEveryLayersSnowExactly)
{
    struct Case {
        glm::uvec2 size;
        float seconds;
    };
    const Case cases[] = {
        {{512, 384}, 1.0f / 60.0f}, {{1024, 768}, 10.0f},   {{333, 250}, 1000.5f},
        {{800, 450}, 7321.25f},     {{12, 9}, 55.0f},       {{240, 400}, 123.4f},
    };
    for (const Case& c : cases) {
        const std::vector<probe::Vec4> results = snow(c.size, c.seconds);
        size_t snowy = 0, different = 0, firstDifferent = 0;
        for (size_t p = 0; p < results.size() / 2; ++p) {
            const probe::Vec4& listed = results[2 * p];
            const probe::Vec4& every = results[2 * p + 1];
            snowy += every.x > 0.0f;
            if (!sameBits(listed, every) && different++ == 0)
                firstDifferent = p;
        }
        EXPECT_EQ(different, 0u) << c.size.x << " x " << c.size.y << " at " << c.seconds << " s: first at pixel ("
                                 << firstDifferent % c.size.x << ", " << firstDifferent / c.size.x << "): listed "
                                 << results[2 * firstDifferent].x << ", every layer "
                                 << results[2 * firstDifferent + 1].x;
        // A real check: flakes do fall in the picture (about 1.5 % of the
        // pixels show one).
        if (c.size.x * c.size.y > 10000) {
            EXPECT_GT(snowy, results.size() / 2 / 400) << c.size.x << " x " << c.size.y << " at " << c.seconds;
        }
    }
}

} // namespace
