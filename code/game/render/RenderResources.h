#pragma once
// The renderer's GL objects that are made the same way many times: storage
// buffers, colour targets and the noise texture.  Handles are GL names; 0
// means none.
#include <cstddef>
#include <cstdint>
#include <vector>

// Side of the noise texture in texels.
constexpr uint32_t NOISE_TEXTURE_SIZE = 256;

// Draws the whole viewport with fullscreen_quad.vert (not in tile mode):
// one triangle, whose blocks are shaded once each.  A vertex array must be
// bound.
void drawFullScreen();

// A zero-filled shader storage buffer of `bytes`, dynamic-draw; 0 on error.
uint32_t createStorageBuffer(uint32_t bytes);
// The side of the largest point the driver draws, in pixels (at least 1).
uint32_t largestPointSide();
// Binds `buffer` to storage binding `binding` and replaces its first `bytes`
// with `data`.
void uploadStorage(uint32_t buffer, uint32_t binding, const void* data, size_t bytes);
// Deletes a buffer (if any) and zeroes the handle.
void deleteStorageBuffer(uint32_t& buffer);

// A storage buffer for contents whose size changes from frame to frame:
// made larger when they outgrow it, with `spare` of their size again as
// room for the next frames.
struct GrowingStorage {
    uint32_t buffer = 0;
    size_t capacityBytes = 0;
    // As uploadStorage, after making the buffer larger if `bytes` need it.
    void upload(uint32_t binding, const void* data, size_t bytes, double spare = 0.0);
    void destroy();
};

// A framebuffer with one colour texture of the given size and internal
// format as attachment 0; success when the framebuffer is complete.  When
// the driver cannot make it (out of memory, or a size it refuses) nothing
// is kept, both handles are 0 and no GL error is left behind.  The active
// texture unit's binding is left as it was; no framebuffer is bound after.
bool createRenderTarget(uint32_t width, uint32_t height, uint32_t internalFormat, uint32_t& framebufferOut,
                        uint32_t& textureOut);

// Deletes what createRenderTarget made (either may be 0) and zeroes both.
void deleteRenderTarget(uint32_t& framebuffer, uint32_t& texture);

// The largest width or height the driver takes for a texture, a
// renderbuffer and a viewport alike.
uint32_t queryMaxTargetExtent();

// The noise texels, two bytes each (red = low byte, green = high byte), row 0
// first: MT19937 seeded with 5489, so the same on every run.
std::vector<uint8_t> noiseTexels();

// The 256 x 256 RG8 noise texture; success when it exists.
bool createNoiseTexture(uint32_t& textureOut);
