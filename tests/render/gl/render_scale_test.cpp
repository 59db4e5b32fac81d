// The render size: the scene pass and the bloom chain at a fraction of the
// window, or at the driver's limits for a window larger than they allow,
// scaled up to the whole window by the output pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "GameplayFixture.h"
#include "GlTestContext.h"
#include "GoldenPicture.h"
#include "Graphics.h"

namespace {

constexpr uint32_t WIDTH = 240;
constexpr uint32_t HEIGHT = 180;

// The start-up level on a WIDTH x HEIGHT window of the test display.
struct RenderScale : ::testing::Test {
    HeadlessGame headless;
    Graphics* graphics = nullptr;

    void SetUp() override
    {
        ASSERT_NE(gltest::display(), nullptr) << "no OpenGL 4.6 context";
        ASSERT_TRUE(headless.start());
        graphics = &headless.graphics();
        ASSERT_TRUE(graphics->init());
        resize(WIDTH, HEIGHT);
    }
    void TearDown() override { EXPECT_TRUE(gltest::takeGLErrors().empty()); }

    void resize(uint32_t width, uint32_t height)
    {
        graphics->resolution = {static_cast<float>(width), static_cast<float>(height)};
        graphics->destroyRenderTargets();
        graphics->createRenderTargets();
    }

    // One whole frame at frame 1, once the kept images at the render size
    // are filled (the stand-in picture shows before); the window's pixels as
    // the player sees them.
    std::vector<uint8_t> frame()
    {
        // What the output pass leaves undrawn shows as magenta.
        gltest::clearWindowToMagenta(WIDTH, HEIGHT);
        graphics->frameCount = 1;
        graphics->render();
        for (uint32_t k = 1; graphics->keptTiles.filling() && k <= graphics->staticFillFrames + 1; ++k)
            graphics->render();
        std::vector<uint8_t> pixels = gltest::windowPixels(WIDTH, HEIGHT);
        EXPECT_TRUE(gltest::takeGLErrors().empty());
        return pixels;
    }

    // Attachment 0 of `framebuffer`, `size` pixels of RGBA bytes, rows
    // bottom first.
    static std::vector<uint8_t> readColour(uint32_t framebuffer, glm::uvec2 size)
    {
        std::vector<uint8_t> rgba(size_t(size.x) * size.y * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(size.x), GLsizei(size.y), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    }

    // The scene target and the bright part at `size`; the bloom chain's
    // levels are the window halved, from the first no larger than `size`.
    void expectTargetsAt(glm::uvec2 size)
    {
        EXPECT_EQ(graphics->levelSize(0), size);
        EXPECT_EQ(gltest::textureSize(graphics->sceneTexture), size);
        EXPECT_EQ(gltest::textureSize(graphics->brightTextures[0]), size);
        const glm::uvec2 window = graphics->windowSize();
        uint32_t made = 0;
        for (uint32_t i = 1; i < BLOOM_LEVELS; ++i) {
            const glm::uvec2 level = glm::max(window >> i, glm::uvec2(1));
            const bool fits = level.x <= size.x && level.y <= size.y;
            if (fits || (made == 0 && i + 1 == BLOOM_LEVELS)) {
                EXPECT_EQ(gltest::textureSize(graphics->brightTextures[i]), glm::min(level, size)) << "level " << i;
                EXPECT_EQ(gltest::textureSize(graphics->blurTextures[i]), glm::min(level, size)) << "level " << i;
                ++made;
            } else {
                EXPECT_EQ(graphics->brightTextures[i], 0u) << "level " << i << " is finer than the render size";
            }
        }
        // Below the window's size the bloom is summed at the render size, in
        // a target of its own unless the chain's first level is that size
        // (its last pass then holds it).
        const uint32_t entry = graphics->bloomEntryLevel();
        const bool chainHolds =
            gltest::textureSize(graphics->brightTextures[entry]) == size && entry + 1 < BLOOM_LEVELS;
        EXPECT_EQ(graphics->bloomTexture != 0, size != window && !chainHolds);
    }
};

// The mean difference of two window pictures over 12 x 12 pixel blocks, in
// 0-255 steps: small when one is the other at a lower resolution, large when
// the picture moved or was cut.
double blockDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    constexpr uint32_t BLOCK = 12;
    double total = 0.0;
    uint32_t blocks = 0;
    for (uint32_t by = 0; by < HEIGHT / BLOCK; ++by) {
        for (uint32_t bx = 0; bx < WIDTH / BLOCK; ++bx) {
            for (uint32_t c = 0; c < 3; ++c) {
                double sumA = 0.0, sumB = 0.0;
                for (uint32_t y = by * BLOCK; y < (by + 1) * BLOCK; ++y)
                    for (uint32_t x = bx * BLOCK; x < (bx + 1) * BLOCK; ++x) {
                        sumA += a[(size_t(y) * WIDTH + x) * 3 + c];
                        sumB += b[(size_t(y) * WIDTH + x) * 3 + c];
                    }
                total += std::abs(sumA - sumB) / (BLOCK * BLOCK);
            }
            ++blocks;
        }
    }
    return total / (blocks * 3);
}

TEST_F(RenderScale, TargetsFollowTheScaleAndTheWindowShowsTheSamePicture)
{
    const std::vector<uint8_t> full = frame();
    expectTargetsAt({WIDTH, HEIGHT});
    const float scales[] = {0.5f, 0.25f, 0.875f};
    for (float scale : scales) {
        SCOPED_TRACE(scale);
        graphics->setRenderScale(scale);
        expectTargetsAt({static_cast<uint32_t>(WIDTH * scale), static_cast<uint32_t>(HEIGHT * scale)});
        const std::vector<uint8_t> scaled = frame();
        // The same view, softer: the figures, trees and ground stay put.
        EXPECT_LT(blockDifference(scaled, full), 6.0);
        EXPECT_NE(scaled, full);
    }
    graphics->setRenderScale(1.0f);
    expectTargetsAt({WIDTH, HEIGHT});
    EXPECT_TRUE(frame() == full) << "scale 1 must give the picture of every pixel again";
}

// Behind a lower scale the static scene is kept at the window's own size
// too, filled over some frames; once it is, the window shows it wherever
// nothing moving is near.  Against the same scale without it (a limit on
// targets that the window exceeds), the static surfaces come much nearer
// the full-scale picture (the bloom is still drawn at the lower scale), and
// a change of scale keeps it.
TEST_F(RenderScale, ALowerScaleShowsTheStaticSceneAtTheWindowsSize)
{
    const std::vector<uint8_t> full = frame();
    EXPECT_FALSE(graphics->hasFullSizeStatic());
    graphics->setRenderScale(0.5f);
    EXPECT_FALSE(graphics->hasFullSizeStatic()) << "made in the next frame";
    frame();
    ASSERT_TRUE(graphics->hasFullSizeStatic());
    frame();
    EXPECT_TRUE(graphics->fullSizeTiles.filling()) << "a share at a time";
    for (int k = 0; k < 64 && graphics->fullSizeTiles.filling(); ++k)
        frame();
    EXPECT_FALSE(graphics->fullSizeTiles.filling());
    const std::vector<uint8_t> sharp = frame();
    // Which window pixels show a static surface (a known colour; -1 is the
    // sky), rows bottom first like the pictures; and the window's stars.
    const auto readFloats = [](uint32_t framebuffer, GLenum attachment) {
        std::vector<float> rgba(size_t(WIDTH) * HEIGHT * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(attachment);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_FLOAT, rgba.data());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    };
    const std::vector<float> kept = readFloats(graphics->fullSizeCache.colourFramebuffer, GL_COLOR_ATTACHMENT0);
    ASSERT_TRUE(graphics->skyDetailLater());
    const std::vector<float> steady = readFloats(graphics->windowStarField.framebuffer, GL_COLOR_ATTACHMENT0);
    const std::vector<float> glint = readFloats(graphics->windowStarField.framebuffer, GL_COLOR_ATTACHMENT1);
    // The window's snow lies over its stars: its brightness in alpha.
    std::vector<float> snowLight(size_t(WIDTH) * HEIGHT);
    glBindTexture(GL_TEXTURE_2D, graphics->windowSnow.texture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_FLOAT, snowLight.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    const uint32_t limit = graphics->maxTargetExtent;
    graphics->maxTargetExtent = WIDTH / 2;
    resize(WIDTH, HEIGHT);
    EXPECT_FALSE(graphics->hasFullSizeStatic());
    frame();
    for (int k = 0; k < 8 && graphics->keptTiles.filling(); ++k)
        frame();
    const std::vector<uint8_t> soft = frame();
    graphics->maxTargetExtent = limit;

    // The three pictures' pixels where `where` holds for the pixel's index.
    const auto pixels = [&](auto where, std::vector<uint8_t>& fullThere, std::vector<uint8_t>& sharpThere,
                            std::vector<uint8_t>& softThere) {
        for (size_t p = 0; p < size_t(WIDTH) * HEIGHT; ++p) {
            if (!where(p))
                continue;
            fullThere.insert(fullThere.end(), &full[p * 3], &full[p * 3] + 3);
            sharpThere.insert(sharpThere.end(), &sharp[p * 3], &sharp[p * 3] + 3);
            softThere.insert(softThere.end(), &soft[p * 3], &soft[p * 3] + 3);
        }
    };
    std::vector<uint8_t> fullThere, sharpThere, softThere;
    pixels([&](size_t p) { return kept[p * 4 + 3] > 0.0f; }, fullThere, sharpThere, softThere);
    const double share = double(fullThere.size() / 3) / double(WIDTH * HEIGHT);
    const double sharpPsnr = golden::psnr(sharpThere, fullThere), softPsnr = golden::psnr(softThere, fullThere);
    std::printf("static surfaces (%.0f %% of the window): %.2f dB against %.2f dB without the window-size scene\n",
                share * 100.0, sharpPsnr, softPsnr);
    EXPECT_GT(share, 0.3);
    EXPECT_GT(sharpPsnr, softPsnr + 1.5);
    // Most of them as at full scale but for the bloom's few steps.
    const auto near = [&](const std::vector<uint8_t>& picture) {
        size_t alike = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            alike += std::abs(int(picture[i]) - int(fullThere[i])) <= 3;
        return double(alike) / double(picture.size());
    };
    std::printf("channels within 3/255: %.3f, against %.3f without\n", near(sharpThere), near(softThere));
    EXPECT_GT(near(sharpThere), near(softThere) + 0.1);

    // Where the sky shows a star, the window's own star is added there, and
    // so is the window's own falling snow, whose flakes are a few pixels
    // wide.  (Left in the scene's colour, each would be a blurred average, as
    // it is without the window-size scene.)
    const auto starAt = [&](size_t p) {
        const float light = steady[p * 4] + steady[p * 4 + 1] + steady[p * 4 + 2] + glint[p * 4] + glint[p * 4 + 1] +
                            glint[p * 4 + 2];
        return kept[p * 4 + 3] < 0.0f && light > 0.3f;
    };
    const auto snowAt = [&](size_t p) { return kept[p * 4 + 3] < 0.0f && snowLight[p] > 0.2f; };
    struct SkyDetail {
        const char* name;
        std::function<bool(size_t)> where;
        double gainDb;
    };
    for (const SkyDetail& detail : {SkyDetail{"stars", starAt, 3.0}, SkyDetail{"snow", snowAt, 6.0}}) {
        std::vector<uint8_t> fullDetail, sharpDetail, softDetail;
        pixels(detail.where, fullDetail, sharpDetail, softDetail);
        const double sharpDb = golden::psnr(sharpDetail, fullDetail), softDb = golden::psnr(softDetail, fullDetail);
        std::printf("%s in the sky (%zu pixels): %.2f dB against %.2f dB without the window-size scene\n",
                    detail.name, fullDetail.size() / 3, sharpDb, softDb);
        EXPECT_GT(fullDetail.size() / 3, 50u) << detail.name;
        EXPECT_GT(sharpDb, softDb + detail.gainDb) << detail.name;
    }

    resize(WIDTH, HEIGHT);
    graphics->setRenderScale(0.5f);
    frame();
    for (int k = 0; k < 64 && graphics->fullSizeTiles.filling(); ++k)
        frame();
    graphics->setRenderScale(0.375f);
    frame();
    EXPECT_FALSE(graphics->fullSizeTiles.filling()) << "a change of scale keeps what was filled";
    graphics->setRenderScale(1.0f);
    EXPECT_FALSE(graphics->hasFullSizeStatic());
    EXPECT_TRUE(frame() == full) << "scale 1 shows every pixel as before";
}

// Behind a lower scale the scene target's sky leaves its stars and snow to the
// output pass, but the stand-in picture, drawn in the same pass for the tiles
// that wait for a refill, keeps them: each target gets its own, and the
// scene target's sky drawn after the stand-in still leaves them out.
TEST_F(RenderScale, TheStandInKeepsItsStarsAndTheSceneTargetLeavesThemOut)
{
    graphics->setRenderScale(0.5f);
    frame();
    for (int k = 0; k < 64 && graphics->fullSizeTiles.filling(); ++k)
        frame();
    graphics->setRenderScale(0.375f); // refills at the new size, the stand-in showing
    ASSERT_TRUE(graphics->skyDetailLater());
    graphics->frameCount = 1;
    graphics->renderScene(); // new targets: the stand-in alone
    const std::vector<uint8_t> standIn = readColour(graphics->standIn.framebuffer, graphics->standIn.size);
    graphics->renderScene();
    ASSERT_TRUE(graphics->keptTiles.filling());
    const glm::uvec2 size = graphics->levelSize(0);
    const std::vector<uint8_t> filling = readColour(graphics->sceneFramebuffer, size);
    frame();
    const std::vector<uint8_t> filled = readColour(graphics->sceneFramebuffer, size);
    // The sky (marked 0) drawn while the stand-in showed, as once filled.
    size_t sky = 0, differing = 0;
    for (size_t p = 0; p < filling.size(); p += 4) {
        if (filling[p + 3] != 0)
            continue;
        ++sky;
        differing += !std::equal(&filling[p], &filling[p + 3], &filled[p]);
    }
    EXPECT_GT(sky, 0u);
    EXPECT_EQ(differing, 0u) << "of " << sky << " sky pixels";

    // Without the window-size scene (a limit on targets that the window
    // exceeds) the sky keeps its stars everywhere: the stand-in is the same.
    const uint32_t limit = graphics->maxTargetExtent;
    graphics->maxTargetExtent = WIDTH / 2;
    resize(WIDTH, HEIGHT);
    ASSERT_FALSE(graphics->skyDetailLater());
    graphics->frameCount = 1;
    graphics->renderScene();
    graphics->maxTargetExtent = limit;
    EXPECT_TRUE(readColour(graphics->standIn.framebuffer, graphics->standIn.size) == standIn);
}

TEST_F(RenderScale, TargetsStayWithinTheDriversLimitsAndALargerWindowStillFills)
{
    GLint texture = 0, renderbuffer = 0, viewport[2] = {};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const uint32_t limit = graphics->maxTargetExtent;
    EXPECT_EQ(limit, static_cast<uint32_t>(std::min({texture, renderbuffer, viewport[0], viewport[1]})));

    // Windows past the limit keep their shape within it (only the sizes:
    // targets this large would take gigabytes).
    struct Case {
        float width, height;
    };
    const Case large[] = {{17000, 17000}, {40000, 300}, {300, 40000}, {float(limit) + 1, 10}};
    for (const Case& c : large) {
        graphics->resolution = {c.width, c.height};
        const glm::uvec2 size = graphics->renderSize();
        EXPECT_LE(size.x, limit);
        EXPECT_LE(size.y, limit);
        EXPECT_GE(size.x, 1u);
        // One factor for both sides, each rounded down to whole pixels.
        const double factor = std::max(size.x / double(c.width), size.y / double(c.height));
        EXPECT_NEAR(size.x, c.width * factor, 1.0);
        EXPECT_NEAR(size.y, c.height * factor, 1.0);
    }

    // The same resize past a limit this driver can afford to reach: the
    // targets are made at the limit, the frame runs without a GL error, and
    // the output pass, drawn in tiles no larger than the limit, fills the
    // window exactly as a window within the limit at that render size.
    resize(WIDTH, HEIGHT);
    graphics->setRenderScale(64.0f / WIDTH);
    expectTargetsAt({64, 48});
    const std::vector<uint8_t> scaled = frame();
    graphics->setRenderScale(1.0f);
    graphics->maxTargetExtent = 64;
    resize(WIDTH, HEIGHT);
    expectTargetsAt({64, 48});
    // The same picture at that size; the scaled one also shows the
    // window-size static scene where it has filled it.
    EXPECT_LT(blockDifference(frame(), scaled), 3.0);
    graphics->maxTargetExtent = limit;
}

// Targets the driver cannot make (out of memory for a huge window; forced
// here by claiming a larger size limit than the driver has and asking for a
// render size past its real one): no GL error reaches the error trap, the
// scene renders at the largest halving that could be made, and a frame runs
// cleanly.  The bound holds for that window size only.
TEST_F(RenderScale, TargetsTheDriverCannotMakeAreMadeSmallerWithoutAGlError)
{
    const uint32_t limit = graphics->maxTargetExtent;
    graphics->maxTargetExtent = 1u << 20;
    // A 400 x 2 window at 50 times its size: 20000 x 100 is past the limit.
    graphics->destroyRenderTargets();
    graphics->resolution = {400.0f, 2.0f};
    graphics->renderScale = 50.0f;
    ASSERT_LT(limit, 20000u) << "this driver takes the size meant to fail";
    EXPECT_TRUE(graphics->createRenderTargets());
    EXPECT_TRUE(gltest::takeGLErrors().empty());
    const glm::uvec2 made = graphics->levelSize(0);
    EXPECT_LE(made.x, limit);
    EXPECT_GE(made.x, limit / 2) << "halved no further than needed";
    EXPECT_EQ(made.x / 400u, made.y / 2u) << "the window's shape is kept";
    expectTargetsAt(made);
    graphics->frameCount = 1;
    graphics->render();
    EXPECT_TRUE(gltest::takeGLErrors().empty());

    // Another scale at this window size does not try the failed size again;
    // another window size starts afresh.
    graphics->setRenderScale(60.0f);
    EXPECT_EQ(graphics->levelSize(0), made);
    graphics->maxTargetExtent = limit;
    graphics->setRenderScale(1.0f);
    resize(WIDTH, HEIGHT);
    expectTargetsAt({WIDTH, HEIGHT});
    frame();
}

} // namespace
