// The renderer's render targets: the scene target and the two five-level
// bloom chains, made for the current window size.
#include <cstdio>

#include "GlFunctions.h"
#include "Graphics.h"
#include "RenderResources.h"

namespace {

uint32_t levelExtent(float windowExtent, uint32_t level)
{
    const uint32_t extent = windowExtent >= 1.0f ? static_cast<uint32_t>(windowExtent) >> level : 0u;
    return extent > 0 ? extent : 1u;
}

void deleteTarget(uint32_t& framebuffer, uint32_t& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    texture = 0;
    framebuffer = 0;
}

} // namespace

glm::uvec2 Graphics::levelSize(uint32_t level) const
{
    return {levelExtent(resolution.x, level), levelExtent(resolution.y, level)};
}

bool Graphics::createRenderTargets()
{
    // Every level is at least one pixel, so a tiny window still gets
    // complete targets and non-empty draws (the halving is otherwise exact).
    const glm::uvec2 sceneSize = levelSize(0);
    createRenderTarget(sceneSize.x, sceneSize.y, GL_RGB8, sceneFramebuffer, sceneTexture);
    if (sceneTexture == 0) {
        std::printf("Failed to make scene framebuffer");
        destroyRenderTargets();
        return false;
    }

    for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
        const glm::uvec2 size = levelSize(i);
        if (!createRenderTarget(size.x, size.y, GL_RGB16F, brightFramebuffers[i], brightTextures[i])) {
            std::printf("Failed to make brighness texture pass %u\n", i);
            destroyRenderTargets();
            return false;
        }
        if (!createRenderTarget(size.x, size.y, GL_RGB16F, blurFramebuffers[i], blurTextures[i])) {
            std::printf("Failed to make blur texture pass %u\n", i);
            destroyRenderTargets();
            return false;
        }
    }

    // The scene pass writes colour and brightness at once.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, brightTextures[0], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void Graphics::destroyRenderTargets()
{
    deleteTarget(sceneFramebuffer, sceneTexture);
    for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
        deleteTarget(brightFramebuffers[i], brightTextures[i]);
        deleteTarget(blurFramebuffers[i], blurTextures[i]);
    }
}
