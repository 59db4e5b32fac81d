// The night sky: the falling snow drawn flake by flake must equal every
// layer's flakes looked up at every pixel, to the bit (on the GPU,
// tests/render/shaders/sky_probe.comp), and the shader's snow hash must be
// the CPU's, to the bit; a lower render scale must show the full-size
// star field, averaged, rather than stars of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GlTestContext.h"
#include "Graphics.h"
#include "Scene.h"
#include "ShaderProbe.h"
#include "SnowHash.h"
#include "SnowLayers.h"
#include "StarField.h"
#include "StepLength.h"
#include "SnowPicture.h"
#include "spirv_sky_probe_comp.h"

namespace {

constexpr GLint PROBE_RESOLUTION = 0;
constexpr GLint PROBE_TIME = 1;
constexpr GLint PROBE_SNOW_LAYER_SHIFT = 16;
constexpr GLint PROBE_MODE = 2;
constexpr GLint PROBE_WINDOW_SIZE = 9; // backgrounds.glsl's in_windowSize
constexpr GLuint PROBE_RESULTS_BINDING = 4;
constexpr GLuint PROBE_SNOW_CELLS_BINDING = 5;
constexpr GLuint PROBE_SNOW_CELL_HASHES_BINDING = 6;
enum ProbeMode { SNOW = 0, STARS = 1, WINDOW_STARS = 2, SNOW_HASH = 3 };

// A snow cell as the probe takes it, and what it gives back for it.
struct Cell {
    int32_t column, row, layer, unused;
};
struct CellHash {
    uint32_t hash, x, y, hasFlake; // x and y as float bits
};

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

    // The snow's brightness (x) at each pixel of a `size` picture at
    // `seconds` as it is defined, rows from the bottom.
    std::vector<probe::Vec4> snow(glm::uvec2 size, float seconds) { return run(SNOW, size, size, seconds, 1); }

    // The stars of a `size` picture in a `window` one at `seconds`, one per
    // pixel, rows from the bottom, from `field`.
    std::vector<probe::Vec4> stars(glm::uvec2 size, glm::uvec2 window, float seconds, const StarField& field)
    {
        bindStarField(field);
        std::vector<probe::Vec4> results = run(STARS, size, window, seconds, 1);
        unbindStarField();
        return results;
    }

    // The window's stars as they are defined, worked out at every pixel.
    std::vector<probe::Vec4> windowStars(glm::uvec2 window, float seconds)
    {
        return run(WINDOW_STARS, window, window, seconds, 1);
    }

    // The shader's hash of each of `cells`.
    std::vector<CellHash> hashes(const std::vector<Cell>& cells)
    {
        GLuint input = probe::storageBuffer(cells.data(), cells.size() * sizeof(Cell));
        GLuint output = probe::storageBuffer(nullptr, cells.size() * sizeof(CellHash));
        glUseProgram(skyProgram());
        glUniform1i(PROBE_MODE, SNOW_HASH);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, PROBE_SNOW_CELLS_BINDING, input);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, PROBE_SNOW_CELL_HASHES_BINDING, output);
        glDispatchCompute(static_cast<GLuint>((cells.size() + 63) / 64), 1, 1);
        auto memoryBarrier =
            reinterpret_cast<probe::GlMemoryBarrierFn>(al_get_opengl_proc_address("glMemoryBarrier"));
        memoryBarrier(probe::BUFFER_UPDATE_BARRIER_BIT);
        std::vector<CellHash> results(cells.size());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, output);
        glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(results.size() * sizeof(CellHash)),
                           results.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        glDeleteBuffers(1, &input);
        glDeleteBuffers(1, &output);
        glUseProgram(0);
        return results;
    }

    std::vector<probe::Vec4> run(ProbeMode mode, glm::uvec2 size, glm::uvec2 window, float seconds,
                                 size_t perPixel)
    {
        glm::vec2 shifts[SNOW_LAYER_COUNT];
        snowLayerShifts(seconds, shifts);
        const size_t pixels = size_t(size.x) * size.y;
        GLuint output = probe::storageBuffer(nullptr, perPixel * pixels * sizeof(probe::Vec4));
        glUseProgram(skyProgram());
        glUniform1i(PROBE_MODE, mode);
        glUniform2f(PROBE_RESOLUTION, float(size.x), float(size.y));
        glUniform2f(PROBE_WINDOW_SIZE, float(window.x), float(window.y));
        glUniform1f(PROBE_TIME, seconds);
        glUniform2fv(PROBE_SNOW_LAYER_SHIFT, SNOW_LAYER_COUNT, &shifts[0].x);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, probe::noiseTexture());
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, PROBE_RESULTS_BINDING, output);
        glDispatchCompute(static_cast<GLuint>((pixels + 63) / 64), 1, 1);
        auto memoryBarrier =
            reinterpret_cast<probe::GlMemoryBarrierFn>(al_get_opengl_proc_address("glMemoryBarrier"));
        memoryBarrier(probe::BUFFER_UPDATE_BARRIER_BIT);
        std::vector<probe::Vec4> results(perPixel * pixels);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, output);
        glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(results.size() * sizeof(probe::Vec4)),
                           results.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        glDeleteBuffers(1, &output);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return results;
    }
};

// The snow is drawn as one sprite per flake over the pixels it can reach,
// the flakes' light added up in a picture's alpha (here over no stars).  Each pixel must get
// every layer's snow exactly: no flake cut off at its sprite's edge, none
// added twice where a large flake takes several sprites (the small sprite
// sides), the same sum in the same order.  Picture sizes with one smaller
// than a tile; frames from the first to two hours in, where the snow's
// cells lie thousands of widths down and their hashes take the sines of
// large numbers.
TEST_F(Sky, SnowPicturesGiveEveryLayersSnowExactly)
{
    Scene scene;
    Graphics graphics(scene, 64.0f, 64.0f);
    ASSERT_TRUE(graphics.init());
    struct Case {
        glm::uvec2 size;
        uint32_t frame;
        uint32_t largestSprite; // 0: the driver's
    };
    const Case cases[] = {
        {{512, 384}, 1, 0},  {{1024, 768}, 600, 0}, {{333, 250}, 60030, 0}, {{800, 450}, 439275, 3},
        {{12, 9}, 3300, 0},  {{240, 400}, 7404, 0}, {{640, 360}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y << " at frame " << c.frame
                                        << ", sprites up to " << c.largestSprite);
        // As the shaders count the time.
        const float seconds = float(c.frame) / float(STEPS_PER_SECOND);
        glm::vec2 shifts[SNOW_LAYER_COUNT];
        snowLayerShifts(seconds, shifts);
        SnowPicture picture;
        picture.largestSprite = c.largestSprite;
        glBindVertexArray(graphics.quadVertexArray);
        ASSERT_TRUE(picture.drawOverStars(graphics.snowPrograms, StarField(), c.frame, shifts, c.size));
        glBindVertexArray(0);
        std::vector<float> rgba(size_t(c.size.x) * c.size.y * 4), drawn(rgba.size() / 4);
        glBindTexture(GL_TEXTURE_2D, picture.texture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        picture.destroy();
        for (size_t p = 0; p < drawn.size(); ++p)
            drawn[p] = rgba[p * 4 + 3];

        const std::vector<probe::Vec4> results = snow(c.size, seconds);
        size_t snowy = 0, different = 0;
        for (size_t p = 0; p < drawn.size(); ++p) {
            const float every = results[p].x;
            snowy += every > 0.0f;
            if (std::memcmp(&drawn[p], &every, sizeof every) != 0 && different++ < 3)
                ADD_FAILURE() << "pixel (" << p % c.size.x << ", " << p / c.size.x << "): drawn " << drawn[p]
                              << ", every layer " << every;
        }
        EXPECT_EQ(different, 0u) << "of " << drawn.size() << " pixels";
        if (c.size.x * c.size.y > 10000) {
            EXPECT_GT(snowy, drawn.size() / 400) << "flakes do fall in the picture";
        }
    }
    EXPECT_TRUE(gltest::takeGLErrors().empty());
}

// The window's snow is drawn over its stars: the picture holds the star
// field's steady part and the snow's brightness, and rather than being
// cleared each frame it has the stars put back under the last frame's
// flakes.  Frame after frame (the flakes falling on, sprites large and
// small) it must hold just the stars and just that frame's snow, bit for bit;
// in eight bits (the window's own, which only the output pass reads), the
// stars up to 1 as sRGB keeps them, so that the faint grain of the dark sky
// stays, and the snow to a step (each of overlapping flakes rounds once).
TEST_F(Sky, SnowOverTheStarsHoldsTheStarsAndTheFramesSnow)
{
    const glm::uvec2 size(320, 240);
    Scene scene;
    Graphics graphics(scene, float(size.x), float(size.y));
    ASSERT_TRUE(graphics.init());
    StarField field;
    glBindVertexArray(graphics.quadVertexArray);
    ASSERT_TRUE(updateStarField(field, graphics.skyStarsProgram, graphics.noiseTexture, size, size));
    std::vector<float> steady(size_t(size.x) * size.y * 4);
    glBindTexture(GL_TEXTURE_2D, field.steadyTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, steady.data());
    // Whether a pixel of the picture holds `expected` (rgb, then alpha from
    // `expected[3]` when `withSnow`).  An eight-bit picture reads back as
    // stored: its rgb is decoded here as a shader's lookup decodes it.
    const auto holds = [](const float* got, const float* expected, bool eightBits, bool withSnow) {
        if (!eightBits)
            return std::memcmp(got, expected, (withSnow ? 4 : 3) * sizeof(float)) == 0;
        bool same = true;
        for (int c = 0; c < 3; ++c) {
            const float stored = got[c];
            const float linear =
                stored <= 0.04045f ? stored / 12.92f : std::pow((stored + 0.055f) / 1.055f, 2.4f);
            const float star = std::min(expected[c], 1.0f);
            same = same && std::abs(linear - star) <= 0.0002f + 0.005f * std::sqrt(star);
        }
        return same && (!withSnow || std::abs(got[3] - std::min(expected[3], 1.0f)) <= 1.0f / 255.0f + 1e-6f);
    };
    for (bool eightBits : {false, true}) {
        SCOPED_TRACE(eightBits ? "eight bits" : "floats");
        SnowPicture overStars;
        overStars.eightBits = eightBits;
        for (const auto& [frame, largestSprite] : {std::pair{1u, 0u}, {2u, 0u}, {40u, 3u}, {41u, 0u}, {900u, 2u}}) {
            SCOPED_TRACE(frame);
            const float seconds = float(frame) / float(STEPS_PER_SECOND);
            glm::vec2 shifts[SNOW_LAYER_COUNT];
            snowLayerShifts(seconds, shifts);
            overStars.largestSprite = largestSprite;
            ASSERT_TRUE(overStars.drawOverStars(graphics.snowPrograms, field, frame, shifts, size));
            std::vector<float> both(steady.size());
            glBindTexture(GL_TEXTURE_2D, overStars.texture());
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, both.data());
            const std::vector<probe::Vec4> everyLayer = snow(size, seconds);
            size_t wrong = 0, snowy = 0;
            for (size_t p = 0; p < everyLayer.size(); ++p) {
                const float expected[4] = {steady[p * 4], steady[p * 4 + 1], steady[p * 4 + 2], everyLayer[p].x};
                wrong += !holds(&both[p * 4], expected, eightBits, true);
                snowy += everyLayer[p].x > 0.0f;
            }
            EXPECT_EQ(wrong, 0u) << "of " << everyLayer.size() << " pixels";
            EXPECT_GT(snowy, everyLayer.size() / 400) << "flakes do fall in the picture";
        }
        overStars.destroy();
    }
    // The field drawn again, for a larger window (its pixels' averages):
    // the picture takes its stars all over.
    SnowPicture overStars;
    glm::vec2 shifts[SNOW_LAYER_COUNT];
    snowLayerShifts(0.5f, shifts);
    ASSERT_TRUE(overStars.drawOverStars(graphics.snowPrograms, field, 30, shifts, size));
    destroyStarField(field);
    ASSERT_TRUE(updateStarField(field, graphics.skyStarsProgram, graphics.noiseTexture, size, size * 2u));
    glBindTexture(GL_TEXTURE_2D, field.steadyTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, steady.data());
    ASSERT_TRUE(overStars.drawOverStars(graphics.snowPrograms, field, 30, shifts, size));
    std::vector<float> both(steady.size());
    glBindTexture(GL_TEXTURE_2D, overStars.texture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, both.data());
    size_t starsWrong = 0;
    for (size_t p = 0; p < both.size(); p += 4)
        starsWrong += !holds(&both[p], &steady[p], false, false);
    EXPECT_EQ(starsWrong, 0u);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    overStars.destroy();
    destroyStarField(field);
    EXPECT_TRUE(gltest::takeGLErrors().empty());
}

// The renderer lists flakes by its own hash of each cell and the shader
// draws them by its hash; a GPU whose hash differs in the last bit draws a
// flake elsewhere than it was listed for (cut off square at tile edges), or
// in a cell the list left out.  So the two must agree exactly: cells near
// the origin and far out (rows hours into the snow's fall, both signs,
// the list's extreme columns), in every layer.
TEST_F(Sky, ShaderHashesEverySnowCellAsTheCpu)
{
    const int32_t columns[] = {-32768, -32767, -1000, -3, -2, -1, 0, 1, 2, 3, 1000, 32766, 32767};
    const int32_t rows[] = {-2147483647 - 1, -250000, -1, 0, 1, 2, 17, 4096, 150001, 2147483647};
    std::vector<Cell> cells;
    for (int32_t layer = 0; layer < int32_t(SNOW_LAYER_COUNT); ++layer)
        for (const int32_t column : columns)
            for (const int32_t row : rows)
                cells.push_back({column, row, layer, 0});
    const std::vector<CellHash> got = hashes(cells);
    size_t flakes = 0, different = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
        const Cell& cell = cells[c];
        const uint32_t hash = snowCellHash(cell.column, cell.row, uint32_t(cell.layer));
        const float x = snowFlakeX(hash), y = snowFlakeY(hash);
        CellHash expected{hash, 0u, 0u, snowCellHasFlake(hash) ? 1u : 0u};
        std::memcpy(&expected.x, &x, sizeof x);
        std::memcpy(&expected.y, &y, sizeof y);
        flakes += expected.hasFlake;
        if (std::memcmp(&expected, &got[c], sizeof expected) != 0 && different++ < 5)
            ADD_FAILURE() << "cell (" << cell.column << ", " << cell.row << ") of layer " << cell.layer
                          << ": the shader's hash " << got[c].hash << " flake " << got[c].hasFlake << ", the CPU's "
                          << expected.hash << " flake " << expected.hasFlake;
    }
    EXPECT_EQ(different, 0u) << "of " << cells.size() << " cells";
    // The table does meet flakes.
    EXPECT_GT(flakes, cells.size() / 20);
}

// The `full` picture's (a window of `window` pixels) average over the window
// pixels that each pixel of a `size` picture covers, weighted by how much of
// each it covers.
std::vector<glm::vec3> averaged(const std::vector<probe::Vec4>& full, glm::uvec2 window, glm::uvec2 size)
{
    const glm::dvec2 perPixel = glm::dvec2(window) / glm::dvec2(size);
    std::vector<glm::vec3> result(size_t(size.x) * size.y);
    for (uint32_t y = 0; y < size.y; ++y)
        for (uint32_t x = 0; x < size.x; ++x) {
            const glm::dvec2 lo = glm::dvec2(x, y) * perPixel, hi = lo + perPixel;
            glm::dvec3 sum(0.0);
            for (int wy = int(lo.y); wy < int(std::ceil(hi.y)); ++wy)
                for (int wx = int(lo.x); wx < int(std::ceil(hi.x)); ++wx) {
                    const double cover = (std::min(hi.x, wx + 1.0) - std::max(lo.x, double(wx))) *
                                         (std::min(hi.y, wy + 1.0) - std::max(lo.y, double(wy)));
                    const probe::Vec4& v = full[size_t(wy) * window.x + wx];
                    sum += cover * glm::dvec3(v.x, v.y, v.z);
                }
            result[size_t(y) * size.x + x] = glm::vec3(sum / (perPixel.x * perPixel.y));
        }
    return result;
}

// Stars are placed in window pixels.  In a picture smaller than the window
// (a lower render scale, with whole and with broken numbers of window pixels
// per pixel) each pixel must show the average of the window pixels it
// covers: the full-size field blurred, with its glints and small stars in
// place, whether each window pixel's stars are worked out or taken from
// the window's own field (after a change of scale).  At the window's size,
// the star field drawn once must give each pixel's own stars.  Stars of the
// picture's own pixels, or one window pixel's star for the whole pixel, are
// far from it; what is left is the half floats the average is kept in, and
// the rare pixel whose glint comes from two stars that twinkle apart.
TEST_F(Sky, SmallerPicturesShowTheWindowsStarsAveraged)
{
    Scene scene;
    const glm::uvec2 window(512, 384);
    Graphics graphics(scene, float(window.x), float(window.y));
    ASSERT_TRUE(graphics.init());
    const float seconds = 10.0f;
    const std::vector<probe::Vec4> full = windowStars(window, seconds);
    StarField windowField;
    glBindVertexArray(graphics.quadVertexArray);
    ASSERT_TRUE(updateStarField(windowField, graphics.skyStarsProgram, graphics.noiseTexture, window, window));
    glBindVertexArray(0);
    const glm::uvec2 sizes[] = {window, glm::uvec2(384, 288), glm::uvec2(256, 192), glm::uvec2(128, 96)};
    // Each picture's field worked out, and (after a change of scale) averaged
    // from the window's own.
    for (const bool fromWindow : {false, true}) {
        for (const glm::uvec2 size : sizes) {
            SCOPED_TRACE(fromWindow ? "from the window's field" : "worked out");
            StarField field;
            glBindVertexArray(graphics.quadVertexArray);
            if (fromWindow)
                ASSERT_TRUE(updateStarFieldFrom(field, graphics.skyStarsFromWindowProgram, windowField, size));
            else
                ASSERT_TRUE(updateStarField(field, graphics.skyStarsProgram, graphics.noiseTexture, size, window));
            glBindVertexArray(0);
            const std::vector<probe::Vec4> got = stars(size, window, seconds, field);
            destroyStarField(field);
            const std::vector<glm::vec3> expected = averaged(full, window, size);
            double squares = 0.0, largest = 0.0;
            for (size_t p = 0; p < expected.size(); ++p) {
                const glm::vec3 d = glm::vec3(got[p].x, got[p].y, got[p].z) - expected[p];
                squares += double(glm::dot(d, d)) / 3.0;
                const glm::vec3 off = glm::abs(d);
                largest = std::max(largest, double(glm::max(off.x, glm::max(off.y, off.z))));
            }
            const double db = 10.0 * std::log10(1.0 / std::max(squares / double(expected.size()), 1e-20));
            std::printf("%u x %u %s: %.1f dB against the window's stars averaged, largest difference %.4f\n", size.x,
                        size.y, fromWindow ? "from the window's field" : "worked out", db, largest);
            EXPECT_GT(db, 50.0) << size.x << " x " << size.y;
        }
    }
    destroyStarField(windowField);
    EXPECT_TRUE(gltest::takeGLErrors().empty());
}

// The window's star field is drawn a band of rows a frame: it must say it
// is whole only once every row is drawn, and then be the field drawn in one
// go, to the bit.
TEST_F(Sky, AStarFieldDrawnInBandsIsTheFieldDrawnWhole)
{
    Scene scene;
    const glm::uvec2 window(333, 250);
    Graphics graphics(scene, float(window.x), float(window.y));
    ASSERT_TRUE(graphics.init());
    glBindVertexArray(graphics.quadVertexArray);
    StarField whole, banded;
    ASSERT_TRUE(updateStarField(whole, graphics.skyStarsProgram, graphics.noiseTexture, window, window));
    EXPECT_TRUE(whole.whole());
    uint32_t bands = 0;
    while (!banded.whole() && bands < 20) {
        ASSERT_TRUE(updateStarField(banded, graphics.skyStarsProgram, graphics.noiseTexture, window, window, 40));
        ++bands;
    }
    glBindVertexArray(0);
    EXPECT_EQ(bands, 7u) << "250 rows, 40 a band";
    const auto read = [&](uint32_t framebuffer, GLenum attachment) {
        std::vector<float> rgba(size_t(window.x) * window.y * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(attachment);
        glReadPixels(0, 0, GLsizei(window.x), GLsizei(window.y), GL_RGBA, GL_FLOAT, rgba.data());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    };
    for (const GLenum attachment : {GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_COLOR_ATTACHMENT1)})
        EXPECT_TRUE(read(whole.framebuffer, attachment) == read(banded.framebuffer, attachment))
            << "attachment " << attachment - GL_COLOR_ATTACHMENT0;
    destroyStarField(whole);
    destroyStarField(banded);
    EXPECT_TRUE(gltest::takeGLErrors().empty());
}

} // namespace
