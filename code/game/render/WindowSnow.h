#pragma once
// The falling snow at the window's own size, behind a lower render scale:
// each flake drawn as a point over the pixels it can reach
// (snowFlakeSprites, snow_sprites.frag) and added into a one-channel
// picture of the snow's brightness, which the output pass adds where the
// sky shows.  The scene target's sky then leaves its snow out, as it does
// its stars: drawn at the render size and scaled up, a flake of a few
// pixels would be a blur, and every scale would show other snow.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "SnowFlakeTiles.h"

class WindowSnow {
public:
    WindowSnow() = default;
    WindowSnow(const WindowSnow&) = delete;
    WindowSnow& operator=(const WindowSnow&) = delete;

    // Draws the snow of frame `frameCount` (the layers shifted by `shifts`,
    // snowLayerShifts of that frame) into a picture of `size`, with
    // `program` (snow_sprites.vert and .frag); made on the first draw and
    // again on a change of size.  False when it cannot be made: then there
    // is no picture.  Changes the bound program, framebuffer and viewport.
    bool draw(uint32_t program, uint32_t frameCount, const glm::vec2* shifts, glm::uvec2 size);
    // The picture (R32F), 0 when there is none.
    uint32_t texture() const { return pictureTexture; }
    // Deletes what exists (GL calls only then).
    void destroy();

    // The largest sprite side in pixels; 0 takes the driver's largest
    // point.  Tests make it small, so that flakes take several sprites.
    uint32_t largestSprite = 0;

private:
    std::vector<SnowFlakeSprite> sprites;
    uint32_t spriteBuffer = 0;
    size_t spriteCapacity = 0;
    uint32_t framebuffer = 0, pictureTexture = 0;
    glm::uvec2 pictureSize{0u, 0u};
    // The largest point the driver draws, asked for once.
    uint32_t maxPointSide = 0;
};
