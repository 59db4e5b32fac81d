/*
 * Keeps a picture with stars in rgb and snow light in alpha by patching last frame's result
 * instead of redrawing it whole. Each draw uploads one run of points, first those that undo old
 * content and then this frame's flakes, and draws the two parts with different programs. The
 * flakes are then remembered as what the next draw must undo, so the sprite lists carry state from
 * frame to frame. The whole run is kept as well, and markChanges turns it into a grid of touched
 * blocks, so it describes the latest draw.
 */
#include "SnowPicture.h"

#include <algorithm>

#include <glm/common.hpp>

#include "GlFunctions.h"
#include "RenderResources.h"
#include "StepLength.h"

namespace {

// As snow_sprites.vert and .frag declare them.
constexpr GLint SPRITES_RESOLUTION = 0;
constexpr GLint SPRITES_FRAME_COUNT = 7;
// An array uniform takes one location per element, so the 66 layers' shifts fill locations 16 to
// 81.
constexpr GLint SPRITES_SNOW_LAYER_SHIFT = 16;
constexpr GLuint SPRITES_BINDING = 4;
// Where the restoring program reads the stars (snow_sprites.frag).
constexpr GLuint RESTORE_STARS_UNIT = 15;
// The squares that put the stars back all over a new picture: no point is
// drawn larger than this.
constexpr uint32_t MAX_RESTORE_SIDE = 64;

} // namespace

bool SnowPicture::drawOverStars(const SnowPrograms& programs, const StarField& stars, uint32_t frameCount,
                                const glm::vec2* shifts, glm::uvec2 size)
{
    if (maxPointSide == 0)
        maxPointSide = largestPointSide();
    if (pictureTexture == 0 || pictureSize != size) {
        deleteRenderTarget(framebuffer, pictureTexture);
        if (!createRenderTarget(size.x, size.y, eightBits ? GL_SRGB8_ALPHA8 : GL_RGBA32F, framebuffer, pictureTexture))
            return false;
        pictureSize = size;
        // A new picture's contents are undefined; 0 here forces the stars back over every pixel
        // below.
        starsTexture = 0;
    }
    // New stars go back all over, in squares.
    const bool starsGoBack = starsTexture != stars.steadyTexture || starsDraws != stars.draws || starsTexture == 0;
    if (starsGoBack) {
        starsTexture = stars.steadyTexture;
        starsDraws = stars.draws;
        // The squares cover the whole picture, so the old flakes need no undoing of their own.
        lastSprites.clear();
        const uint32_t square = std::min(MAX_RESTORE_SIDE, maxPointSide);
        for (uint32_t y = 0; y < size.y; y += square)
            for (uint32_t x = 0; x < size.x; x += square) {
                // Inclusive and cut at the picture's edge: with squares of 64 and a width of 100,
                // the second square runs from column 64 to min(128, 100) - 1 = 99.
                const glm::uvec2 last = glm::min(glm::uvec2(x, y) + square, size) - 1u;
                lastSprites.push_back({{0u, 0u}, x | last.x << 16, y | last.y << 16});
            }
    }

    const uint32_t side = largestSprite != 0 ? std::min(largestSprite, maxPointSide) : maxPointSide;
    snowFlakeSprites(static_cast<float>(frameCount) * STEP_SECONDS_F, shifts, size, side, sprites);
    // Last frame's squares (or the stars' all over) first, then the flakes.
    // Room for busier frames: half as many again.
    const uint32_t restored = static_cast<uint32_t>(lastSprites.size());
    lastSprites.insert(lastSprites.end(), sprites.begin(), sprites.end());
    spriteBuffer.upload(SPRITES_BINDING, lastSprites.data(), lastSprites.size() * sizeof(SnowFlakeSprite), 0.5);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The stars are encoded to sRGB as they are written; alpha is never encoded, so the snow's
    // sums stay linear.
    if (eightBits)
        glEnable(GL_FRAMEBUFFER_SRGB);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    const glm::vec2 resolution(size);
    glEnable(GL_PROGRAM_POINT_SIZE);
    if (starsGoBack) {
        glUseProgram(programs.restoresStars);
        glUniform2fv(SPRITES_RESOLUTION, 1, &resolution.x);
        // The caller's active texture unit is put back after the draw.
        GLint activeUnit = GL_TEXTURE0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glActiveTexture(GL_TEXTURE0 + RESTORE_STARS_UNIT);
        glBindTexture(GL_TEXTURE_2D, starsTexture);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(restored));
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(static_cast<GLenum>(activeUnit));
    } else if (restored > 0) {
        // Cheaper than putting the stars back: no lookup, and a quarter of
        // the channels written.
        glUseProgram(programs.emptiesSnow);
        glUniform2fv(SPRITES_RESOLUTION, 1, &resolution.x);
        // Alpha alone is written, which leaves the stars in rgb untouched.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(restored));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (!sprites.empty()) {
        glUseProgram(programs.flakes);
        glUniform2fv(SPRITES_RESOLUTION, 1, &resolution.x);
        glUniform1ui(SPRITES_FRAME_COUNT, frameCount);
        glUniform2fv(SPRITES_SNOW_LAYER_SHIFT, SNOW_LAYER_COUNT, &shifts[0].x);
        // Each flake adds its light, in the order the scene shader sums them
        // (over the stars, into alpha alone).
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Adding needs alpha already emptied under last frame's flakes, so this draw must follow
        // the restoring one.
        glBlendFunc(GL_ONE, GL_ONE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        // Skips the undoing points: with 12 of them and 9 flakes, this draws points 12 to 20.
        glDrawArrays(GL_POINTS, static_cast<GLint>(restored), static_cast<GLsizei>(sprites.size()));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    checkGLErrors();
    // The full run goes to markChanges, while the next draw undoes this frame's flakes alone.
    changedSprites.swap(lastSprites);
    lastSprites = sprites;
    drawnFrame = frameCount;
    return true;
}

void SnowPicture::markChanges(uint32_t side, std::vector<uint8_t>& blocks) const
{
    // Rounds up so that a partial block at the edge counts: 100 pixels in blocks of 16 give 115 /
    // 16 = 7.
    const glm::uvec2 grid = (pictureSize + side - 1u) / side;
    blocks.assign(size_t(grid.x) * grid.y, 0);
    for (const SnowFlakeSprite& sprite : changedSprites) {
        // Both ends are inclusive: with blocks of 16, columns 30 to 33 mark blocks 1 and 2.
        const uint32_t lastX = std::min(sprite.columns >> 16, pictureSize.x - 1) / side;
        const uint32_t lastY = std::min(sprite.rows >> 16, pictureSize.y - 1) / side;
        for (uint32_t y = (sprite.rows & 0xFFFFu) / side; y <= lastY; ++y)
            for (uint32_t x = (sprite.columns & 0xFFFFu) / side; x <= lastX; ++x)
                blocks[size_t(y) * grid.x + x] = 1;
    }
}

void SnowPicture::destroy()
{
    deleteRenderTarget(framebuffer, pictureTexture);
    pictureSize = glm::uvec2(0u);
    // Forgetting the stars and both lists makes the next draw start from a whole new picture.
    starsTexture = 0;
    lastSprites.clear();
    changedSprites.clear();
    spriteBuffer.destroy();
}
