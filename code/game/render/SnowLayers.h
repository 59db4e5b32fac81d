#pragma once
// The falling-snow background's layers drift over time alike for every
// pixel: their shifts are worked out once per frame here, and the snow
// sprites (SnowPicture.h, snow_sprites.vert) take them as a uniform array.
#include <cstdint>

#include <glm/vec2.hpp>

// Six sets of eleven layers (set k, layer i = 1..11 at k * 11 + i - 1).
constexpr uint32_t SNOW_LAYER_SETS = 6;
constexpr uint32_t SNOW_LAYERS_PER_SET = 11;
constexpr uint32_t SNOW_LAYER_COUNT = SNOW_LAYER_SETS * SNOW_LAYERS_PER_SET;

// Each layer's shift at `time` seconds, in units of the window's width: a
// slow sideways sway and the downward drift, slower for deeper layers.
void snowLayerShifts(float time, glm::vec2 shifts[SNOW_LAYER_COUNT]);

// The shifts of one frame, shared by every snow picture drawn in it: worked
// out again only when the frame count changes.
class FrameSnowLayerShifts {
public:
    // The shifts `frameCount` playing steps in: SNOW_LAYER_COUNT of them,
    // valid until the next call with another count.
    const glm::vec2* of(uint32_t frameCount);

private:
    glm::vec2 shifts[SNOW_LAYER_COUNT];
    uint32_t frame = 0;
    bool known = false;
};
