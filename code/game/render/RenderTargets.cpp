// The renderer's render targets: the scene target and the two five-level
// bloom chains, made at the render size (the window's, scaled and limited),
// and the stand-in picture a quarter that size.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GlFunctions.h"
#include "Graphics.h"
#include "RenderResources.h"

namespace {

uint32_t wholePixels(float extent) { return extent >= 1.0f ? static_cast<uint32_t>(extent) : 1u; }

} // namespace

glm::uvec2 Graphics::windowSize() const { return {wholePixels(resolution.x), wholePixels(resolution.y)}; }

double Graphics::renderFactor() const
{
    const glm::uvec2 window = windowSize();
    const double limit = maxTargetExtent;
    double factor = std::min({static_cast<double>(renderScale), limit / window.x, limit / window.y});
    if (window == targetFitWindow)
        factor = std::min(factor, static_cast<double>(targetFitScale));
    return factor;
}

glm::uvec2 Graphics::renderSize() const
{
    const glm::uvec2 window = windowSize();
    const double limit = maxTargetExtent;
    const double factor = renderFactor();
    // At scale 1 within the limits this is exactly the window.
    const auto side = [&](uint32_t extent) {
        const double scaled = std::floor(extent * factor);
        return static_cast<uint32_t>(std::clamp(scaled, 1.0, limit));
    };
    return {side(window.x), side(window.y)};
}

glm::uvec2 Graphics::levelSize(uint32_t level) const { return bloomLevelSize(windowSize(), renderSize(), level); }

uint32_t Graphics::bloomEntryLevel() const { return ::bloomEntryLevel(windowSize(), renderSize()); }

void Graphics::setRenderScale(float scale)
{
    const glm::uvec2 before = renderSize();
    renderScale = scale;
    // Before init() (no GL yet) there is nothing to remake.
    if (renderSize() == before || sceneProgram == 0)
        return;
    destroyScaledTargets();
    createRenderTargets();
}

bool Graphics::createRenderTargets()
{
    // A window can be larger than the driver has memory for (seen at
    // 17000 x 17000 with other programs running): the scene then renders
    // smaller, each side halved until the targets can be made, for as long
    // as the window keeps this size.
    while (!makeRenderTargets()) {
        if (renderSize() == glm::uvec2(1u, 1u))
            return false;
        const double factor = renderFactor();
        targetFitWindow = windowSize();
        targetFitScale = static_cast<float>(factor / 2.0);
    }
    targetsMade = true;
    return true;
}

bool Graphics::makeRenderTargets()
{
    // Every level is at least one pixel, so a tiny window still gets
    // complete targets and non-empty draws (the halving is otherwise exact).
    const glm::uvec2 sceneSize = levelSize(0);
    createRenderTarget(sceneSize.x, sceneSize.y, GL_RGBA8, sceneFramebuffer, sceneTexture);
    if (sceneTexture == 0) {
        std::printf("Failed to make scene framebuffer");
        destroyRenderTargets();
        return false;
    }

    // Half floats: bright parts go far above 1.
    for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
        if (i > 0 && i < bloomEntryLevel())
            continue;
        const glm::uvec2 size = levelSize(i);
        if (!createRenderTarget(size.x, size.y, GL_RGBA16F, brightFramebuffers[i], brightTextures[i])) {
            std::printf("Failed to make brighness texture pass %u\n", i);
            destroyRenderTargets();
            return false;
        }
        if (i > 0 && !createRenderTarget(size.x, size.y, GL_RGBA16F, blurFramebuffers[i], blurTextures[i])) {
            std::printf("Failed to make blur texture pass %u\n", i);
            destroyRenderTargets();
            return false;
        }
    }
    if (sceneSize != windowSize() && !bloomHeldByChain() &&
        !createRenderTarget(sceneSize.x, sceneSize.y, GL_RGBA16F, bloomFramebuffer, bloomTexture)) {
        std::printf("Failed to make the bloom target\n");
        destroyRenderTargets();
        return false;
    }

    if (!createStaticSceneCache(sceneSize, staticCache)) {
        std::printf("Failed to make the static scene store\n");
        destroyRenderTargets();
        return false;
    }

    // Without a stand-in the kept images are filled in one frame, as slow
    // as that is: the picture is still right.
    if (!createStandInPicture(sceneSize, standIn))
        std::printf("Failed to make the stand-in picture\n");
    // The window-size static scene does not change with the scale, so it
    // stays from one scale to the next while the window keeps its size.  A
    // new one is made in the next frame (makeFullSizeStatic): this one pays
    // for the first writes of the rest.
    if (!wantsFullSizeStatic() || fullSizeExtent != windowSize())
        destroyFullSizeStatic();

    // The scene pass writes colour and brightness at once.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, brightTextures[0], 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        std::printf("Failed to make scene framebuffer");
        destroyRenderTargets();
    }
    return complete;
}

// Without the window-size static scene a lower scale shows only its own
// pixels, scaled up.
bool Graphics::wantsFullSizeStatic() const
{
    const glm::uvec2 window = windowSize();
    const glm::uvec2 render = levelSize(0);
    const bool smaller = render.x < window.x || render.y < window.y;
    return smaller && window.x <= maxTargetExtent && window.y <= maxTargetExtent;
}

bool Graphics::makeFullSizeStatic()
{
    const glm::uvec2 window = windowSize();
    if (createRenderTarget(window.x, window.y, GL_R8, fullSizeFramebuffer, fullSizeTexture) &&
        createStaticSceneCache(window, fullSizeCache)) {
        fullSizeExtent = window;
        return true;
    }
    destroyFullSizeStatic();
    // Not tried again at this size: each try is a large allocation.
    fullSizeRefusedAt = window;
    return false;
}

void Graphics::destroyFullSizeStatic()
{
    destroyStaticSceneCache(fullSizeCache);
    deleteRenderTarget(fullSizeFramebuffer, fullSizeTexture);
    windowFlakes.destroy();
    destroyStarField(windowStarField);
    windowSnow.destroy();
    fullSizeExtent = glm::uvec2(0u);
}

void Graphics::destroyRenderTargets()
{
    destroyScaledTargets();
    destroyFullSizeStatic();
}

void Graphics::destroyScaledTargets()
{
    deleteRenderTarget(sceneFramebuffer, sceneTexture);
    destroyStaticSceneCache(staticCache);
    destroyStandInPicture(standIn);
    deleteRenderTarget(bloomFramebuffer, bloomTexture);
    for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
        deleteRenderTarget(brightFramebuffers[i], brightTextures[i]);
        deleteRenderTarget(blurFramebuffers[i], blurTextures[i]);
    }
}
