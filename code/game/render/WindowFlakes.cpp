#include "WindowFlakes.h"

#include <algorithm>

#include "GlFunctions.h"

namespace {

constexpr GLint FLAKES_RESOLUTION = 6;
constexpr GLuint SPRITES_BINDING = 4;

uint32_t span(uint32_t first, uint32_t last) { return first | last << 16; }

} // namespace

bool flakesWithinBudget(const std::vector<FlakeOutline>& flakes, glm::uvec2 window, bool drawnLastFrame)
{
    uint64_t pixels = 0;
    for (const FlakeOutline& flake : flakes)
        pixels += uint64_t(flake.last.x - flake.first.x + 1) * (flake.last.y - flake.first.y + 1);
    const uint64_t share = drawnLastFrame ? WINDOW_FLAKES_PIXEL_SHARE : WINDOW_FLAKES_RESUME_SHARE;
    return pixels * share <= uint64_t(window.x) * window.y;
}

bool WindowFlakes::prepare(glm::uvec2 size)
{
    if (colourTexture != 0 && pictureSize == size)
        return true;
    destroy();
    if (!createRenderTarget(size.x, size.y, GL_RGBA8, framebuffer, colourTexture))
        return false;
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(size.x),
                          static_cast<GLsizei>(size.y));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    discardPendingGLErrors();
    if (!complete) {
        destroy();
        return false;
    }
    pictureSize = size;
    return true;
}

void WindowFlakes::draw(uint32_t program, const std::vector<FlakeOutline>& flakes, glm::uvec2 size)
{
    if (maxPointSide == 0) {
        GLfloat range[2] = {1.0f, 1.0f};
        glGetFloatv(GL_POINT_SIZE_RANGE, range);
        maxPointSide = std::max(1u, static_cast<uint32_t>(range[1]));
    }
    // A flake wider than the largest point takes sprites side by side.
    sprites.clear();
    for (const FlakeOutline& flake : flakes)
        for (uint32_t y = flake.first.y; y <= flake.last.y; y += maxPointSide)
            for (uint32_t x = flake.first.x; x <= flake.last.x; x += maxPointSide) {
                const glm::uvec2 last = glm::min(glm::uvec2(x, y) + maxPointSide - 1u, flake.last);
                sprites.insert(sprites.end(), {flake.entry, span(x, last.x), span(y, last.y), 0u});
            }
    spriteBuffer.upload(SPRITES_BINDING, sprites.data(), sprites.size() * sizeof(uint32_t), 0.5);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!sprites.empty()) {
        glUseProgram(program);
        glUniform2f(FLAKES_RESOLUTION, static_cast<float>(size.x), static_cast<float>(size.y));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(sprites.size() / 4));
        glDisable(GL_PROGRAM_POINT_SIZE);
        glDisable(GL_DEPTH_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    checkGLErrors();
}

void WindowFlakes::destroy()
{
    deleteRenderTarget(framebuffer, colourTexture);
    if (depthBuffer != 0)
        glDeleteRenderbuffers(1, &depthBuffer);
    depthBuffer = 0;
    pictureSize = glm::uvec2(0u);
    spriteBuffer.destroy();
}
