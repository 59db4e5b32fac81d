// The start-up scene through the whole renderer at the window's size, made
// by the game's own level set-up as the main menu's first frame shows it: it
// must draw without a GL error and show the level where it stands.  The
// picture is kept as startup-scene.png in the build directory (the README's
// screenshot, docs/startup-scene.png, is a copy of it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "GameplayFixture.h"
#include "GlTestContext.h"
#include "Graphics.h"

namespace {

constexpr uint32_t WIDTH = 1024, HEIGHT = 768;

struct Rgb {
    int r, g, b;
};

class StartupScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::display()) {
            GTEST_SKIP() << "no OpenGL 4.6 context";
        }
    }

    // Bottom row first, as GL reads.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(WIDTH) * HEIGHT * 3);
    Rgb at(uint32_t x, uint32_t y) const
    {
        const size_t i = (size_t(y) * WIDTH + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

// Window pixel of a point on the playfield plane z = 0: the camera at z = 39
// looks down -z with a focal length of 2.4142137 window heights.
void project(float x, float y, uint32_t& px, uint32_t& py)
{
    const float scale = HEIGHT * 2.4142137f / 39.0f;
    px = static_cast<uint32_t>(WIDTH * 0.5f + x * scale);
    py = static_cast<uint32_t>(HEIGHT * 0.5f + y * scale);
}

TEST_F(StartupScene, RendersTheLevelWithoutGlErrors)
{
    HeadlessGame world;
    ASSERT_TRUE(world.start());
    Graphics& graphics = world.graphics();
    Scene& scene = world.scene();
    ASSERT_TRUE(graphics.init());
    ASSERT_EQ(scene.entryCount(), 19u);
    graphics.frameCount = 1;
    graphics.render();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(gltest::takeGLErrors().empty());

    // The player (red metal capsule) stands at (-8, -6), the helper (green)
    // floats at (0, 4); the sky at the top is dark.
    uint32_t px, py;
    project(-8.0f, -6.0f + 0.75f, px, py);
    const Rgb player = at(px, py);
    EXPECT_GT(player.r, player.g + 20) << "player pixel " << player.r << " " << player.g << " " << player.b;
    project(0.0f, 4.0f, px, py);
    const Rgb helper = at(px, py);
    EXPECT_GT(helper.g, helper.r + 20) << "helper pixel " << helper.r << " " << helper.g << " " << helper.b;
    const Rgb sky = at(WIDTH / 2 + 7, HEIGHT - 3);
    EXPECT_LT(sky.r + sky.g + sky.b, 120);

    std::vector<uint8_t> topFirst(pixels.size());
    for (uint32_t y = 0; y < HEIGHT; ++y)
        std::copy_n(&pixels[size_t(HEIGHT - 1 - y) * WIDTH * 3], WIDTH * 3, &topFirst[size_t(y) * WIDTH * 3]);
    const std::string path = std::string(BRIMBLEFROST_BINARY_DIR) + "/startup-scene.png";
    EXPECT_TRUE(png::writeRgb(path.c_str(), topFirst.data(), WIDTH, HEIGHT)) << path;
}

} // namespace
