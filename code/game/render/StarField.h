#pragma once
// The star field of the scene pass's pixels (sky_stars.frag), so that the
// sky's pixels only add the twinkle each frame: at the window's size each
// pixel's own stars; in a smaller picture (a lower render scale, the
// stand-in picture) the window pixels each pixel covers, averaged.  Stars
// are placed in window pixels, so every scale shows the same sky, the
// smaller ones blurred.  The field depends only on the two sizes; it is
// drawn again when one changes.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

struct StarField {
    // Steady part (rgb; alpha: the glint's twinkle phase) at attachment 0,
    // the glint at attachment 1.
    uint32_t framebuffer = 0, steadyTexture = 0;
    uint32_t glintFramebuffer = 0, glintTexture = 0;
    glm::uvec2 pictureSize{0u, 0u}, windowSize{0u, 0u};
    // Rows drawn so far, from the bottom; the field is whole at
    // pictureSize.y.
    uint32_t rowsDrawn = 0;
    bool whole() const { return framebuffer != 0 && rowsDrawn >= pictureSize.y; }
    // Counts the draws into the field, for pictures made from it
    // (SnowPicture::drawOverStars) to know when it changed.
    uint32_t draws = 0;

    // Set for the window's own field: which 16 x 16 tiles (tileCount, as
    // KeptTiles places them) hold a glint is read back as the rows are
    // drawn, into `glintInTile` (1 where one does), whole with the field.
    // Few tiles hold one; the output pass leaves the glints out of the
    // rest.
    bool marksGlintTiles = false;
    std::vector<uint8_t> glintInTile;
};

// Marks in `tileMarks` (one per tile of tileCount(size), row by row) every
// tile that holds `pixel` of a picture of `size`: the last column and row of
// tiles are moved in to end at the picture's edges (as KeptTiles places
// them), so a pixel near an edge may lie in two or four.
void markTilesOfPixel(std::vector<uint8_t>& tileMarks, glm::uvec2 size, glm::uvec2 pixel);

// Draws the field for a picture of `pictureSize` in a window of
// `windowSize` when it is not that already, with `program` (sky_stars.frag)
// and `noiseTexture`: at most `rows` more rows of it (all by default), so
// that a large field can be spread over frames.  Changes the bound program,
// framebuffer, viewport and unit 0's texture; the caller has unit 0 active
// and a vertex array bound.  False when the targets could not be made
// (then there is no field).
bool updateStarField(StarField& field, uint32_t program, uint32_t noiseTexture, glm::uvec2 pictureSize,
                     glm::uvec2 windowSize, uint32_t rows = UINT32_MAX);
// The same for a picture of `pictureSize`, whole, averaged from
// `windowField` (the window's own field, whole) with `program` (sky_stars.frag
// made to average a window field): its stars as they were stored, rather
// than worked out again.  Changes unit 1's and 2's textures too.
bool updateStarFieldFrom(StarField& field, uint32_t program, const StarField& windowField, glm::uvec2 pictureSize);
// The field's textures on the units the scene shader reads them from.
void bindStarField(const StarField& field);
void unbindStarField();
void destroyStarField(StarField& field);
