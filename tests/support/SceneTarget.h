#pragma once
// Reads back what the last scene pass drew, for tests that compare pictures.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "GlFunctions.h"
#include "GoldenPicture.h"
#include "Graphics.h"

// The scene pass of the current frame, repeated while the kept static scene
// is still being filled (a resize or a change to the static scene spreads
// that over a few frames, after new targets from the frame after, the
// stand-in picture showing meanwhile): after it the scene target holds the
// frame's exact picture.
inline void renderSceneFilled(Graphics& graphics)
{
    graphics.renderScene();
    for (uint32_t frame = 1; graphics.keptTiles.filling() && frame <= graphics.staticFillFrames + 1; ++frame)
        graphics.renderScene();
}

// The scene colour target of the last scene pass, top row first.
inline golden::Rgb8 readScene(const Graphics& graphics)
{
    golden::Rgb8 picture;
    const glm::uvec2 size = graphics.levelSize(0);
    picture.width = size.x;
    picture.height = size.y;
    std::vector<uint8_t> bottomFirst(size_t(size.x) * size.y * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, graphics.sceneFramebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(size.x), GLsizei(size.y), GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    picture.rgb.resize(bottomFirst.size());
    const size_t stride = size_t(size.x) * 3;
    for (uint32_t y = 0; y < size.y; ++y)
        std::copy_n(&bottomFirst[(size.y - 1 - y) * stride], stride, &picture.rgb[y * stride]);
    return picture;
}
