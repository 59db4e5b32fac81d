// The bloom chain and the output pass on the software GL driver, fed a
// scene colour and a bright part of our own instead of a scene pass: the
// bloom's strength is the same at every render scale, and so is its reach
// in window pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "GlFunctions.h"
#include "GlTestContext.h"
#include "Graphics.h"
#include "Scene.h"

namespace {

constexpr uint32_t WIDTH = 256, HEIGHT = 192;

float aces(float x) { return x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f); }

class BloomReach : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(gltest::display(), nullptr) << "no OpenGL 4.6 context";
        ASSERT_TRUE(graphics.init());
        graphics.destroyRenderTargets();
        ASSERT_TRUE(graphics.createRenderTargets());
    }
    void TearDown() override { EXPECT_TRUE(gltest::takeGLErrors().empty()); }

    // The scene colour `colour` and the bright part `bright` everywhere, but
    // `spot` inside the window pixels [x0, x1) x [y0, y1) (taken to the
    // render size); then the post-processing passes.  The window's red
    // channel, row 0 at the bottom.
    std::vector<uint8_t> postProcess(float colour, float bright, float spot = 0.0f, glm::uvec4 spotBox = {})
    {
        glBindFramebuffer(GL_FRAMEBUFFER, graphics.sceneFramebuffer);
        const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, both);
        // (alpha 0: not the static scene alone, which the window pass could
        // take from the window-size static scene)
        const float colourValue[4] = {colour, colour, colour, 0.0f};
        const float brightValue[4] = {bright, bright, bright, 0.0f};
        glClearBufferfv(GL_COLOR, 0, colourValue);
        glClearBufferfv(GL_COLOR, 1, brightValue);
        if (spot > 0.0f) {
            const double f = graphics.renderFactor();
            glEnable(GL_SCISSOR_TEST);
            glScissor(GLint(spotBox.x * f), GLint(spotBox.y * f), GLsizei((spotBox.z - spotBox.x) * f),
                      GLsizei((spotBox.w - spotBox.y) * f));
            const float spotValue[4] = {spot, spot, spot, 0.0f};
            glClearBufferfv(GL_COLOR, 1, spotValue);
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        graphics.renderPostProcessing();

        const std::vector<uint8_t> rgb = gltest::windowPixels(WIDTH, HEIGHT);
        std::vector<uint8_t> red(size_t(WIDTH) * HEIGHT);
        for (size_t i = 0; i < red.size(); ++i)
            red[i] = rgb[i * 3];
        return red;
    }

    Scene scene;
    Graphics graphics{scene, float(WIDTH), float(HEIGHT)};
};

const float SCALES[] = {1.0f, 0.875f, 0.75f, 0.5f, 0.375f, 0.25f, 0.125f};

// Every level keeps what it is given and the output pass adds the scene
// colour to the whole of it: a bright part B everywhere comes out as five
// times B on top of the colour (five levels' worth), at every scale,
// whichever levels the render size can feed.
TEST_F(BloomReach, AnEvenBrightPartAddsFiveTimesItselfAtEveryScale)
{
    const float colour = 0.2f, bright = 0.05f;
    const int expected = static_cast<int>(std::lround(aces(colour + 5.0f * bright) * 255.0f));
    for (float scale : SCALES) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        graphics.setRenderScale(scale);
        const std::vector<uint8_t> red = postProcess(colour, bright);
        int off = 0;
        for (uint8_t value : red)
            off += std::abs(int(value) - expected) > 1;
        EXPECT_EQ(off, 0) << "e.g. " << int(red[0]) << " and " << int(red[red.size() / 2]) << " for " << expected;
    }
}

// How far a halo reaches: the mean distance from (cx, cy), in window
// pixels, weighted by how much brighter each pixel is than the background.
double haloRadius(const std::vector<uint8_t>& red, double cx, double cy)
{
    double weight = 0.0, moment = 0.0;
    for (uint32_t y = 0; y < HEIGHT; ++y)
        for (uint32_t x = 0; x < WIDTH; ++x) {
            const double w = red[size_t(y) * WIDTH + x];
            weight += w;
            moment += w * std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        }
    return weight > 0.0 ? moment / weight : 0.0;
}

// A bright 4 x 4 window pixel spot in the dark: its halo reaches as far in
// window pixels at every scale, as it does at full size.
TEST_F(BloomReach, ASpotsHaloReachesAsFarInWindowPixelsAtEveryScale)
{
    const glm::uvec4 spot = {WIDTH / 2 - 2, HEIGHT / 2 - 2, WIDTH / 2 + 2, HEIGHT / 2 + 2};
    graphics.setRenderScale(1.0f);
    const double full = haloRadius(postProcess(0.0f, 0.0f, 6.0f, spot), WIDTH / 2.0, HEIGHT / 2.0);
    ASSERT_GT(full, 4.0) << "a halo beyond the spot itself";
    ASSERT_LT(full, 40.0);
    for (float scale : {0.75f, 0.5f, 0.25f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        graphics.setRenderScale(scale);
        const double radius = haloRadius(postProcess(0.0f, 0.0f, 6.0f, spot), WIDTH / 2.0, HEIGHT / 2.0);
        EXPECT_NEAR(radius / full, 1.0, 0.1) << radius << " window pixels against " << full << " at full size";
    }
}

} // namespace
