#pragma once
// The falling snow of one picture, drawn each frame before the pictures
// that show it: each flake as a point over the pixels it can reach
// (snowFlakeSprites, snow_sprites.frag), its light added into the
// picture's alpha, over the steady stars in rgb.  The scene shader's sky
// reads it (the scene target's and the stand-in picture's own), and behind
// a lower render scale the output pass reads the window's own, adding it
// where the sky shows.  Each flake is worked out only over its own few pixels, and the
// sum is the one the sky would find looking into every layer at every
// pixel, to the bit.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "RenderResources.h"
#include "SnowFlakeSprites.h"
#include "StarField.h"

// The snow sprites' programs (snow_sprites.vert and .frag).
struct SnowPrograms {
    uint32_t flakes = 0;        // adds each flake's light
    uint32_t restoresStars = 0; // puts the stars back, with no snow
    uint32_t emptiesSnow = 0;   // takes the snow away, the stars kept
};

class SnowPicture {
public:
    SnowPicture() = default;
    SnowPicture(const SnowPicture&) = delete;
    SnowPicture& operator=(const SnowPicture&) = delete;

    // Draws the snow of frame `frameCount` (the layers shifted by `shifts`,
    // snowLayerShifts of that frame) into a picture of `size` (RGBA32F,
    // sums in single precision in the scene shader's order; see eightBits), made on the
    // first draw and again on a change of size: the steady part of `stars`
    // (a field over the same window; none if it has no texture) in rgb, as
    // the scene shader's sky reads it, and the snow's brightness in alpha,
    // so that one lookup gives both.  Instead of being cleared each frame,
    // the picture has the snow taken away under the last frame's flakes, and
    // the stars put back all over when the picture or the field is new.
    // False when it cannot be made: then there is no picture.  The caller
    // has a vertex array bound; the bound program, framebuffer, viewport and
    // storage binding 4 change.
    bool drawOverStars(const SnowPrograms& programs, const StarField& stars, uint32_t frameCount,
                       const glm::vec2* shifts, glm::uvec2 size);
    // The picture, 0 when there is none.
    uint32_t texture() const { return pictureTexture; }
    // Whether the last draw was of frame `frameCount`.
    bool drewFrame(uint32_t frameCount) const { return pictureTexture != 0 && drawnFrame == frameCount; }
    // Marks in `blocks` (one per block of `side` pixels, the picture's
    // blocks row by row from the bottom, made the right size) every block
    // whose pixels the last draw changed: under the last frame's flakes and
    // this frame's, or all over where the stars went back.
    void markChanges(uint32_t side, std::vector<uint8_t>& blocks) const;
    // Deletes what exists (GL calls only then).
    void destroy();

    // The largest sprite side in pixels; 0 takes the driver's largest
    // point.  Tests make it small, so that flakes take several sprites.
    uint32_t largestSprite = 0;
    // Eight bits a channel instead of floats, the stars in sRGB (so that
    // the dark sky's faint grain keeps its steps), for a picture that only
    // the output pass reads: it clamps the sky's colour to 1 before the
    // tone curve, so stars brighter than that show the same, and the rest
    // stays within a step of the 8-bit window.  This driver reads such a
    // picture faster than floats.  Takes effect when the picture is next
    // made.
    bool eightBits = false;

private:
    std::vector<SnowFlakeSprite> sprites;
    // The last frame's sprites, where the snow goes away; or squares all
    // over, where the stars go back.
    std::vector<SnowFlakeSprite> lastSprites;
    // What the last draw drew over: those, then its own sprites.
    std::vector<SnowFlakeSprite> changedSprites;
    uint32_t drawnFrame = 0;
    // The field's texture and draws the stars came from.
    uint32_t starsTexture = 0, starsDraws = 0;
    GrowingStorage spriteBuffer;
    uint32_t framebuffer = 0, pictureTexture = 0;
    glm::uvec2 pictureSize{0u, 0u};
    // The largest point the driver draws, asked for once.
    uint32_t maxPointSide = 0;
};
