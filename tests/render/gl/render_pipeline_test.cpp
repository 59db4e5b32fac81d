// The renderer on the software GL driver: programs, resources, the
// post-processing passes against CPU references, resizing and whole frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>
#include <glm/gtc/matrix_transform.hpp>

#include "EmbeddedShaders.h"
#include "GameplayFixture.h"
#include "GlFunctions.h"
#include "GlTestContext.h"
#include "Graphics.h"
#include "LightPosition.h"
#include "RayCells.h"
#include "Scene.h"
#include "MainLoop.h"
#include "RenderResources.h"
#include "ShaderPrograms.h"

namespace {

// A float image, RGB per pixel, row 0 at the bottom as GL stores it.
struct Image {
    // An image made without a size is 0 x 0 with no storage, so nothing may be read from it until
    // one with a size replaces it.
    uint32_t width = 0, height = 0;
    std::vector<float> rgb;

    Image() = default;
    // The size is widened before it is multiplied, so the float count is not worked out in 32
    // bits. Every channel starts at 0, and tests set only the pixels they want lit.
    Image(uint32_t w, uint32_t h) : width(w), height(h), rgb(size_t(w) * h * 3, 0.0f) {}
    // Rows are packed without padding: in a 12 pixel wide image, (4, 5) channel 1 is element (5 *
    // 12 + 4) * 3 + 1 = 193. The indices are not checked, so callers keep x, y and c in range.
    float& at(uint32_t x, uint32_t y, uint32_t c) { return rgb[(size_t(y) * width + x) * 3 + c]; }
    float at(uint32_t x, uint32_t y, uint32_t c) const { return rgb[(size_t(y) * width + x) * 3 + c]; }
};

// A texture holding `image` (internal format RGB16F unless told otherwise),
// filtered and wrapped as the renderer's targets are.
GLuint makeTexture(const Image& image, GLenum internalFormat = GL_RGB16F)
{
    // The caller owns the returned texture and deletes it.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Three floats a pixel make each row a multiple of 4 bytes, so GL's default unpack alignment
    // adds no padding. With an RGBA internal format the missing alpha is filled with 1.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(image.width),
                 static_cast<GLsizei>(image.height), 0, GL_RGB, GL_FLOAT, image.rgb.data());
    // Only level 0 exists, so a mipmapped minification filter, GL's default, would leave the
    // texture incomplete. Linear filtering and edge clamping are also what bilinear() models;
    // changing either here breaks the comparisons with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Takes the size from the texture itself, so that a target made at the wrong size shows up when
// expectImagesNear compares the dimensions.
Image readTexture(GLuint texture)
{
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    Image image(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    // The pack alignment is context state and stays at 1 after this call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, image.rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

// Returns the first `bytes` bytes. A range past the buffer's end is a GL error, which TearDown
// then reports, and the result stays all zeros.
std::vector<uint8_t> readBuffer(GLuint buffer, size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return data;
}

// Overwrites the first `bytes` bytes with one value, so that a later read can tell which bytes an
// upload touched.
void fillBuffer(GLuint buffer, size_t bytes, uint8_t value)
{
    const std::vector<uint8_t> data(bytes, value);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

// The size GL holds for the buffer's storage, however much of it is in use.
GLint bufferSize(GLuint buffer)
{
    GLint size = 0;
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferParameteriv(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return size;
}

// CPU model of a linear, clamp-to-edge lookup at texel-space coordinate
// (u, v) (texel centres at half-integers).
float bilinear(const Image& image, float u, float v, uint32_t c)
{
    // Neighbours outside the image repeat the edge texel, as GL_CLAMP_TO_EDGE does. At a border
    // both neighbours may clamp to the same texel, and the weights still add up to 1.
    const auto texel = [&](int x, int y) {
        x = std::min(std::max(x, 0), static_cast<int>(image.width) - 1);
        y = std::min(std::max(y, 0), static_cast<int>(image.height) - 1);
        return image.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y), c);
    };
    // Moves the origin to the first texel's centre. For u = 3.3, s is 2.8: the result is 0.2 of
    // texel 2 and 0.8 of texel 3. For u = 4.5, a centre, it is texel 4 alone.
    const float s = u - 0.5f, t = v - 0.5f;
    // The floor matters left of the first centre: u = -0.7 gives s = -1.2, x0 = -2 and a weight of
    // 0.8. A plain cast would give -1 and a negative weight.
    const int x0 = static_cast<int>(std::floor(s)), y0 = static_cast<int>(std::floor(t));
    const float fx = s - static_cast<float>(x0), fy = t - static_cast<float>(y0);
    return (1 - fx) * (1 - fy) * texel(x0, y0) + fx * (1 - fy) * texel(x0 + 1, y0) +
           (1 - fx) * fy * texel(x0, y0 + 1) + fx * fy * texel(x0 + 1, y0 + 1);
}

// Values that half floats hold exactly, varied per pixel and channel.
Image patterned(uint32_t w, uint32_t h)
{
    // Every value is a multiple of 1/16 from 0 to 31/16: pixel (1, 1) channel 1 is (7 + 13 + 5) /
    // 16 = 1.5625. Values above 1 also show whether a pass clamps what it reads.
    Image image(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                image.at(x, y, c) = static_cast<float>((x * 7 + y * 13 + c * 5) % 32) / 16.0f;
    return image;
}

void expectImagesNear(const Image& actual, const Image& expected, float tolerance)
{
    // A size mismatch ends only this helper, before any pixel is indexed; the calling test goes
    // on.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    // The counter rises only on a mismatch, as it stands behind the tolerance test, and at most
    // five pixel channels are printed for an image that is wrong all over.
    int reported = 0;
    for (uint32_t y = 0; y < expected.height; ++y)
        for (uint32_t x = 0; x < expected.width; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                if (std::fabs(actual.at(x, y, c) - expected.at(x, y, c)) > tolerance && reported++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                  << actual.at(x, y, c) << " vs " << expected.at(x, y, c);
}

// One scene and one renderer serve the whole suite, so a test that changes the renderer's size
// puts it back to 1024 x 768 before it ends. The first test also looks at state that later tests
// change, such as the box buffer before any upload.
class RenderPipeline : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a display nothing is built and `initialized` stays false; SetUp then fails each
        // test before it touches the null pointers.
        if (!gltest::display())
            return;
        scene = new Scene();
        graphics = new Graphics(*scene, 1024.0f, 768.0f);
        // What init prints is kept, both to show in SetUp's failure message and for the first
        // test, which expects it to print nothing.
        testing::internal::CaptureStdout();
        initialized = graphics->init();
        initOutput = testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite()
    {
        // The renderer goes first because it was built on a reference to the scene.
        delete graphics;
        graphics = nullptr;
        delete scene;
        scene = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(gltest::display(), nullptr) << "no OpenGL 4.6 context";
        ASSERT_TRUE(initialized) << initOutput;
    }
    // checkGLErrors would have trapped already; this catches the calls that
    // the renderer does not check itself.
    void TearDown() override { EXPECT_TRUE(gltest::takeGLErrors().empty()); }

    // The new resolution must be in place before the targets are created, since they are sized
    // from it. The old targets are destroyed first, while their names are still held.
    static void resize(float width, float height)
    {
        graphics->resolution = {width, height};
        graphics->destroyRenderTargets();
        graphics->createRenderTargets();
    }

    // Runs one post-processing program into a fresh RGB16F target of the
    // given size and returns what it drew.
    static Image runPass(GLuint program, uint32_t width, uint32_t height, const std::function<void()>& bind)
    {
        GLuint framebuffer = 0, target = 0;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(createRenderTarget(width, height, GL_RGB16F, framebuffer, target));
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glUseProgram(program);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindVertexArray(graphics->quadVertexArray);
        // The callback sets uniforms, which go to the program in use, so it has to run after
        // glUseProgram. It also binds the source textures the draw reads.
        bind();
        drawFullScreen();
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(0);
        // The pixels are copied out before the target is deleted, so the caller gets a plain CPU
        // image and owns no GL object.
        const Image image = readTexture(target);
        glDeleteTextures(1, &target);
        glDeleteFramebuffers(1, &framebuffer);
        return image;
    }

    static Scene* scene;
    static Graphics* graphics;
    static bool initialized;
    static std::string initOutput;
};

Scene* RenderPipeline::scene = nullptr;
Graphics* RenderPipeline::graphics = nullptr;
bool RenderPipeline::initialized = false;
std::string RenderPipeline::initOutput;

TEST_F(RenderPipeline, InitBuildsEveryProgramAndResource)
{
    // A start-up that succeeds is silent: even a warning printed by init fails here.
    EXPECT_EQ(initOutput, "");
    EXPECT_NE(graphics->sceneProgram, 0u);
    EXPECT_NE(graphics->blurProgram, 0u);
    EXPECT_NE(graphics->downsampleProgram, 0u);
    EXPECT_NE(graphics->outputProgram, 0u);
    EXPECT_NE(graphics->quadVertexArray, 0u);
    EXPECT_EQ(bufferSize(graphics->entryBuffer), 16384);
    EXPECT_EQ(bufferSize(graphics->rayBoxBuffer), 8192);
    // Before any scene is uploaded, the boxes are zeros, not garbage.
    EXPECT_EQ(readBuffer(graphics->rayBoxBuffer, 8192), std::vector<uint8_t>(8192, 0));
    EXPECT_EQ(gltest::textureSize(graphics->noiseTexture), glm::uvec2(256, 256));
    EXPECT_EQ(gltest::textureSize(graphics->sceneTexture), glm::uvec2(1024, 768));

    EXPECT_EQ(scene->camera.pos, glm::vec3(0.0f, 0.0f, 39.0f));
    EXPECT_EQ(scene->camera.target, glm::vec3(0.0f));
    EXPECT_EQ(scene->camera.invFov, 2.4142137f);
    EXPECT_EQ(scene->camera.view, glm::mat3(1.0f));
}

TEST_F(RenderPipeline, ABrokenFragmentModuleLeavesItsProgramZero)
{
    // The vertex module handed over as a fragment module has no fragment
    // entry point: the driver rejects it.
    EmbeddedShader broken = embeddedShaders()[SHADER_FULLSCREEN_QUAD_VERT];
    broken.stage = 4;
    uint32_t vertexShader = 0;
    ASSERT_TRUE(buildShader(embeddedShaders()[SHADER_FULLSCREEN_QUAD_VERT], vertexShader));

    // Starts out non-zero, so that the zero expected below proves that linkProgram wrote it on
    // failure.
    uint32_t program = 12345;
    testing::internal::CaptureStdout();
    const bool linked = linkProgram(vertexShader, broken, program);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(linked);
    EXPECT_EQ(program, 0u);
    // The whole output must be this one line; only the shader's name between the quotes is left
    // open.
    EXPECT_TRUE(testing::internal::RE::FullMatch(output, testing::internal::RE("Failed to build shader with '.+'\n")))
        << output;

    // The shared vertex shader survives a failed link.
    uint32_t good = 0;
    EXPECT_TRUE(linkProgram(vertexShader, embeddedShaders()[SHADER_BLUR_FRAG], good));
    EXPECT_NE(good, 0u);
    glDeleteProgram(good);
    // Linking does not take over the vertex shader: it is shared between programs, and whoever
    // built it deletes it.
    glDeleteShader(vertexShader);
}

TEST_F(RenderPipeline, NoiseTextureHoldsTheGeneratedTexels)
{
    // Two bytes a texel, 131072 in all. Reading an RG8 texture as unsigned bytes involves no
    // rounding, which allows the exact comparison with noiseTexels() below.
    std::vector<uint8_t> texels(256 * 256 * 2);
    glBindTexture(GL_TEXTURE_2D, graphics->noiseTexture);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(format, GL_RG8);
    EXPECT_EQ(texels, noiseTexels());
}

TEST_F(RenderPipeline, DownsampleIsATwoByTwoBoxReduction)
{
    const Image source = patterned(16, 12);
    const GLuint texture = makeTexture(source);
    const Image result = runPass(graphics->downsampleProgram, 8, 6, [&] {
        // No texture unit is selected here, so this relies on unit 0 being active, the unit the
        // sampler at location 0 is pointed to.
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(0, 0);
        // Location 1 takes the size of the target, 8 x 6, not that of the 16 x 12 source.
        glUniform2f(1, 8.0f, 6.0f);
    });
    glDeleteTextures(1, &texture);

    Image expected(8, 6);
    // Target pixel (1, 2) averages source columns 2 and 3 in rows 4 and 5: in channel 0 that is (2
    // + 9 + 15 + 22) / 16 / 4 = 0.75. No source texel is shared between two target pixels.
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                expected.at(x, y, c) = (source.at(2 * x, 2 * y, c) + source.at(2 * x + 1, 2 * y, c) +
                                        source.at(2 * x, 2 * y + 1, c) + source.at(2 * x + 1, 2 * y + 1, c)) /
                                       4.0f;
    expectImagesNear(result, expected, 1e-3f);
}

TEST_F(RenderPipeline, BlurRunsAlongOneAxisWithFiveSixteenthsSixSixteenthsWeights)
{
    // Width and height differ, so that a pass which mixes up the axes or their sizes cannot match
    // by luck.
    const uint32_t w = 12, h = 10;
    struct Case {
        bool horizontal;
        const char* what;
    };
    for (const Case& c : {Case{false, "vertical"}, Case{true, "horizontal"}}) {
        SCOPED_TRACE(c.what);
        // A random-looking picture against the CPU model of the three taps...
        const Image source = patterned(w, h);
        GLuint texture = makeTexture(source);
        Image result = runPass(graphics->blurProgram, w, h, [&] {
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(0, 0);
            // Location 10 picks the axis and location 11 takes the image's size. Both draws in
            // this loop set them alike, so the line below is blurred by the same pass as the
            // pattern.
            glUniform1i(10, c.horizontal ? 1 : 0);
            glUniform2f(11, static_cast<float>(w), static_cast<float>(h));
            glUniform1f(12, 1.0f);
        });
        glDeleteTextures(1, &texture);
        Image expected(w, h);
        // The outer taps lie 1.2 texels away, between two texel centres, so one linear lookup
        // reads two texels: 0.8 of the nearer and 0.2 of the farther.
        const float dx = c.horizontal ? 1.2f : 0.0f, dy = c.horizontal ? 0.0f : 1.2f;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t ch = 0; ch < 3; ++ch) {
                    const float u = static_cast<float>(x) + 0.5f, v = static_cast<float>(y) + 0.5f;
                    // The weights 5, 6 and 5 over 16 add up to 1, so an even area keeps its
                    // brightness, at the borders too, where the outer taps clamp to the edge.
                    expected.at(x, y, ch) = bilinear(source, u - dx, v - dy, ch) * 5.0f / 16.0f +
                                            source.at(x, y, ch) * 6.0f / 16.0f +
                                            bilinear(source, u + dx, v + dy, ch) * 5.0f / 16.0f;
                }
        // (linear filtering weighs in 1/256 steps)
        expectImagesNear(result, expected, 0.01f);

        // ...and a one-pixel horizontal line spreads across it only vertically.
        Image line(w, h);
        // Row 5 of 10 is far enough from both borders that clamping plays no part in the values
        // checked below.
        for (uint32_t x = 0; x < w; ++x)
            line.at(x, 5, 0) = line.at(x, 5, 1) = line.at(x, 5, 2) = 1.0f;
        texture = makeTexture(line);
        result = runPass(graphics->blurProgram, w, h, [&] {
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(0, 0);
            glUniform1i(10, c.horizontal ? 1 : 0);
            glUniform2f(11, static_cast<float>(w), static_cast<float>(h));
            glUniform1f(12, 1.0f);
        });
        glDeleteTextures(1, &texture);
        // Along the line all three taps read 1, so the horizontal blur leaves it whole. Across it
        // the centre keeps 0.375, the rows beside it get 0.25 and the next ones 0.0625: 0.375 + 2
        // * 0.25 + 2 * 0.0625 = 1.
        const float centre = c.horizontal ? 1.0f : 6.0f / 16.0f;
        const float beside = c.horizontal ? 0.0f : 5.0f / 16.0f * 0.8f;
        const float beyond = c.horizontal ? 0.0f : 5.0f / 16.0f * 0.2f;
        EXPECT_NEAR(result.at(4, 5, 0), centre, 0.01f);
        EXPECT_NEAR(result.at(4, 4, 0), beside, 0.01f);
        EXPECT_NEAR(result.at(4, 6, 1), beside, 0.01f);
        EXPECT_NEAR(result.at(4, 3, 2), beyond, 0.01f);
        // Three rows away is beyond the farthest texel a tap touches, so not even filtering error
        // may appear here, hence the much tighter tolerance.
        EXPECT_NEAR(result.at(4, 8, 0), 0.0f, 1e-6f);
    }
}

// The output pass at the window's size, against a CPU model: the scene
// colour, the bloom chain's sum (half the size, magnified) and the finest
// level's blur, the inner 3 x 3 texels of its binomial (4, 6, 4 per axis,
// over 256) taken from the bright part, through the ACES curve, no gamma.
TEST_F(RenderPipeline, OutputAddsTheChainsSumAndTheFinestBlurAndToneMapsWithoutGamma)
{
    const uint32_t w = 12, h = 8;
    // Scene colour 1 on the left half, 0 on the right; a varied bright part
    // and sum, both zero in the top row (so that the scene colour alone
    // shows there).
    Image sceneColour(w, h), bright = patterned(w, h), sum = patterned(w / 2, h / 2);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w / 2; ++x)
            sceneColour.at(x, y, 0) = sceneColour.at(x, y, 1) = sceneColour.at(x, y, 2) = 1.0f;
    for (uint32_t c = 0; c < 3; ++c) {
        // Two rows of the bright part are cleared because the 3 x 3 blur of the top row also reads
        // the row below it. One row of the sum is enough: row 7 looks up 7.5 / 2 = 3.75, which is
        // row 3 and its clamped neighbour.
        for (uint32_t x = 0; x < w; ++x)
            bright.at(x, h - 1, c) = bright.at(x, h - 2, c) = 0.0f;
        for (uint32_t x = 0; x < w / 2; ++x)
            sum.at(x, h / 2 - 1, c) = 0.0f;
    }
    // Eight bits hold the scene's 0 and 1 exactly, while the other two have values up to 31/16 and
    // need float formats.
    GLuint textures[3] = {makeTexture(sceneColour, GL_RGB8), makeTexture(bright, GL_RGBA16F),
                          makeTexture(sum, GL_RGBA16F)};
    const Image result = runPass(graphics->outputWithoutFlakesProgram, w, h, [&] {
        // Unit, sampler location and array index are the same number: 0 the scene colour, 1 the
        // bright part, 2 the sum.
        for (int k = 0; k < 3; ++k) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(k));
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            glUniform1i(k, k);
        }
        glUniform2f(11, static_cast<float>(w), static_cast<float>(h));
        glUniform2f(13, 1.0f, 1.0f);
    });
    // Counting down leaves unit 0 active, which the passes that bind a texture without choosing a
    // unit depend on.
    for (int k = 2; k >= 0; --k) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(k));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDeleteTextures(3, textures);

    // Maps 0 to exactly 0 and 1 to 2.54 / 3.16, about 0.804, the two values checked by themselves
    // at the end.
    const auto aces = [](float x) { return x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f); };
    // The outer 1s of the binomial are left out, so the nine weights add up to 14 * 14 / 256,
    // about 0.77, and not to 1. Normalising them here would make the model too bright.
    const float weights[3] = {4.0f, 6.0f, 4.0f};
    Image expected(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < 3; ++c) {
                float near = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Texels beyond the border repeat the edge, as the source textures' wrap
                        // mode does.
                        const int sx = std::min(std::max(int(x) + dx, 0), int(w) - 1);
                        const int sy = std::min(std::max(int(y) + dy, 0), int(h) - 1);
                        near += weights[dx + 1] * weights[dy + 1] / 256.0f * bright.at(uint32_t(sx), uint32_t(sy), c);
                    }
                // Goes from window pixels to the half-size sum: pixel 3 looks up 3.5 / 2 = 1.75,
                // which is 0.75 of texel 1 and 0.25 of texel 2.
                const float summed = bilinear(sum, (float(x) + 0.5f) / 2.0f, (float(y) + 0.5f) / 2.0f, c);
                expected.at(x, y, c) = aces(sceneColour.at(x, y, c) + near + summed);
            }
    // (half floats and linear filtering's 1/256 steps)
    expectImagesNear(result, expected, 4e-3f);
    // The top row has neither bloom nor sum, and column 1 lies in the lit left half; the last
    // column lies in the dark half.
    EXPECT_NEAR(result.at(1, h - 1, 0), 2.54f / 3.16f, 2e-3f) << "scene colour 1 alone stays below white";
    EXPECT_EQ(result.at(w - 1, h - 1, 1), 0.0f) << "black stays black";
}

TEST_F(RenderPipeline, ResizeRebuildsEveryLevelAtItsExactSize)
{
    struct Case {
        float width, height;
    };
    // Not divisible by 16, tiny, empty and lopsided.
    const Case cases[] = {{1366, 768}, {15, 9}, {1, 1}, {0, 0}, {3, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        resize(c.width, c.height);
        EXPECT_EQ(gltest::textureSize(graphics->sceneTexture), graphics->levelSize(0));
        EXPECT_EQ(gltest::textureSize(graphics->brightTextures[0]), graphics->levelSize(0));
        // From level 1 on, each size has both a bright and a blur texture, and even a 0 x 0 window
        // must leave them at least one texel each way.
        for (uint32_t i = 1; i < BLOOM_LEVELS; ++i) {
            const glm::uvec2 size = graphics->levelSize(i);
            EXPECT_GE(size.x, 1u);
            EXPECT_GE(size.y, 1u);
            EXPECT_EQ(gltest::textureSize(graphics->brightTextures[i]), size) << "level " << i;
            EXPECT_EQ(gltest::textureSize(graphics->blurTextures[i]), size) << "level " << i;
        }
        // A frame is drawn at each size so that the new targets are used as well as measured.
        // Errors are taken here, while the trace still names the size, rather than in TearDown.
        graphics->frameCount += 1;
        graphics->render();
        EXPECT_TRUE(gltest::takeGLErrors().empty());
    }
    resize(1366, 768);
    // Each level halves the one before and rounds down: 683 / 2 gives 341, and 341 / 2 gives 170.
    const uint32_t widths[BLOOM_LEVELS] = {1366, 683, 341, 170, 85};
    for (uint32_t i = 0; i < BLOOM_LEVELS; ++i)
        EXPECT_EQ(gltest::textureSize(graphics->brightTextures[i]).x, widths[i]);
    // The suite's renderer goes back to its usual size for the tests that follow.
    resize(1024, 768);
}

TEST_F(RenderPipeline, StartupSceneUploadsUsedPrefixesAndAnEmptySceneIsBackgroundOnly)
{
    const auto sceneImage = [](Graphics& g) {
        // The same frame until the kept images are filled: the picture is
        // then the exact one, not partly the stand-in.
        g.frameCount = 90;
        g.render();
        // The fill is bounded, so a renderer whose kept images never fill ends in a failed
        // comparison and not in an endless loop.
        for (uint32_t k = 0; k <= g.staticFillFrames && g.keptTiles.filling(); ++k)
            g.render();
        return readTexture(g.sceneTexture);
    };
    // The suite's renderer never had an entry.
    resize(64, 48);
    // This is the reference for an empty scene: the last check expects the emptied game scene to
    // give exactly these pixels.
    const Image neverHadEntries = sceneImage(*graphics);
    resize(1024, 768);

    HeadlessGame headless;
    ASSERT_TRUE(headless.start());
    Graphics& g = headless.graphics();
    Scene& sc = headless.scene();
    ASSERT_TRUE(g.init());
    // The same steps as resize(), on this game's own renderer, to match the 64 x 48 of the
    // reference image.
    g.resolution = {64.0f, 48.0f};
    g.destroyRenderTargets();
    g.createRenderTargets();
    // Without entries the prefix comparisons below would compare nothing and pass.
    ASSERT_GT(sc.entryCount(), 0u);
    ASSERT_GT(sc.gpuNodes.size(), 0u);

    // The two buffers get different fill bytes before the upload. Whatever still holds them
    // afterwards was not written, which is how the tails below show that only the used records are
    // sent.
    fillBuffer(g.entryBuffer, 16384, 0xAB);
    fillBuffer(g.rayBoxBuffer, 8192, 0xCD);
    const Image startup = sceneImage(g);
    const size_t entryBytes = sc.entryCount() * sizeof(SceneEntry);
    // The expected boxes are worked out afresh from the same scene, light position and window
    // size; a different window size here could give other boxes than the renderer's.
    const RayCells cells(sc, glm::vec3(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z), g.windowSize());
    // There is one box per entry, so entry i and box i belong together and both prefixes have the
    // same number of records.
    const size_t boxBytes = sc.entryCount() * sizeof(RayBox);
    std::vector<uint8_t> entries = readBuffer(g.entryBuffer, 16384);
    const std::vector<uint8_t> boxes = readBuffer(g.rayBoxBuffer, 8192);
    EXPECT_EQ(std::memcmp(entries.data(), sc.entries(), entryBytes), 0);
    EXPECT_EQ(std::memcmp(boxes.data(), cells.boxes().data(), boxBytes), 0);
    // Past the last entry every byte must still be the fill value: an upload of the whole
    // capacity, or of one record too many, fails here.
    EXPECT_EQ(std::vector<uint8_t>(entries.begin() + static_cast<long>(entryBytes), entries.end()),
              std::vector<uint8_t>(16384 - entryBytes, 0xAB));
    EXPECT_EQ(std::vector<uint8_t>(boxes.begin() + static_cast<long>(boxBytes), boxes.end()),
              std::vector<uint8_t>(8192 - boxBytes, 0xCD));

    EXPECT_NE(startup.rgb, neverHadEntries.rgb) << "the entries reach the shader";

    // Every entry gone: the upload writes nothing, the stale records stay in
    // the buffer, and nothing reaches them.
    const std::vector<uint8_t> startupEntries(entries.begin(), entries.begin() + static_cast<long>(entryBytes));
    // The ids are copied into a list of their own, so the removal does not walk the scene's
    // container while emptying it.
    std::vector<ObjectId> ids(sc.sceneObjects.idToObj.begin(), sc.sceneObjects.idToObj.end());
    sc.removeObjects(ids);
    sc.updateTransforms({}, {});
    // The entry count is checked after the transforms are updated, and before drawing, so that the
    // frame below really is one without entries.
    ASSERT_EQ(sc.entryCount(), 0u);
    const Image emptied = sceneImage(g);
    // The old records are still in the buffer, so the equal picture on the next line shows that
    // the shader goes by the current count and not by what the buffer holds.
    EXPECT_EQ(readBuffer(g.entryBuffer, entryBytes), startupEntries);
    EXPECT_EQ(emptied.rgb, neverHadEntries.rgb);
}

// The window manager may resize the window before the game listens for
// events; start-up then takes the size from the window itself.
TEST_F(RenderPipeline, TargetsFollowAWindowResizedWhileNobodyListened)
{
    ALLEGRO_DISPLAY* display = gltest::display();
    // A connection of its own, apart from Allegro's, so that the size change reaches Allegro from
    // outside, as one from a window manager does.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const auto resizeWindow = [&](unsigned width, unsigned height) {
        XResizeWindow(x, al_get_x_window_id(display), width, height);
        // Sends the request and waits until the X server has handled it; False keeps any queued
        // events.
        XSync(x, False);
        // Until Allegro's X thread has taken in the new size: that happens
        // whether or not a queue listens.
        for (int i = 0; i < 500; ++i) {
            // Allegro reports the new size only once the resize is acknowledged, so this is
            // repeated on each try. After 500 waits of 10 ms, about five seconds, the helper gives
            // up and the test fails.
            al_acknowledge_resize(display);
            if (al_get_display_width(display) == int(width) && al_get_display_height(display) == int(height))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // A size unlike the renderer's 1024 x 768, so that the checks below cannot pass on the old
    // resolution and targets.
    ASSERT_TRUE(resizeWindow(320, 240));
    followWindowSize(display, *graphics);
    EXPECT_EQ(graphics->resolution, glm::vec2(320.0f, 240.0f));
    EXPECT_EQ(gltest::textureSize(graphics->sceneTexture), glm::uvec2(320, 240));

    // Growing back checks the other direction, and leaves the shared window and renderer at the
    // size the suite started with.
    ASSERT_TRUE(resizeWindow(1024, 768));
    followWindowSize(display, *graphics);
    EXPECT_EQ(graphics->resolution, glm::vec2(1024.0f, 768.0f));
    EXPECT_EQ(gltest::textureSize(graphics->sceneTexture), glm::uvec2(1024, 768));
    XCloseDisplay(x);
}

} // namespace
