/*
 * Draws the stars of a picture into two half-float textures, steady light and glint, and keeps
 * them until a size changes. Both update functions go through drawRows, which remakes the targets
 * on a new size, draws the next slice of rows and counts it in the field; they differ only in the
 * textures they bind as input. A field that asks for it also has each new slice read back, to mark
 * the tiles that hold a glint. Binding and unbinding for the scene shader are separate steps.
 */
#include "StarField.h"

#include <algorithm>

#include <glm/vector_relational.hpp>

#include "GlFunctions.h"
#include "MovingTiles.h"
#include "RenderResources.h"

namespace {

// As sky_stars.frag and backgrounds.glsl declare them.
constexpr GLint STARS_WINDOW_SIZE = 0;
constexpr GLint STARS_PICTURE_SIZE = 1;
constexpr GLuint STEADY_UNIT = 5;
constexpr GLuint GLINT_UNIT = 6;
// The window's own field, for the program that averages it.
constexpr GLuint WINDOW_STEADY_UNIT = 1;
constexpr GLuint WINDOW_GLINT_UNIT = 2;

// Each texture gets a framebuffer of its own, then the glint texture is attached to the steady
// one's as well, so that one draw fills both. On failure the whole field is destroyed, including
// whatever was already made.
bool makeTargets(glm::uvec2 size, StarField& field)
{
    bool made = createRenderTarget(size.x, size.y, GL_RGBA16F, field.framebuffer, field.steadyTexture) &&
                createRenderTarget(size.x, size.y, GL_RGBA16F, field.glintFramebuffer, field.glintTexture);
    if (made) {
        // One texel per pixel of the picture: the scene shader hits texel
        // centres (the stand-in picture takes the nearest).
        for (uint32_t texture : {field.steadyTexture, field.glintTexture}) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, field.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, field.glintTexture, 0);
        made = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!made)
        destroyStarField(field);
    return made;
}

// Reads back the glints of rows [first, first + count) of `field` and marks
// the tiles they fall in.
void markGlintTiles(StarField& field, uint32_t first, uint32_t count)
{
    const glm::uvec2 size = field.pictureSize;
    const glm::uvec2 tiles = tileCount(size);
    // The marks were emptied when the field was remade, so the first slice gets all zeros here;
    // for later slices the size is unchanged and earlier marks stay.
    field.glintInTile.resize(size_t(tiles.x) * tiles.y);
    // Half floats, as kept: any bit but the sign's is light.
    std::vector<uint16_t> rgba(size_t(size.x) * count * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, field.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    // A pixel is four half floats, 8 bytes, so rows are packed without padding under GL's default
    // alignment and can be indexed directly.
    glReadPixels(0, static_cast<GLint>(first), static_cast<GLsizei>(size.x), static_cast<GLsizei>(count), GL_RGBA,
                 GL_HALF_FLOAT, rgba.data());
    // The read buffer is part of the framebuffer's state, so it is put back to attachment 0 before
    // unbinding.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (uint32_t y = first; y < first + count; ++y) {
        const uint16_t* row = rgba.data() + size_t(y - first) * size.x * 4;
        for (uint32_t x = 0; x < size.x; ++x)
            if (((row[x * 4] | row[x * 4 + 1] | row[x * 4 + 2]) & 0x7FFFu) != 0)
                markTilesOfPixel(field.glintInTile, size, {x, y});
    }
}

// Draws `rows` more rows of `field`, for a picture of `pictureSize` in a
// window of `windowSize`, with `program`, its inputs bound by `bindInputs`.
template <typename BindInputs>
bool drawRows(StarField& field, uint32_t program, glm::uvec2 pictureSize, glm::uvec2 windowSize, uint32_t rows,
              BindInputs bindInputs)
{
    // Only the two sizes are compared: a different program or input texture does not cause a
    // redraw.
    const bool same = field.framebuffer != 0 && field.pictureSize == pictureSize && field.windowSize == windowSize;
    if (same && field.whole())
        return true;
    if (!same) {
        // Destroying the old field also sets rowsDrawn to 0, so the new one starts from its bottom
        // row. `draws` is not reset, so users comparing it notice the remade field even if GL
        // hands out the same texture name again.
        destroyStarField(field);
        if (!makeTargets(pictureSize, field))
            return false;
        field.pictureSize = pictureSize;
        field.windowSize = windowSize;
    }
    const uint32_t first = field.rowsDrawn;
    // At least one row is drawn, so a caller passing 0 still makes progress. With 1080 rows and
    // 400 a call, the slices are 400, 400 and 280; UINT32_MAX takes all that is left.
    const uint32_t count = std::min(pictureSize.y - first, std::max(rows, 1u));
    glViewport(0, 0, static_cast<GLsizei>(pictureSize.x), static_cast<GLsizei>(pictureSize.y));
    glEnable(GL_SCISSOR_TEST);
    // The viewport stays the whole picture and only the scissor picks the slice, so a pixel gets
    // the same coordinates however the rows are split.
    glScissor(0, static_cast<GLint>(first), static_cast<GLsizei>(pictureSize.x), static_cast<GLsizei>(count));
    glUseProgram(program);
    bindInputs();
    glBindFramebuffer(GL_FRAMEBUFFER, field.framebuffer);
    const GLenum bothParts[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, bothParts);
    glUniform2f(STARS_WINDOW_SIZE, float(windowSize.x), float(windowSize.y));
    glUniform2f(STARS_PICTURE_SIZE, float(pictureSize.x), float(pictureSize.y));
    drawFullScreen();
    glDisable(GL_SCISSOR_TEST);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    checkGLErrors();
    // Advanced only after the slice is drawn; whole() turns true when this reaches the picture's
    // height.
    field.rowsDrawn = first + count;
    ++field.draws;
    if (field.marksGlintTiles)
        markGlintTiles(field, first, count);
    return true;
}

} // namespace

void markTilesOfPixel(std::vector<uint8_t>& tileMarks, glm::uvec2 size, glm::uvec2 pixel)
{
    // The tile in the pixel's grid place, and the moved-in last ones.
    const glm::uvec2 tiles = tileCount(size);
    // With tiles of 16 in a picture 40 wide, the last column is moved in to start at 24. Pixel x =
    // 30 is then in column 1 (16 to 31) and in column 2 (24 to 39), while x = 5 fails the test for
    // column 2. When both candidates are the same tile it is just marked twice.
    for (uint32_t row : {pixel.y / SCREEN_TILE_SIZE, tiles.y - 1}) {
        for (uint32_t column : {pixel.x / SCREEN_TILE_SIZE, tiles.x - 1}) {
            const glm::uvec2 origin = tileOrigin(size, {column, row});
            if (glm::all(glm::greaterThanEqual(pixel, origin)) &&
                glm::all(glm::lessThan(pixel, origin + SCREEN_TILE_SIZE)))
                tileMarks[size_t(row) * tiles.x + column] = 1;
        }
    }
}

bool updateStarField(StarField& field, uint32_t program, uint32_t noiseTexture, glm::uvec2 pictureSize,
                     glm::uvec2 windowSize, uint32_t rows)
{
    return drawRows(field, program, pictureSize, windowSize, rows,
                    [&] { glBindTexture(GL_TEXTURE_2D, noiseTexture); });
}

bool updateStarFieldFrom(StarField& field, uint32_t program, const StarField& windowField, glm::uvec2 pictureSize)
{
    // The window field's picture size serves as the window size, and UINT32_MAX makes the field
    // whole in one call. The inputs are bound only if something is drawn, and unit 0 is active
    // again afterwards.
    return drawRows(field, program, pictureSize, windowField.pictureSize, UINT32_MAX, [&] {
        glActiveTexture(GL_TEXTURE0 + WINDOW_STEADY_UNIT);
        glBindTexture(GL_TEXTURE_2D, windowField.steadyTexture);
        glActiveTexture(GL_TEXTURE0 + WINDOW_GLINT_UNIT);
        glBindTexture(GL_TEXTURE_2D, windowField.glintTexture);
        glActiveTexture(GL_TEXTURE0);
    });
}

void bindStarField(const StarField& field)
{
    glActiveTexture(GL_TEXTURE0 + STEADY_UNIT);
    glBindTexture(GL_TEXTURE_2D, field.steadyTexture);
    glActiveTexture(GL_TEXTURE0 + GLINT_UNIT);
    glBindTexture(GL_TEXTURE_2D, field.glintTexture);
    glActiveTexture(GL_TEXTURE0);
}

// A default field has texture names of 0, so binding it clears both units.
void unbindStarField() { bindStarField(StarField{}); }

void destroyStarField(StarField& field)
{
    deleteRenderTarget(field.framebuffer, field.steadyTexture);
    deleteRenderTarget(field.glintFramebuffer, field.glintTexture);
    field.pictureSize = glm::uvec2(0u);
    field.windowSize = glm::uvec2(0u);
    field.rowsDrawn = 0;
    field.glintInTile.clear();
}
