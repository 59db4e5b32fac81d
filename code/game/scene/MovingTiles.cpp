#include "MovingTiles.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "MeshType.h"
#include "Scene.h"

namespace {

// Pixels added around every outline: the shadow ray starts a little off
// the surface (up to about a pixel and a half away on the screen), and
// rounding.
constexpr float OUTLINE_MARGIN = 4.0f;
// The shadow's outline is followed in this many pieces from the box down
// to the floor, each boxed on its own, so a long slanted shadow marks a band
// of tiles rather than the rectangle around it.
constexpr int SHADOW_PIECES = 8;
// How far off a static surface its shadow ray may start (the shader lifts
// it by up to twice 0.03 along the normal and the light), with room to spare.
constexpr float SHADOW_RAY_START = 0.1f;

// A box's outline in a picture's pixels (gl_FragCoord), where the scene
// shader's camera rays through them cross it: the whole screen if it
// reaches behind the camera.
PlaneOutline pixelOutline(const Camera& camera, glm::uvec2 pictureSize, const EntryBox& box)
{
    PlaneOutline outline = imageOutline(camera, box);
    if (!outline.whole) {
        const glm::vec2 size(pictureSize);
        const float focal = size.y * camera.invFov;
        outline.lo = 0.5f * size + focal * outline.lo;
        outline.hi = 0.5f * size + focal * outline.hi;
    }
    return outline;
}

} // namespace

glm::uvec2 tileCount(glm::uvec2 pictureSize)
{
    return (pictureSize + glm::uvec2(SCREEN_TILE_SIZE - 1)) / SCREEN_TILE_SIZE;
}

glm::uvec2 tileOrigin(glm::uvec2 pictureSize, glm::uvec2 place)
{
    return glm::min(place * SCREEN_TILE_SIZE, pictureSize - glm::uvec2(SCREEN_TILE_SIZE));
}

MovingOutlines::MovingOutlines(const Scene& scene, glm::vec3 lightPos) : camera(scene.camera)
{
    const std::vector<EntryBox> boxes = scene.entryBoxes();
    // Every flake, whatever marks the tiles below.
    for (uint32_t i = 0; i < scene.entryCount(); ++i)
        if (meshTypeOf(scene.entries()[i]) == MeshType::SNOWFLAKE)
            flakeBoxes.push_back({boxes[i], i});

    // No static point lies below the lowest static box.
    float floorY = INFINITY;
    for (uint32_t i = 0; i < scene.entryCount(); ++i)
        if (isStaticEntry(scene.entries()[i]))
            floorY = std::min(floorY, boxes[i].min.y);
    // Without a static entry nothing is kept: every tile may as well be marked.
    if (!std::isfinite(floorY)) {
        everywhere = true;
        return;
    }

    // A moving shadow shows only on static surfaces, and every one lies in
    // its entry's surface boxes; the shadow ray starts a little off the
    // surface.
    std::vector<EntryBox> receivers;
    for (uint32_t i = 0; i < scene.entryCount(); ++i)
        if (isStaticEntry(scene.entries()[i]))
            for (const EntryBox& box : scene.surfaceBoxes(i, boxes[i]))
                receivers.push_back({box.min - SHADOW_RAY_START, box.max + SHADOW_RAY_START});

    for (uint32_t i = 0; i < scene.entryCount(); ++i) {
        if (isStaticEntry(scene.entries()[i]))
            continue;
        // Camera rays through the box.
        const bool flake = meshTypeOf(scene.entries()[i]) == MeshType::SNOWFLAKE;
        outlines.push_back({boxes[i], flake ? uint8_t(MOVING_SHAPE | MOVING_FLAKE) : MOVING_SHAPE});
        glm::vec3 near[8];
        boxCorners(boxes[i], near);
        // Where each corner's shadow ray, walked back from the light, reaches
        // the floor.  A box up at the light's height or above casts shadows
        // everywhere.
        glm::vec3 far[8];
        for (int c = 0; c < 8; ++c) {
            const float drop = lightPos.y - near[c].y;
            if (!(drop > 1e-3f)) {
                everywhere = true;
                return;
            }
            const float reach = std::max(0.0f, (near[c].y - floorY) / drop);
            far[c] = near[c] + (near[c] - lightPos) * reach;
        }
        // Each piece of the shadow, boxed, where it meets a static box.
        for (int piece = 0; piece < SHADOW_PIECES; ++piece) {
            EntryBox shadow{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
            for (float u : {float(piece) / SHADOW_PIECES, float(piece + 1) / SHADOW_PIECES})
                for (int c = 0; c < 8; ++c) {
                    const glm::vec3 p = near[c] + (far[c] - near[c]) * u;
                    shadow.min = glm::min(shadow.min, p);
                    shadow.max = glm::max(shadow.max, p);
                }
            for (const EntryBox& receiver : receivers) {
                const EntryBox meet{glm::max(shadow.min, receiver.min), glm::min(shadow.max, receiver.max)};
                if (meet.min.x <= meet.max.x && meet.min.y <= meet.max.y && meet.min.z <= meet.max.z)
                    outlines.push_back({meet, MOVING_SHADOW});
            }
        }
    }
}

std::vector<uint8_t> MovingOutlines::tiles(glm::uvec2 pictureSize, bool flakes) const
{
    const glm::uvec2 tiles = tileCount(pictureSize);
    const uint8_t anything = MOVING_SHAPE | MOVING_SHADOW | MOVING_FLAKE;
    std::vector<uint8_t> marks(size_t(tiles.x) * tiles.y, everywhere ? anything : 0);
    if (everywhere)
        return marks;
    for (const auto& [box, what] : outlines) {
        if (!flakes && (what & MOVING_FLAKE))
            continue;
        const PlaneOutline outline = pixelOutline(camera, pictureSize, box);
        if (outline.whole) {
            std::fill(marks.begin(), marks.end(), anything);
            return marks;
        }
        // Tile t covers pixels [16 t, 16 t + 16); pixel x's centre is x + 0.5.
        const glm::vec2 lo = glm::floor((outline.lo - OUTLINE_MARGIN) / float(SCREEN_TILE_SIZE));
        const glm::vec2 hi = glm::floor((outline.hi + OUTLINE_MARGIN) / float(SCREEN_TILE_SIZE));
        const glm::vec2 last = glm::vec2(tiles) - 1.0f;
        if (hi.x < 0.0f || hi.y < 0.0f || lo.x > last.x || lo.y > last.y)
            continue;
        const glm::uvec2 from(glm::max(lo, glm::vec2(0.0f))), to(glm::min(hi, last));
        for (uint32_t y = from.y; y <= to.y; ++y)
            for (uint32_t x = from.x; x <= to.x; ++x)
                marks[y * tiles.x + x] |= what;
    }
    return marks;
}

std::vector<FlakeOutline> MovingOutlines::flakes(glm::uvec2 pictureSize) const
{
    std::vector<FlakeOutline> found;
    const glm::vec2 last = glm::vec2(pictureSize) - 1.0f;
    for (const auto& [box, entry] : flakeBoxes) {
        const PlaneOutline outline = pixelOutline(camera, pictureSize, box);
        glm::vec2 lo(0.0f), hi(last);
        if (!outline.whole) {
            // Pixel x's centre is x + 0.5; one more either side for rounding.
            lo = glm::floor(outline.lo - 0.5f) - 1.0f;
            hi = glm::ceil(outline.hi - 0.5f) + 1.0f;
        }
        if (hi.x < 0.0f || hi.y < 0.0f || lo.x > last.x || lo.y > last.y)
            continue;
        found.push_back({entry, glm::uvec2(glm::max(lo, glm::vec2(0.0f))), glm::uvec2(glm::min(hi, last))});
    }
    return found;
}

std::vector<uint8_t> movingTiles(const Scene& scene, glm::uvec2 pictureSize, glm::vec3 lightPos)
{
    return MovingOutlines(scene, lightPos).tiles(pictureSize);
}
