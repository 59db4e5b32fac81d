#include "SnowPicture.h"

#include <algorithm>

#include "GlFunctions.h"
#include "RenderResources.h"
#include "StepLength.h"

namespace {

// As snow_sprites.vert and .frag declare them.
constexpr GLint SPRITES_RESOLUTION = 0;
constexpr GLint SPRITES_FRAME_COUNT = 7;
constexpr GLint SPRITES_SNOW_LAYER_SHIFT = 16;
constexpr GLuint SPRITES_BINDING = 4;

} // namespace

bool SnowPicture::draw(uint32_t program, uint32_t frameCount, const glm::vec2* shifts, glm::uvec2 size)
{
    if (pictureTexture == 0 || pictureSize != size) {
        deleteRenderTarget(framebuffer, pictureTexture);
        // Sums in single precision, in the scene shader's order.
        if (!createRenderTarget(size.x, size.y, GL_R32F, framebuffer, pictureTexture))
            return false;
        pictureSize = size;
    }
    if (maxPointSide == 0)
        maxPointSide = largestPointSide();

    const uint32_t side = largestSprite != 0 ? std::min(largestSprite, maxPointSide) : maxPointSide;
    snowFlakeSprites(static_cast<float>(frameCount) * STEP_SECONDS_F, shifts, size, side, sprites);
    // Room for busier frames: half as many flakes again.
    spriteBuffer.upload(SPRITES_BINDING, sprites.data(), sprites.size() * sizeof(SnowFlakeSprite), 0.5);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!sprites.empty()) {
        glUseProgram(program);
        glUniform2f(SPRITES_RESOLUTION, static_cast<float>(size.x), static_cast<float>(size.y));
        glUniform1ui(SPRITES_FRAME_COUNT, frameCount);
        glUniform2fv(SPRITES_SNOW_LAYER_SHIFT, SNOW_LAYER_COUNT, &shifts[0].x);
        // Each flake adds its light, in the order the scene shader sums them.
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(sprites.size()));
        glDisable(GL_PROGRAM_POINT_SIZE);
        glDisable(GL_BLEND);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    checkGLErrors();
    return true;
}

void SnowPicture::destroy()
{
    deleteRenderTarget(framebuffer, pictureTexture);
    pictureSize = glm::uvec2(0u);
    spriteBuffer.destroy();
}
