// The frame after the scene pass: the bloom chain and the output pass into
// the window.
#include <algorithm>

#include "GlFunctions.h"
#include "Graphics.h"

namespace {

// Uniform locations and texture units, as the shaders declare them.
constexpr GLint SAMPLER_LOCATION = 0; // the first (or only) sampler of every post-processing pass
constexpr GLint DOWNSAMPLE_RESOLUTION = 1;
constexpr GLint BLUR_HORIZONTAL = 10;
constexpr GLint BLUR_RESOLUTION = 11;
constexpr GLint OUTPUT_RESOLUTION = 11;
constexpr GLint OUTPUT_FULL_SIZE_STATIC = 12;
constexpr GLuint OUTPUT_FULL_SIZE_UNIT = 6;

// The vertex-less full-screen strip.
void drawFullScreenStrip() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

void setViewport(glm::uvec2 size) { glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y)); }

} // namespace

void Graphics::renderPostProcessing()
{
    glBindVertexArray(quadVertexArray);

    // Downsample: level k + 1 is level k reduced by two.
    for (uint32_t k = 0; k + 1 < BLOOM_LEVELS; ++k) {
        const glm::uvec2 size = levelSize(k + 1);
        setViewport(size);
        glUseProgram(downsampleProgram);
        glBindFramebuffer(GL_FRAMEBUFFER, brightFramebuffers[k + 1]);
        glBindTexture(GL_TEXTURE_2D, brightTextures[k]);
        glUniform1i(SAMPLER_LOCATION, 0);
        glUniform2f(DOWNSAMPLE_RESOLUTION, static_cast<float>(size.x), static_cast<float>(size.y));
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        drawFullScreenStrip();
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(0);
    }

    // Blur: a vertical sweep into the scratch chain, then a horizontal one
    // back into the brightness chain.
    glUseProgram(blurProgram);
    const GLenum firstAttachmentOnly[5] = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (uint32_t sweep = 0; sweep < 2; ++sweep) {
        const uint32_t* sources = sweep == 0 ? brightTextures : blurTextures;
        const uint32_t* targets = sweep == 0 ? blurFramebuffers : brightFramebuffers;
        for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
            const glm::uvec2 size = levelSize(i);
            setViewport(size);
            glBindFramebuffer(GL_FRAMEBUFFER, targets[i]);
            glBindTexture(GL_TEXTURE_2D, sources[i]);
            glUniform1i(SAMPLER_LOCATION, 0);
            glUniform1i(BLUR_HORIZONTAL, static_cast<GLint>(sweep));
            glUniform2f(BLUR_RESOLUTION, static_cast<float>(size.x), static_cast<float>(size.y));
            glDrawBuffers(5, firstAttachmentOnly);
            drawFullScreenStrip();
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }

    // Output: scene colour plus the five blurred levels, tone-mapped and
    // scaled up to the window.
    glUseProgram(outputProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glUniform1i(SAMPLER_LOCATION, 0);
    for (uint32_t k = 1; k <= BLOOM_LEVELS; ++k) {
        glActiveTexture(GL_TEXTURE0 + k);
        glBindTexture(GL_TEXTURE_2D, brightTextures[k - 1]);
        glUniform1i(SAMPLER_LOCATION + static_cast<GLint>(k), static_cast<GLint>(k));
    }
    glUniform1i(OUTPUT_FULL_SIZE_STATIC, hasFullSizeStatic());
    glActiveTexture(GL_TEXTURE0 + OUTPUT_FULL_SIZE_UNIT);
    glBindTexture(GL_TEXTURE_2D, fullSizeCache.colourTexture);
    const glm::uvec2 window = windowSize();
    const glm::vec2 windowExtent(window);
    glUniform2fv(OUTPUT_RESOLUTION, 1, &windowExtent.x);
    // A window wider or higher than the largest viewport is drawn in tiles;
    // gl_FragCoord counts window pixels, so each tile samples its own part.
    const uint64_t tile = maxTargetExtent;
    for (uint64_t y = 0; y < window.y; y += tile) {
        for (uint64_t x = 0; x < window.x; x += tile) {
            glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(std::min(tile, window.x - x)),
                       static_cast<GLsizei>(std::min(tile, window.y - y)));
            drawFullScreenStrip();
        }
    }
    for (uint32_t k = OUTPUT_FULL_SIZE_UNIT; k >= 1; --k) {
        glActiveTexture(GL_TEXTURE0 + k);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    checkGLErrors();
}
