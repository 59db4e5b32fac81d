#pragma once
// Which screen tiles something moving can show in.  A pixel shows only the
// static scene, lit as always, while its camera ray crosses no moving
// entry's box and neither does the shadow ray from the static point that
// ray meets: moving shapes lie inside their boxes, and so does every bit of
// shadow they cast.  Each moving box marks the tiles under its outline on
// the screen and under the outline of the shadow it can cast on the static
// scene: the box pushed away from the light down to the lowest static box,
// in pieces, each only where it meets a box around a static surface
// (Scene::surfaceBoxes; a shadow in mid-air shows nowhere).
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Camera.h"
#include "EntryBox.h"

class Scene;

constexpr uint32_t SCREEN_TILE_SIZE = 16;

// What may show in a tile: a moving shape itself (a camera ray may cross a
// moving box), a moving shape's shadow on the static scene, or both; and
// MOVING_FLAKE with MOVING_SHAPE where the shape may be a snowflake.
constexpr uint8_t MOVING_SHAPE = 1;
constexpr uint8_t MOVING_SHADOW = 2;
constexpr uint8_t MOVING_FLAKE = 4;

// The tiles of a picture: columns x rows, the last ones cut short.
glm::uvec2 tileCount(glm::uvec2 pictureSize);
// The lower left pixel of the tile at `place` (column, row) of such a
// picture, as the tile passes draw it: the last column and row are moved in
// to end at the picture's edges, over the ones before them.  The picture
// is at least a tile in each direction.
glm::uvec2 tileOrigin(glm::uvec2 pictureSize, glm::uvec2 place);

// One byte per tile, row by row from the bottom (GL's order): MOVING_SHAPE
// where a moving entry may show, MOVING_SHADOW where its shadow may.  `pictureSize` is what the camera's
// rays are spread over (the render size).
std::vector<uint8_t> movingTiles(const Scene& scene, glm::uvec2 pictureSize, glm::vec3 lightPos);

// The pixels of a picture a snowflake entry can show in, both ends
// included: a sprite over its box's outline.
struct FlakeOutline {
    uint32_t entry;
    glm::uvec2 first, last;
};

// The same in two steps, for a frame that marks tiles at more than one
// size: the world boxes whose outlines mark tiles (the moving boxes, and the
// pieces of their shadows on static boxes), once; then each size's tiles.
class MovingOutlines {
public:
    MovingOutlines(const Scene& scene, glm::vec3 lightPos);
    // With `flakes` false the snowflakes themselves mark nothing (they are
    // drawn apart); their shadows still do.
    std::vector<uint8_t> tiles(glm::uvec2 pictureSize, bool flakes = true) const;
    // Every snowflake's pixels in a picture of `pictureSize` (none for a
    // flake wholly outside it), in entry order.
    std::vector<FlakeOutline> flakes(glm::uvec2 pictureSize) const;

private:
    Camera camera;
    std::vector<std::pair<EntryBox, uint8_t>> outlines;
    std::vector<std::pair<EntryBox, uint32_t>> flakeBoxes; // and their entries
    bool everywhere = false;
};
