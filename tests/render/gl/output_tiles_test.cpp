// Behind a lower render scale the window is drawn in tiles, and four kinds
// of tile take short cuts: those where every pixel shows its kept static
// colour with nothing moving near, the same under moving shadows, those
// with no static surface near (sky, and moving shapes in front of it), and
// those with no sky near.  Each
// must show what the whole upscale shows there, in a frame of play with
// snowflakes all over the sky and their shadows on the ground.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "GlTestContext.h"
#include "GoldenPicture.h"
#include "Graphics.h"
#include "OrdinaryScene.h"

namespace {

constexpr uint32_t WIDTH = 384;
constexpr uint32_t HEIGHT = 288;

struct OutputTiles : ::testing::Test {
    Scene scene;
    Graphics* graphics = nullptr;

    void SetUp() override
    {
        ASSERT_NE(gltest::display(), nullptr) << "no OpenGL 4.6 context";
        buildOrdinaryScene(scene);
        graphics = new Graphics(scene, float(WIDTH), float(HEIGHT));
        ASSERT_TRUE(graphics->init());
    }
    void TearDown() override
    {
        delete graphics;
        EXPECT_TRUE(gltest::takeGLErrors().empty());
    }

    // The window's pixels of one frame at frame `at`.
    std::vector<uint8_t> frame(uint32_t at)
    {
        gltest::clearWindowToMagenta(WIDTH, HEIGHT);
        graphics->frameCount = at;
        graphics->render();
        return gltest::windowPixels(WIDTH, HEIGHT);
    }
};

TEST_F(OutputTiles, ShortCutTilesShowWhatTheWholeUpscaleShows)
{
    for (float scale : {0.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        graphics->setRenderScale(scale);
        frame(1);
        for (int k = 0; k < 200 && (graphics->keptTiles.filling() || graphics->fullSizeTiles.filling()); ++k)
            frame(1);
        ASSERT_FALSE(graphics->fullSizeTiles.filling());
        ASSERT_FALSE(graphics->keptTiles.filling());
        // The window's star field is drawn a share of rows a frame after.
        for (uint32_t k = 0; k <= STATIC_FILL_FRAMES && !graphics->skyDetailLater(); ++k)
            frame(1);
        ASSERT_TRUE(graphics->skyDetailLater());
        // The twinkle and the falling snow move with the frame count; the
        // same frame, twice.
        graphics->outputShortCuts = false;
        const std::vector<uint8_t> whole = frame(2);
        graphics->outputShortCuts = true;
        const std::vector<uint8_t> tiled = frame(2);
        const OutputPlan plan = graphics->outputPlan;
        const uint32_t tiles = (WIDTH / 16) * (HEIGHT / 16);
        EXPECT_EQ(plan.kept + plan.shaded + plan.sky + plan.solid + plan.mixed, tiles);
        EXPECT_GT(plan.kept, 0u) << "the ground and the trees away from the flakes";
        EXPECT_GT(plan.shaded, 0u) << "the ground under the flakes' shadows";
        EXPECT_GT(plan.sky, tiles / 4) << "the sky, flakes in it or not";
        EXPECT_GT(plan.solid, 0u) << "flakes in front of the ground and the trees";
        EXPECT_GT(plan.mixed, 0u);

        // Identical but for the linear lookup's rounding.  (The whole
        // upscale shows a static pixel with only sky around it at the lower
        // scale as sky, the short cut as itself; no such pixel is in view.)
        const golden::Rgb8 a{WIDTH, HEIGHT, whole}, b{WIDTH, HEIGHT, tiled};
        const golden::Difference d = golden::compare(a, b);
        const double db = golden::psnr(whole, tiled);
        std::printf("scale %.2f: kept %u, shaded %u, sky %u, solid %u, mixed %u tiles; %.2f dB, %.4f %% over "
                    "8/255, largest %d\n",
                    scale, plan.kept, plan.shaded, plan.sky, plan.solid, plan.mixed, db, d.shareOver8 * 100.0,
                    d.largest);
        EXPECT_GT(db, 50.0);
        EXPECT_LE(d.largest, 8) << "a star over a flake, or a flake's shadow left out, is far more";
    }
}

} // namespace
