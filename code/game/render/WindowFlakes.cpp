/*
 * Draws snowflakes as point sprites into a colour and depth picture of their own, then blends
 * their light into a bright picture of another size. prepare() makes the picture, draw() empties
 * the last draw's sprites and draws the new ones from one upload, and drawBright() follows with
 * outlines that renderOutline() has converted. Both passes build their list in `sprites` and share
 * one buffer; `drawnSprites` alone carries over to the next frame. draw() must come before
 * drawBright(), since it asks for the point size by which addSprites() steps.
 */
#include "WindowFlakes.h"

#include <algorithm>

#include "GlFunctions.h"

namespace {

constexpr GLint FLAKES_RESOLUTION = 6;
constexpr GLuint SPRITES_BINDING = 4;
// Past the units the scene pass keeps bound (noise, patterns, the kept images...).
constexpr GLuint BRIGHT_FLAKES_UNIT = 11, BRIGHT_SCENE_UNIT = 12;

// Both ends are inclusive and must stay below 65536 to fit 16 bits each: columns 3 to 10 give 3 +
// 10 * 65536 = 655363.
uint32_t span(uint32_t first, uint32_t last) { return first | last << 16; }

// The render pixel whose area holds window pixel `pixel`'s centre, at
// `render` pixels to `window`.
uint32_t renderPixelOf(uint32_t pixel, uint32_t render, uint32_t window)
{
    // The centre, pixel + 1/2, is doubled to stay in integers. At 768 render pixels to 1024, pixel
    // 5 gives 11 * 768 / 2048 = 4.1, so 4; the last, 1023, gives 767, still inside the picture.
    return uint32_t((uint64_t(2 * pixel + 1) * render) / (2 * uint64_t(window)));
}

} // namespace

FlakeOutline renderOutline(const FlakeOutline& flake, glm::uvec2 renderSize, glm::uvec2 window)
{
    return {flake.entry,
            {renderPixelOf(flake.first.x, renderSize.x, window.x), renderPixelOf(flake.first.y, renderSize.y, window.y)},
            {renderPixelOf(flake.last.x, renderSize.x, window.x), renderPixelOf(flake.last.y, renderSize.y, window.y)}};
}

bool flakesWithinBudget(const std::vector<FlakeOutline>& flakes, glm::uvec2 window, bool drawnLastFrame)
{
    uint64_t pixels = 0;
    // The corners are inclusive, hence the + 1. Pixels under two flakes count twice, as each flake
    // is drawn over its whole outline.
    for (const FlakeOutline& flake : flakes)
        pixels += uint64_t(flake.last.x - flake.first.x + 1) * (flake.last.y - flake.first.y + 1);
    // At 1024 x 768 the limit is 98304 pixels while the flakes are being drawn and 78643 to start
    // again, so 90000 keeps them on but does not bring them back.
    const uint64_t share = drawnLastFrame ? WINDOW_FLAKES_PIXEL_SHARE : WINDOW_FLAKES_RESUME_SHARE;
    return pixels * share <= uint64_t(window.x) * window.y;
}

bool WindowFlakes::prepare(glm::uvec2 size)
{
    if (colourTexture != 0 && pictureSize == size)
        return true;
    // Also drops drawnSprites, whose pixels belong to the old size; the new picture is cleared
    // whole instead.
    destroy();
    if (!createRenderTarget(size.x, size.y, GL_RGBA16F, framebuffer, colourTexture))
        return false;
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(size.x),
                          static_cast<GLsizei>(size.y));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Empty once, whole; from then on only where flakes were (draw()).
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    discardPendingGLErrors();
    if (!complete) {
        destroy();
        return false;
    }
    // Set only on success: destroy() leaves it at 0 x 0, so a size that failed is tried again on
    // the next call.
    pictureSize = size;
    return true;
}

void WindowFlakes::draw(uint32_t program, uint32_t emptyProgram, const std::vector<FlakeOutline>& flakes,
                        glm::uvec2 size)
{
    if (maxPointSide == 0)
        maxPointSide = largestPointSide();
    // The last frame's sprites, to be emptied (beyond them the picture is
    // empty already), then this frame's.
    sprites = drawnSprites;
    const auto last = static_cast<GLint>(sprites.size() / 4);
    for (const FlakeOutline& flake : flakes)
        addSprites(flake.entry, flake.first, flake.last);
    const auto all = static_cast<GLsizei>(sprites.size() / 4);
    // Kept apart for the next draw() to empty, because drawBright() refills `sprites`.
    drawnSprites.assign(sprites.begin() + last * 4, sprites.end());
    spriteBuffer.upload(SPRITES_BINDING, sprites.data(), sprites.size() * sizeof(uint32_t), 0.5);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    const auto useSized = [&](uint32_t drawing) {
        glUseProgram(drawing);
        glUniform2f(FLAKES_RESOLUTION, static_cast<float>(size.x), static_cast<float>(size.y));
    };
    // Depth is written only while the test is on, so emptying needs it too; GL_ALWAYS then lets
    // depth 1 replace the nearer depths left by flakes.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_PROGRAM_POINT_SIZE);
    if (last > 0) {
        // Colour 0, depth 1.
        useSized(emptyProgram);
        glDepthFunc(GL_ALWAYS);
        glDrawArrays(GL_POINTS, 0, last);
    }
    // Outside the condition, so that `program` is in use afterwards even with no flakes to draw.
    useSized(program);
    if (all > last) {
        glDepthFunc(GL_LESS);
        glDrawArrays(GL_POINTS, last, all - last);
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    checkGLErrors();
}

void WindowFlakes::drawBright(uint32_t program, const std::vector<FlakeOutline>& brightOutlines,
                              uint32_t sceneTexture, uint32_t brightFramebuffer, glm::uvec2 renderSize)
{
    sprites.clear();
    for (const FlakeOutline& bright : brightOutlines)
        addSprites(bright.entry, bright.first, bright.last);
    if (sprites.empty())
        return;
    spriteBuffer.upload(SPRITES_BINDING, sprites.data(), sprites.size() * sizeof(uint32_t), 0.5);
    glActiveTexture(GL_TEXTURE0 + BRIGHT_FLAKES_UNIT);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glActiveTexture(GL_TEXTURE0 + BRIGHT_SCENE_UNIT);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, brightFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(renderSize.x), static_cast<GLsizei>(renderSize.y));
    glUseProgram(program);
    glUniform2f(FLAKES_RESOLUTION, static_cast<float>(renderSize.x), static_cast<float>(renderSize.y));
    glEnable(GL_BLEND);
    // Colour becomes source + target * (1 - source alpha); the target's alpha stays as it was.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(sprites.size() / 4));
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDisable(GL_BLEND);
    // The flakes' picture must not stay bound for sampling when the next draw() renders into it.
    for (GLuint unit : {BRIGHT_SCENE_UNIT, BRIGHT_FLAKES_UNIT}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    checkGLErrors();
}

// A flake wider than the largest point takes sprites side by side.
void WindowFlakes::addSprites(uint32_t entry, glm::uvec2 first, glm::uvec2 last)
{
    for (uint32_t y = first.y; y <= last.y; y += maxPointSide)
        for (uint32_t x = first.x; x <= last.x; x += maxPointSide) {
            // With points of 64 pixels, columns 10 to 109 become sprites 10 to 73 and 74 to 109.
            const glm::uvec2 end = glm::min(glm::uvec2(x, y) + maxPointSide - 1u, last);
            sprites.insert(sprites.end(), {entry, span(x, end.x), span(y, end.y), 0u});
        }
}

// maxPointSide stays, as it belongs to the driver and not to the picture.
void WindowFlakes::destroy()
{
    deleteRenderTarget(framebuffer, colourTexture);
    if (depthBuffer != 0)
        glDeleteRenderbuffers(1, &depthBuffer);
    depthBuffer = 0;
    pictureSize = glm::uvec2(0u);
    spriteBuffer.destroy();
    drawnSprites.clear();
}
