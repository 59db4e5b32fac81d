/*
 * Keeps two window-sized float images holding results for the static part of the scene, and clears
 * them when that part or the camera changes. The caller computes a key with staticSceneKey and
 * passes it to bindStaticSceneCache, which compares it with the key the images were last cleared
 * for. The images are then bound for both reading and writing, so shaders can reuse what earlier
 * frames stored.
 */
#include "StaticSceneCache.h"

#include "GlFunctions.h"
#include "Graphics.h"
#include "RenderResources.h"

namespace {

// FNV-1a, 64-bit.
uint64_t hashBytes(const void* data, size_t size, uint64_t hash = 14695981039346656037ull)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

bool isStaticMesh(float typeValue)
{
    const auto type = static_cast<MeshType>(static_cast<uint32_t>(typeValue));
    return type == MeshType::STATIC_PLATFORMS || type == MeshType::SCENE_BOUNDS || type == MeshType::GROUND ||
           type == MeshType::TREE;
}

void clearTarget(uint32_t framebuffer)
{
    // Zero is "unknown" in every image.
    const GLfloat unknown[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearBufferfv(GL_COLOR, 0, unknown);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

uint64_t staticSceneKey(const Graphics& graphics)
{
    // Each hash seeds the next, so camera, size and entries all reach the final key. Raw bytes are
    // compared: even 0.0 turning into -0.0 gives a new key.
    uint64_t key = hashBytes(&graphics.camPos, sizeof graphics.camPos);
    key = hashBytes(&graphics.camTarget, sizeof graphics.camTarget, key);
    key = hashBytes(&graphics.camInvFov, sizeof graphics.camInvFov, key);
    key = hashBytes(&graphics.camView, sizeof graphics.camView, key);
    const glm::uvec2 size = graphics.levelSize(0);
    key = hashBytes(&size, sizeof size, key);
    // A sum of the entries' own digests does not depend on their order.
    uint64_t entries = 0;
    // Moving meshes are left out, so their motion does not empty the cache. With a sum, two
    // identical entries count twice, where XOR would cancel them out.
    for (uint32_t i = 0; i < graphics.entryCount(); ++i) {
        const SceneEntry& entry = graphics.entries()[i];
        if (isStaticMesh(entry.typeValue()))
            entries += hashBytes(&entry, sizeof entry);
    }
    return hashBytes(&entries, sizeof entries, key);
}

bool createStaticSceneCache(glm::uvec2 size, StaticSceneCache& cache)
{
    // If the first target fails the second is not tried; if only the second fails, the first is
    // released below.
    if (!createRenderTarget(size.x, size.y, GL_RGBA32F, cache.hitFramebuffer, cache.hitTexture) ||
        !createRenderTarget(size.x, size.y, GL_RG32F, cache.surfaceFramebuffer, cache.surfaceTexture)) {
        destroyStaticSceneCache(cache);
        return false;
    }
    // New textures have undefined contents, so the next bind has to clear them whatever its key.
    cache.filled = false;
    return true;
}

void destroyStaticSceneCache(StaticSceneCache& cache)
{
    deleteRenderTarget(cache.hitFramebuffer, cache.hitTexture);
    deleteRenderTarget(cache.surfaceFramebuffer, cache.surfaceTexture);
    cache.filled = false;
}

void bindStaticSceneCache(StaticSceneCache& cache, uint64_t key)
{
    const ImageEntryPoints& gl = imageEntryPoints();
    // The key is meaningless until filled is set, hence the test of both.
    if (!cache.filled || cache.key != key) {
        clearTarget(cache.hitFramebuffer);
        clearTarget(cache.surfaceFramebuffer);
        cache.key = key;
        cache.filled = true;
    }
    // The last frame's stores must land before this frame's loads.
    gl.memoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    // Units 0 and 1 must match the shaders' image bindings, and the formats those given at
    // creation.
    gl.bindImageTexture(0, cache.hitTexture, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32F);
    gl.bindImageTexture(1, cache.surfaceTexture, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RG32F);
}
