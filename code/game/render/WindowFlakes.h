#pragma once
// The frame's snowflakes drawn apart at the window's own size: behind a
// lower render scale because a flake's bars and holes are a pixel or two
// wide, too fine for a smaller picture scaled up; at full scale because a
// flake marched over its own outline costs less than the scene pass's
// programs over every pixel of the tiles it touches.  Each flake is one
// point over the pixels its box can cover (MovingOutlines::flakes), and
// window_flakes.frag marches it there in front of the window-size kept
// static scene and lights it as the scene pass does; a depth buffer keeps
// the nearest flake.  The picture is emptied only where the last frame's
// flakes were: clearing the whole of it, colour
// and depth, cost this renderer as much as drawing the flakes' outlines.
// Their light joins the scene's bright part at the
// render size.  The output pass takes a flake's colour where one shows, and
// elsewhere leaves the scene pixels' flakes out of its blend.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "MovingTiles.h"
#include "RenderResources.h"

// Each flake pixel marches, which behind a lower scale can cost more than the
// whole rest of the frame: the flakes are drawn at the window's size while
// their outlines cover at most one window pixel in WINDOW_FLAKES_PIXEL_SHARE,
// and once over it, again only below one in WINDOW_FLAKES_RESUME_SHARE, so
// that flakes drifting about the limit do not turn sharp and soft from frame
// to frame.  Past it they are scaled up with the rest.  Ordinary play, forty
// flakes, covers about one in fifteen at 1024 x 768.
constexpr uint32_t WINDOW_FLAKES_PIXEL_SHARE = 8;
constexpr uint32_t WINDOW_FLAKES_RESUME_SHARE = 10;
bool flakesWithinBudget(const std::vector<FlakeOutline>& flakes, glm::uvec2 window, bool drawnLastFrame);

// The render pixels whose bright part a flake drawn over window pixels
// `flake` lights, at `renderSize` pixels to `window`.
FlakeOutline renderOutline(const FlakeOutline& flake, glm::uvec2 renderSize, glm::uvec2 window);

class WindowFlakes {
public:
    WindowFlakes() = default;
    WindowFlakes(const WindowFlakes&) = delete;
    WindowFlakes& operator=(const WindowFlakes&) = delete;

    // Makes the picture at `size`, empty, if it is not made at that size;
    // false when it cannot be, and then there is none.
    bool prepare(glm::uvec2 size);
    // Draws `flakes` into the prepared picture with `program`
    // (window_flakes.vert and .frag), which is in use with the scene's
    // uniforms set, the flake patterns, the noise and the window-size kept
    // static scene bound, after emptying it where the last draw's flakes
    // were with `emptyProgram` (the same shaders, EMPTIES).  The caller has a vertex
    // array bound; the framebuffer, viewport and storage binding 4 change,
    // and `program` is in use after.
    void draw(uint32_t program, uint32_t emptyProgram, const std::vector<FlakeOutline>& flakes, glm::uvec2 size);
    // Adds the drawn flakes' light to the render-size bright part in
    // `brightFramebuffer`, over the render pixels each lights at
    // `renderSize` (`brightOutlines`: renderOutline of each drawn flake):
    // `program` (window_flakes.vert and flake_bright.frag)
    // reads the picture and the scene target's marks in `sceneTexture`.
    // The caller has a vertex array bound; the framebuffer, viewport,
    // program and storage binding 4 change, and texture units 11 and 12
    // are left empty.
    void drawBright(uint32_t program, const std::vector<FlakeOutline>& brightOutlines, uint32_t sceneTexture,
                    uint32_t brightFramebuffer, glm::uvec2 renderSize);
    // RGBA16F (a flake's light can pass 1, and its bright part counts it):
    // a flake's colour, alpha 1, where one shows; 0 elsewhere.  0 when there
    // is no picture.
    uint32_t texture() const { return colourTexture; }
    void destroy();

private:
    void addSprites(uint32_t entry, glm::uvec2 first, glm::uvec2 last);

    // Per sprite: the flake's entry, then its pixels' columns and rows, each
    // as first | last << 16 (window_flakes.vert).
    std::vector<uint32_t> sprites;
    GrowingStorage spriteBuffer;
    // The last draw's sprites: beyond them the picture is empty (it is
    // cleared whole when made).
    std::vector<uint32_t> drawnSprites;
    uint32_t framebuffer = 0, colourTexture = 0, depthBuffer = 0;
    glm::uvec2 pictureSize{0u, 0u};
    // The largest point the driver draws, asked for once.
    uint32_t maxPointSide = 0;
};
