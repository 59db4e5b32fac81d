#pragma once
// The renderer's GL objects that are made the same way many times: storage
// buffers, colour targets and the noise texture.  Handles are GL names; 0
// means none.
#include <cstdint>
#include <vector>

// Side of the noise texture in texels.
constexpr uint32_t NOISE_TEXTURE_SIZE = 256;

// A zero-filled shader storage buffer of `bytes`, dynamic-draw; 0 on error.
uint32_t createStorageBuffer(uint32_t bytes);

// A framebuffer with one colour texture of the given size and internal
// format as attachment 0; success when the framebuffer is complete.  When
// the driver cannot make it (out of memory, or a size it refuses) nothing
// is kept, both handles are 0 and no GL error is left behind.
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
