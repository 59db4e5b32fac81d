/*
 * Decides when the kept images of static hits are still right, and makes, clears, binds and
 * deletes those images. The digest functions boil the camera and scene entries down to 64 bits,
 * and the static digest joined with a picture size makes the key that the bind step compares with
 * the one stored in the cache. A differing key, or a cache not yet filled, clears all three images
 * before they are bound. Creation must come before binding, and destruction resets the filled
 * mark.
 */
#include "StaticSceneCache.h"

#include <utility>

#include "Camera.h"
#include "GlFunctions.h"
#include "GpuRecords.h"
#include "MeshType.h"
#include "RenderResources.h"

namespace {

// FNV-1a, 64-bit.
uint64_t hashBytes(const void* data, size_t size, uint64_t hash = 14695981039346656037ull)
{
    // Passing an earlier result as `hash` carries on from it, so a chain of calls gives the same
    // value as one call over all the bytes joined in order. Floats count by their bits: 0.0 and
    // -0.0 hash differently.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Leaves framebuffer 0 bound, so a caller must bind its own target afterwards. The scissor test
// and colour mask apply to this clear.
void clearTarget(uint32_t framebuffer)
{
    // Zero is "unknown" in every image.
    const GLfloat unknown[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearBufferfv(GL_COLOR, 0, unknown);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

uint64_t staticSceneDigest(const Camera& camera, const SceneEntry* entries, uint32_t entryCount)
{
    uint64_t digest = hashBytes(&camera.pos, sizeof camera.pos);
    digest = hashBytes(&camera.target, sizeof camera.target, digest);
    digest = hashBytes(&camera.invFov, sizeof camera.invFov, digest);
    digest = hashBytes(&camera.view, sizeof camera.view, digest);
    // A sum of the entries' own digests does not depend on their order.
    uint64_t staticEntries = 0;
    // The sum wraps modulo 2^64, and unlike XOR it does not let two identical entries cancel out.
    for (uint32_t i = 0; i < entryCount; ++i) {
        const SceneEntry& entry = entries[i];
        if (isStaticEntry(entry))
            staticEntries += hashBytes(&entry, sizeof entry);
    }
    return hashBytes(&staticEntries, sizeof staticEntries, digest);
}

uint64_t movingSceneDigest(const SceneEntry* entries, uint32_t entryCount, uint32_t frameCount)
{
    uint64_t digest = hashBytes(&entryCount, sizeof entryCount);
    bool flames = false;
    for (uint32_t i = 0; i < entryCount; ++i) {
        const SceneEntry& entry = entries[i];
        if (isStaticEntry(entry))
            continue;
        // The index is hashed too: a moving entry that goes from place 1 to place 0 changes the
        // digest though its record is the same.
        digest = hashBytes(&i, sizeof i, digest);
        digest = hashBytes(&entry, sizeof entry, digest);
        flames = flames || meshTypeOf(entry) == MeshType::FIREBALL;
    }
    // Without a fireball the digest stays equal from frame to frame while the entries do.
    return flames ? hashBytes(&frameCount, sizeof frameCount, digest) : digest;
}

uint64_t staticSceneKey(uint64_t sceneDigest, glm::uvec2 size) { return hashBytes(&size, sizeof size, sceneDigest); }

bool createStaticSceneCache(glm::uvec2 size, StaticSceneCache& cache)
{
    // The chain stops at the first failure, and whatever was made before it is deleted below.
    if (!createRenderTarget(size.x, size.y, GL_RGBA32F, cache.hitFramebuffer, cache.hitTexture) ||
        !createRenderTarget(size.x, size.y, GL_RG32F, cache.surfaceFramebuffer, cache.surfaceTexture) ||
        !createRenderTarget(size.x, size.y, GL_RGBA32F, cache.colourFramebuffer, cache.colourTexture)) {
        destroyStaticSceneCache(cache);
        return false;
    }
    cache.filled = false;
    return true;
}

void destroyStaticSceneCache(StaticSceneCache& cache)
{
    deleteRenderTarget(cache.hitFramebuffer, cache.hitTexture);
    deleteRenderTarget(cache.surfaceFramebuffer, cache.surfaceTexture);
    deleteRenderTarget(cache.colourFramebuffer, cache.colourTexture);
    cache.filled = false;
}

bool bindStaticSceneCache(StaticSceneCache& cache, uint64_t key)
{
    const ImageEntryPoints& gl = imageEntryPoints();
    const bool refill = !cache.filled || cache.key != key;
    if (refill) {
        clearTarget(cache.hitFramebuffer);
        clearTarget(cache.surfaceFramebuffer);
        clearTarget(cache.colourFramebuffer);
        cache.key = key;
        // Set before the pass has stored anything: it means cleared for this key, not that every
        // pixel is known.
        cache.filled = true;
    }
    // The last frame's stores must land before this frame's loads, and
    // before the kept colours are read as a texture.
    gl.memoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
    gl.bindImageTexture(0, cache.hitTexture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
    gl.bindImageTexture(1, cache.surfaceTexture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RG32F);
    gl.bindImageTexture(2, cache.colourTexture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
    // The same, to read through samplers.
    const std::pair<GLuint, uint32_t> reads[3] = {
        {STATIC_COLOUR_READ_UNIT, cache.colourTexture},
        {STATIC_HIT_READ_UNIT, cache.hitTexture},
        {STATIC_SURFACE_READ_UNIT, cache.surfaceTexture},
    };
    for (const auto& [unit, texture] : reads) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glActiveTexture(GL_TEXTURE0);
    return refill;
}
