#pragma once
// The scene pass's store of where each pixel's camera ray meets the static
// scene (the ground, the trees, the platforms and the frame): an RGBA32F
// and an RG32F image at the render size that the scene shader reads and writes
// (static_cache.glsl): the hit's normal and distance, its material and
// shadow; and a third, RGBA32F, with the lit colour of such a hit.  They are cleared to "unknown" whenever what they hold may no
// longer be right: new images, another camera, or a change to any static
// entry.
#include <cstdint>

#include <glm/vec2.hpp>

struct Camera;
struct SceneEntry;

struct StaticSceneCache {
    uint32_t hitFramebuffer = 0, hitTexture = 0;
    uint32_t surfaceFramebuffer = 0, surfaceTexture = 0;
    uint32_t colourFramebuffer = 0, colourTexture = 0;
    // What the images were filled for; `filled` is false for new images.
    uint64_t key = 0;
    bool filled = false;
};

// A digest of what a kept static hit depends on besides the images' size:
// the camera and the static entries, taken in any order (removing a moving
// entry reorders the list but changes no static hit).  The same for every
// kept image of a frame, so worked out once per frame.
uint64_t staticSceneDigest(const Camera& camera, const SceneEntry* entries, uint32_t entryCount);
// A digest of what the moving shapes' shadows depend on: the moving entries
// in the order the scene holds them (which decides the rays' gathers), and
// the frame, `frameCount`, while a fireball's flames move with it.
uint64_t movingSceneDigest(const SceneEntry* entries, uint32_t entryCount, uint32_t frameCount);
// The key of kept images at `size`: that digest and the size.
uint64_t staticSceneKey(uint64_t sceneDigest, glm::uvec2 size);

// The images at `size`; false (and nothing made) on failure.
bool createStaticSceneCache(glm::uvec2 size, StaticSceneCache& cache);
void destroyStaticSceneCache(StaticSceneCache& cache);

// The texture units the scene shader reads the images from.
constexpr uint32_t STATIC_COLOUR_READ_UNIT = 7;
constexpr uint32_t STATIC_HIT_READ_UNIT = 8;
constexpr uint32_t STATIC_SURFACE_READ_UNIT = 9;

// Clears the images if they were filled for another key, then binds them to
// image units 0 (hit), 1 (surface) and 2 (colour) for the scene pass to
// write, and to the texture units above for it to read (leaving unit 0
// active).  True when it
// cleared them: this pass fills them again.
bool bindStaticSceneCache(StaticSceneCache& cache, uint64_t key);
