// Behind a lower render scale the window is drawn in tiles, and four kinds
// of tile take short cuts: those where every pixel shows its kept static
// colour with nothing moving near, the same under moving shadows, those
// with no static surface near (sky, and moving shapes in front of it), and
// those with no sky near.  Each
// must show what the whole upscale shows there, in a frame of play with
// snowflakes all over the sky and their shadows on the ground.  And where
// the snowflakes are drawn at the window's size, they must look as they do
// at full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BusyScene.h"
#include "GlTestContext.h"
#include "GoldenPicture.h"
#include "Graphics.h"
#include "LightPosition.h"
#include "MovingTiles.h"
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

    // The window flakes' picture (RGBA floats).
    std::vector<float> flakesPicture() const
    {
        std::vector<float> rgba(size_t(WIDTH) * HEIGHT * 4);
        glBindTexture(GL_TEXTURE_2D, graphics->windowFlakes.texture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return rgba;
    }

    // Frames at full scale until the kept images are filled.
    void fillAtFullScale()
    {
        for (int k = 0; k < 10 && (k == 0 || graphics->keptTiles.filling()); ++k)
            frame(1);
        ASSERT_FALSE(graphics->keptTiles.filling());
    }

    // Frame 2 with the flakes left in the scene pass, then drawn apart;
    // drawn apart, they take fewer of its tiles in full.
    void frameWithFlakesInAndApart(std::vector<uint8_t>& inScene, std::vector<uint8_t>& apart)
    {
        graphics->windowSizeFlakes = false;
        inScene = frame(2);
        const uint32_t movingTilesWithFlakes = graphics->scenePlan.full;
        graphics->windowSizeFlakes = true;
        apart = frame(2);
        ASSERT_TRUE(graphics->windowFlakesDrawn);
        EXPECT_LT(graphics->scenePlan.full, movingTilesWithFlakes) << "the scene pass leaves the flakes out";
    }

    // Frames at `scale` until the kept images at both sizes are filled and
    // the window's star field is whole.
    void fillAt(float scale)
    {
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
    }
};

TEST_F(OutputTiles, ShortCutTilesShowWhatTheWholeUpscaleShows)
{
    // The whole upscale scales the flakes up with the rest.
    graphics->windowSizeFlakes = false;
    for (float scale : {0.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        fillAt(scale);
        // The twinkle and the falling snow move with the frame count; the
        // same frame, twice.
        graphics->outputShortCuts = false;
        const std::vector<uint8_t> whole = frame(2);
        graphics->outputShortCuts = true;
        const std::vector<uint8_t> tiled = frame(2);
        const OutputPlan plan = graphics->outputPlan;
        const uint32_t tiles = (WIDTH / 16) * (HEIGHT / 16);
        EXPECT_EQ(plan.kept + plan.shaded + plan.clearSky + plan.sky + plan.skyGlints + plan.solid + plan.mixed, tiles);
        EXPECT_GT(plan.kept, 0u) << "the ground and the trees away from the flakes";
        EXPECT_GT(plan.shaded, 0u) << "the ground under the flakes' shadows";
        EXPECT_GT(plan.clearSky + plan.sky + plan.skyGlints, tiles / 4) << "the sky, flakes in it or not";
        EXPECT_GT(plan.skyGlints, 0u) << "the big stars' glints";
        EXPECT_GT(plan.clearSky + plan.sky, plan.skyGlints) << "most of the sky holds no glint";
        EXPECT_GT(plan.clearSky, 0u) << "the sky away from the flakes";
        EXPECT_GT(plan.sky, 0u) << "the sky around the flakes";
        EXPECT_GT(plan.solid, 0u) << "flakes in front of the ground and the trees";
        EXPECT_GT(plan.mixed, 0u);

        // Identical but for the linear lookup's rounding.  (The whole
        // upscale shows a static pixel with only sky around it at the lower
        // scale as sky, the short cut as itself; no such pixel is in view.)
        const golden::Rgb8 a{WIDTH, HEIGHT, whole}, b{WIDTH, HEIGHT, tiled};
        const golden::Difference d = golden::compare(a, b);
        const double db = golden::psnr(whole, tiled);
        std::printf("scale %.2f: kept %u, shaded %u, sky %u clear, %u more without glints and %u with, solid %u, "
                    "mixed %u tiles; %.2f dB, %.4f %% over 8/255, largest %d\n",
                    scale, plan.kept, plan.shaded, plan.clearSky, plan.sky, plan.skyGlints, plan.solid, plan.mixed,
                    db, d.shareOver8 * 100.0, d.largest);
        EXPECT_GT(db, 50.0);
        EXPECT_LE(d.largest, 8) << "a star over a flake, or a flake's shadow left out, is far more";
    }
}

// Behind a lower scale the snowflakes, whose bars and holes are a pixel or
// two wide, are drawn at the window's size: where one shows, the window
// shows it much as the full scale does, and around it the scene pixels show
// what lies behind it, not a blurred flake, with the flake's bloom.  The
// scene pass leaves them out, and its tiles where only flakes show take
// the cheaper programs.
TEST_F(OutputTiles, SnowflakesLookAsAtFullScale)
{
    fillAtFullScale();
    const std::vector<uint8_t> full = frame(2);
    fillAt(0.25f);
    std::vector<uint8_t> scaledUp, sharp;
    frameWithFlakesInAndApart(scaledUp, sharp);
    EXPECT_GT(graphics->outputPlan.flakesInSky, 0u);
    EXPECT_GT(graphics->outputPlan.flakes, 0u) << "flakes in front of the trees";

    std::vector<uint8_t> flakes(size_t(WIDTH) * HEIGHT * 4);
    glBindTexture(GL_TEXTURE_2D, graphics->windowFlakes.texture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, flakes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The pixels a flake shows in, those of every flake's outline, and those
    // around the outlines that their bloom reaches.
    const size_t pixels = size_t(WIDTH) * HEIGHT;
    std::vector<bool> shows(pixels, false), outlined(pixels, false), around(pixels, false);
    for (size_t p = 0; p < pixels; ++p)
        shows[p] = flakes[p * 4 + 3] > 0;
    const MovingOutlines outlines(scene, glm::vec3(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z));
    const int reach = 8;
    for (const FlakeOutline& f : outlines.flakes({WIDTH, HEIGHT}))
        for (int y = int(f.first.y) - reach; y <= int(f.last.y) + reach; ++y)
            for (int x = int(f.first.x) - reach; x <= int(f.last.x) + reach; ++x) {
                if (x < 0 || y < 0 || x >= int(WIDTH) || y >= int(HEIGHT))
                    continue;
                const bool inside = x >= int(f.first.x) && x <= int(f.last.x) && y >= int(f.first.y) &&
                                    y <= int(f.last.y);
                (inside ? outlined : around)[size_t(y) * WIDTH + size_t(x)] = true;
            }
    for (size_t p = 0; p < pixels; ++p)
        around[p] = around[p] && !outlined[p];
    struct Region {
        const char* name;
        const std::vector<bool>& holds;
        double minimumDb, gainDb;
    };
    // The bloom around a flake was as good scaled up: it must stay at least
    // so, with the flakes' light taken from the window's.
    const Region regions[] = {
        {"flakes", shows, 39.0, 15.0},
        {"their outlines", outlined, 29.0, 8.0},
        {"their bloom around", around, 30.0, 0.0},
    };
    for (const Region& region : regions) {
        std::vector<uint8_t> fullThere, scaledThere, sharpThere;
        for (size_t p = 0; p < pixels; ++p) {
            if (!region.holds[p])
                continue;
            fullThere.insert(fullThere.end(), &full[p * 3], &full[p * 3] + 3);
            scaledThere.insert(scaledThere.end(), &scaledUp[p * 3], &scaledUp[p * 3] + 3);
            sharpThere.insert(sharpThere.end(), &sharp[p * 3], &sharp[p * 3] + 3);
        }
        const double sharpDb = golden::psnr(sharpThere, fullThere), scaledDb = golden::psnr(scaledThere, fullThere);
        std::printf("%s (%zu pixels): %.2f dB against %.2f dB scaled up\n", region.name, fullThere.size() / 3,
                    sharpDb, scaledDb);
        EXPECT_GT(fullThere.size() / 3, 1000u) << region.name;
        EXPECT_GT(sharpDb, region.minimumDb) << region.name;
        EXPECT_GT(sharpDb, scaledDb + region.gainDb) << region.name;
    }
}

// At full scale too the flakes are drawn apart, each over its own outline,
// and the scene pass's tiles where only flakes show take the cheaper
// programs: the picture is the one the scene pass draws with them in.
TEST_F(OutputTiles, AtFullScaleFlakesDrawnApartLookAsDrawnInTheScene)
{
    fillAtFullScale();
    std::vector<uint8_t> inScene, apart;
    frameWithFlakesInAndApart(inScene, apart);
    int largest = 0;
    for (size_t i = 0; i < apart.size(); ++i)
        largest = std::max(largest, std::abs(int(apart[i]) - int(inScene[i])));
    std::printf("%.2f dB, largest %d\n", golden::psnr(apart, inScene), largest);
    EXPECT_LE(largest, 2) << "a flake's colour and light are kept at half precision, no more apart";
}

// The flakes' picture is emptied only where flakes were: once
// they move on, nothing of them may stay behind, at any pixel the output
// pass may read.
TEST_F(OutputTiles, FlakesGoneLeaveNothingBehind)
{
    fillAt(0.25f);
    frame(2);
    ASSERT_TRUE(graphics->windowFlakesDrawn);
    const std::vector<float> before = flakesPicture();
    std::vector<ObjectId> half; // the ordinary scene's flakes are objects 104 to 143
    for (ObjectId id = 104; id < 124; ++id)
        half.push_back(id);
    scene.removeObjects(half);
    frame(3);
    ASSERT_TRUE(graphics->windowFlakesDrawn);
    const std::vector<float> after = flakesPicture();
    // The same frame in a picture made anew, emptied whole.
    graphics->windowFlakes.destroy();
    frame(3);
    ASSERT_TRUE(graphics->windowFlakesDrawn);
    const std::vector<float> anew = flakesPicture();
    size_t showing = 0, differing = 0;
    for (size_t p = 0; p < after.size(); p += 4) {
        showing += after[p + 3] > 0.0f;
        differing += before[p + 3] != after[p + 3];
    }
    EXPECT_GT(showing, 500u) << "twenty flakes still show";
    EXPECT_GT(differing, 500u) << "where twenty flakes were";
    EXPECT_TRUE(after == anew);
}

// The scene pass leaves the tiles of kept colours it drew in the last frame
// as they are; flakes drawn at the window's size add their light to the
// scene's bright part there.  When they are gone, so is their light: the
// frame shows what it shows with every tile drawn again.
TEST_F(OutputTiles, FlakeLightGoesWithTheFlakes)
{
    fillAtFullScale();
    frame(2);
    frame(2);
    ASSERT_TRUE(graphics->windowFlakesDrawn);
    std::vector<ObjectId> half; // the ordinary scene's flakes are objects 104 to 143
    for (ObjectId id = 104; id < 124; ++id)
        half.push_back(id);
    scene.removeObjects(half);
    const std::vector<uint8_t> after = frame(3);
    EXPECT_GT(graphics->scenePlan.unchanged, 0u);
    graphics->keptTiles.drawnOverAll();
    const std::vector<uint8_t> redrawn = frame(3);
    EXPECT_EQ(graphics->scenePlan.unchanged, 0u);
    EXPECT_TRUE(after == redrawn);
}

// Each flake pixel marches at the window's size: a busy moment, flakes over
// a fifth of the window, would cost more than the rest of the frame, so
// then they are scaled up with the rest, as the scene pass leaves them in.
TEST_F(OutputTiles, AMomentWithFlakesAllOverScalesThemUpWithTheRest)
{
    fillAt(0.25f);
    frame(2);
    EXPECT_TRUE(graphics->windowFlakesDrawn) << "forty flakes";
    Scene busy;
    buildBusyScene(busy);
    delete graphics;
    graphics = new Graphics(busy, float(WIDTH), float(HEIGHT));
    ASSERT_TRUE(graphics->init());
    fillAt(0.25f);
    frame(2);
    EXPECT_FALSE(graphics->windowFlakesDrawn);
    EXPECT_EQ(graphics->outputPlan.flakesInSky + graphics->outputPlan.flakes, 0u);
    delete graphics; // before the scene it draws
    graphics = nullptr;
}

} // namespace

