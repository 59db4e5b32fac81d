// Single precision throughout, as the shader computed these shifts per pixel.
#include "SnowLayers.h"

#include <cmath>

#include "StepLength.h"

void snowLayerShifts(float time, glm::vec2 shifts[SNOW_LAYER_COUNT])
{
    for (uint32_t k = 0; k < SNOW_LAYER_SETS; ++k) {
        const float fk = static_cast<float>(k);
        for (uint32_t i = 1; i <= SNOW_LAYERS_PER_SET; ++i) {
            const float fi = static_cast<float>(i);
            // The sine plus one runs from 0 to 2, so the speed stays between 0.3 and about
            // 0.30016.
            const float downSpeed = 0.3f + (std::sin(0.4f * time + (fk + 20.0f * fi)) + 1.0f) * 0.00008f;
            // Counting i from 1 keeps the division by fi defined; set 2, layer 3 lands in slot 2 *
            // 11 + 3 - 1 = 24.
            shifts[k * SNOW_LAYERS_PER_SET + i - 1] =
                glm::vec2(0.01f * std::sin(0.6f * (time + 6185.0f * fk) + fi) * 5.0f / fi,
                          downSpeed * (time + 1352.0f * fk) / fi);
        }
    }
}

const glm::vec2* FrameSnowLayerShifts::of(uint32_t frameCount)
{
    // Frame 0 is a real count and also the initial value of `frame`, so `known` is what forces the
    // first computation.
    if (!known || frame != frameCount) {
        snowLayerShifts(static_cast<float>(frameCount) * STEP_SECONDS_F, shifts);
        frame = frameCount;
        known = true;
    }
    return shifts;
}
