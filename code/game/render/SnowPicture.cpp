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
constexpr GLint SPRITES_SNOW_LAYER_SHIFT = 16;
constexpr GLuint SPRITES_BINDING = 4;
// The squares that put the stars back all over a new picture: no point is
// drawn larger than this.
constexpr uint32_t MAX_RESTORE_SIDE = 64;

} // namespace

bool SnowPicture::draw(uint32_t program, uint32_t frameCount, const glm::vec2* shifts, glm::uvec2 size)
{
    return drawOverStars(program, 0, 0, frameCount, shifts, size);
}

// Without stars (0), the snow alone.
bool SnowPicture::drawOverStars(uint32_t program, uint32_t restoreProgram, uint32_t stars, uint32_t frameCount,
                                const glm::vec2* shifts, glm::uvec2 size)
{
    if (maxPointSide == 0)
        maxPointSide = largestPointSide();
    if (pictureTexture == 0 || pictureSize != size || pictureStars != stars) {
        deleteRenderTarget(framebuffer, pictureTexture);
        // Sums in single precision, in the scene shader's order.
        if (!createRenderTarget(size.x, size.y, stars != 0 ? GL_RGBA32F : GL_R32F, framebuffer, pictureTexture))
            return false;
        pictureSize = size;
        pictureStars = stars;
        lastSprites.clear();
        // Over the stars, new: they go back all over, in squares.
        const uint32_t square = std::min(MAX_RESTORE_SIDE, maxPointSide);
        if (stars != 0)
            for (uint32_t y = 0; y < size.y; y += square)
                for (uint32_t x = 0; x < size.x; x += square) {
                    const glm::uvec2 last = glm::min(glm::uvec2(x, y) + square, size) - 1u;
                    lastSprites.push_back({{0u, 0u}, x | last.x << 16, y | last.y << 16});
                }
    }

    const uint32_t side = largestSprite != 0 ? std::min(largestSprite, maxPointSide) : maxPointSide;
    snowFlakeSprites(static_cast<float>(frameCount) * STEP_SECONDS_F, shifts, size, side, sprites);
    // The stars' squares first, then the flakes.  Room for busier frames:
    // half as many again.
    const uint32_t restored = static_cast<uint32_t>(lastSprites.size());
    lastSprites.insert(lastSprites.end(), sprites.begin(), sprites.end());
    spriteBuffer.upload(SPRITES_BINDING, lastSprites.data(), lastSprites.size() * sizeof(SnowFlakeSprite), 0.5);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    const glm::vec2 resolution(size);
    glEnable(GL_PROGRAM_POINT_SIZE);
    if (stars == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else if (restored > 0) {
        glUseProgram(restoreProgram);
        glUniform2fv(SPRITES_RESOLUTION, 1, &resolution.x);
        glBindTexture(GL_TEXTURE_2D, stars);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(restored));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (!sprites.empty()) {
        glUseProgram(program);
        glUniform2fv(SPRITES_RESOLUTION, 1, &resolution.x);
        glUniform1ui(SPRITES_FRAME_COUNT, frameCount);
        glUniform2fv(SPRITES_SNOW_LAYER_SHIFT, SNOW_LAYER_COUNT, &shifts[0].x);
        // Each flake adds its light, in the order the scene shader sums them
        // (over the stars, into alpha alone).
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE);
        if (stars != 0)
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glDrawArrays(GL_POINTS, static_cast<GLint>(restored), static_cast<GLsizei>(sprites.size()));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    checkGLErrors();
    lastSprites.clear();
    if (stars != 0)
        lastSprites = sprites;
    return true;
}

void SnowPicture::destroy()
{
    deleteRenderTarget(framebuffer, pictureTexture);
    pictureSize = glm::uvec2(0u);
    pictureStars = 0;
    lastSprites.clear();
    spriteBuffer.destroy();
}
