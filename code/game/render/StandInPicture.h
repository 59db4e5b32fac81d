#pragma once
// A small picture of the whole scene, a quarter of each side of the render
// size, that stands in for the scene pass's tiles whose kept static scene is
// not filled yet (KeptTiles.h).  It keeps its own static scene, which costs
// a sixteenth of the full one to fill, so a resize or a change of scale
// shows a whole picture from its first frame without a stall.
#include <cstdint>

#include <glm/vec2.hpp>

#include "StaticSceneCache.h"

constexpr uint32_t STAND_IN_DIVISOR = 4;

struct StandInPicture {
    // Colour at attachment 0 and brightness at attachment 1, as the scene
    // target has them.
    uint32_t framebuffer = 0, colourTexture = 0;
    uint32_t brightFramebuffer = 0, brightTexture = 0;
    StaticSceneCache cache;
    glm::uvec2 size{0u, 0u};
};

// The stand-in's size for a render size: each side divided, at least 1.
glm::uvec2 standInSize(glm::uvec2 renderSize);

// Everything at standInSize(renderSize); false (and nothing made) on failure.
bool createStandInPicture(glm::uvec2 renderSize, StandInPicture& picture);
void destroyStandInPicture(StandInPicture& picture);
