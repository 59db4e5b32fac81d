// make_icons: renders the game's desktop icon with the game's own renderer
// (the finished snowman with the player and the helper, seen close up) and
// writes it as RGBA PNGs, one per hicolor size:
//   make_icons <out-dir>   ->   <out-dir>/<N>x<N>.png
// Needs the game's OpenGL 4.6 window (see scripts/make-icons.sh).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef ALLEGRO_UNSTABLE
#define ALLEGRO_UNSTABLE // for Allegro's GL 2.0+ declarations
#endif
#include <allegro5/allegro.h>
#include <allegro5/allegro_opengl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "App.h"
#include "GameplayShared.h"
#include "Graphics.h"
#include "PngWriter.h"
#include "Random.h"
#include "Scene.h"

namespace {

// Every icon size divides the rendered square, so each icon pixel averages
// a whole block of rendered pixels.
constexpr uint32_t RENDER_SIZE = 768;
constexpr uint32_t ICON_SIZES[] = {256, 128, 64, 48, 32};
// Rounded corners, as a fraction of the side.
constexpr float CORNER_RADIUS = 0.18f;

glm::mat4 at(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

void buildIconScene(Scene& scene)
{
    randomSeed(6);
    addToScene(scene, 0, ObjectType::GROUND, at(0.0f, -7.9f, 0.0f));
    addToScene(scene, 1, ObjectType::TREE, at(-9.0f, -7.5f, -30.0f));
    addToScene(scene, 2, ObjectType::TREE, at(8.0f, -7.5f, -38.0f));
    addToScene(scene, 3, ObjectType::SNOWMAN, glm::mat4(1.0f));
    scene.setSubType(3, 0.995f); // finished: eyes and a carrot
    addToScene(scene, 4, ObjectType::PLAYER, at(-3.0f, -6.0f, -2.0f));
    addToScene(scene, 5, ObjectType::HELPER, at(2.4f, -1.6f, -2.0f));
    addToScene(scene, 6, ObjectType::SNOWFLAKE, at(-2.4f, -0.6f, -4.0f));
    addToScene(scene, 7, ObjectType::SNOWFLAKE, at(3.0f, -5.0f, -3.0f));
    scene.updateTransforms({}, {});
}

// The camera stands in front of the snowman, a little above its middle.
void aimCamera(Camera& camera)
{
    camera.pos = glm::vec3(0.0f, -3.6f, 20.0f);
    camera.target = glm::vec3(0.0f, -5.0f, -7.0f);
    camera.view = glm::mat3(glm::lookAtRH(camera.pos, camera.target, glm::vec3(0.0f, 1.0f, 0.0f)));
}

// Coverage of the rounded square at rendered pixel (x, y), anti-aliased by
// the downsampling that follows.
float coverage(uint32_t x, uint32_t y)
{
    const float half = RENDER_SIZE * 0.5f;
    const float radius = RENDER_SIZE * CORNER_RADIUS;
    const float dx = std::max(std::fabs(x + 0.5f - half) - (half - radius), 0.0f);
    const float dy = std::max(std::fabs(y + 0.5f - half) - (half - radius), 0.0f);
    return std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
}

// Box-filters the rendered RGB (rows top first) to `size`, weighting colour
// by coverage so that the corners do not darken the edge.
std::vector<uint8_t> downsample(const std::vector<uint8_t>& rgb, uint32_t size)
{
    const uint32_t block = RENDER_SIZE / size;
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            float alpha = 0.0f;
            for (uint32_t by = y * block; by < (y + 1) * block; ++by)
                for (uint32_t bx = x * block; bx < (x + 1) * block; ++bx) {
                    const float a = coverage(bx, by);
                    const uint8_t* p = &rgb[(size_t(by) * RENDER_SIZE + bx) * 3];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] * a;
                    alpha += a;
                }
            uint8_t* out = &rgba[(size_t(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c)
                out[c] = alpha > 0.0f ? static_cast<uint8_t>(std::lround(sum[c] / alpha)) : 0;
            out[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f / float(block * block)));
        }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <out-dir>\n");
        return 2;
    }
    if (!al_init()) {
        std::fprintf(stderr, "make_icons: Allegro did not start\n");
        return 1;
    }
    ALLEGRO_DISPLAY* display = createGameDisplay();
    if (!display) {
        std::fprintf(stderr, "make_icons: no OpenGL 4.6 window\n");
        return 1;
    }
    // Allegro's own set-up may leave GL errors pending; they are not ours.
    while (glGetError() != GL_NO_ERROR) {
    }

    int status = 0;
    {
        Scene scene;
        Graphics graphics(scene, RENDER_SIZE, RENDER_SIZE);
        if (!graphics.init()) {
            std::fprintf(stderr, "make_icons: the renderer did not start\n");
            status = 1;
        } else {
            buildIconScene(scene);
            aimCamera(scene.camera);
            graphics.frameCount = 90; // the helper's glow and the snow mid-animation
            graphics.render();

            std::vector<uint8_t> bottomFirst(size_t(RENDER_SIZE) * RENDER_SIZE * 3);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, RENDER_SIZE, RENDER_SIZE, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
            std::vector<uint8_t> rgb(bottomFirst.size());
            const size_t row = size_t(RENDER_SIZE) * 3;
            for (uint32_t y = 0; y < RENDER_SIZE; ++y)
                std::copy_n(&bottomFirst[(RENDER_SIZE - 1 - y) * row], row, &rgb[y * row]);

            for (uint32_t size : ICON_SIZES) {
                const std::string path =
                    std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
                if (!png::writeRgba(path.c_str(), downsample(rgb, size).data(), size, size)) {
                    std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
                    status = 1;
                }
            }
        }
    }
    al_destroy_display(display);
    al_uninstall_system();
    return status;
}
