// The tiles marked as possibly showing something moving must hold every
// pixel whose camera ray crosses a moving box (as a moving shape), and
// every pixel whose ray meets a static surface from which the way to the
// light crosses one: the scene pass takes kept colours in the other tiles,
// and walks no camera ray in tiles with only a moving shadow.  Snowflakes'
// tiles are marked as such, and each flake's own outline holds its pixels:
// behind a lower scale flakes are drawn there at the window's size.
// Checked pixel by pixel against rays cast as the scene shader casts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "GameplayShared.h"
#include "LightPosition.h"
#include "MeshType.h"
#include "MovingTiles.h"
#include "Scene.h"
#include "StartupScene.h"

namespace {

// Whether the ray from `origin` along `dir` crosses the box at or beyond its
// origin, up to `far`.
bool crosses(const EntryBox& box, glm::vec3 origin, glm::vec3 dir, float far)
{
    const glm::vec3 inv = 1.0f / dir;
    const glm::vec3 a = (box.min - origin) * inv, b = (box.max - origin) * inv;
    const glm::vec3 lo = glm::min(a, b), hi = glm::max(a, b);
    const float enter = std::max({lo.x, lo.y, lo.z, 0.0f});
    const float exit = std::min({hi.x, hi.y, hi.z, far});
    return enter <= exit;
}

TEST(MovingTiles, HoldEveryPixelThatAMovingBoxOrItsShadowCanReach)
{
    const glm::uvec2 size(320, 240);
    const glm::vec3 light(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z);
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> x(-9.5f, 9.5f), y(-7.5f, 7.5f), z(-1.0f, 1.0f);
    const ObjectType kinds[3] = {ObjectType::SNOWBALL, ObjectType::FIREBALL, ObjectType::SNOWFLAKE};
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        Scene scene;
        buildStartupScene(scene);
        const ObjectType kind = kinds[trial % 3];
        for (ObjectId id = 100; id < 103; ++id)
            ASSERT_TRUE(addToScene(scene, id, kind, glm::translate(glm::mat4(1.0f), {x(rng), y(rng), z(rng)})));
        const MovingOutlines outlines(scene, light);
        const std::vector<uint8_t> marks = outlines.tiles(size);
        const std::vector<FlakeOutline> flakes = outlines.flakes(size);
        const bool flake = kind == ObjectType::SNOWFLAKE;
        EXPECT_EQ(flakes.size(), flake ? 3u : 0u);
        const glm::uvec2 tiles = tileCount(size);
        ASSERT_EQ(marks.size(), size_t(tiles.x) * tiles.y);

        std::vector<EntryBox> moving;
        std::vector<uint32_t> movingEntries;
        const std::vector<EntryBox> boxes = scene.entryBoxes();
        for (uint32_t i = 0; i < scene.entryCount(); ++i)
            if (!isStaticEntry(scene.entries()[i])) {
                moving.push_back(boxes[i]);
                movingEntries.push_back(i);
            }
        // Whether the pixel lies in the outline given for entry i.
        const auto outlined = [&](uint32_t i, uint32_t px, uint32_t py) {
            for (const FlakeOutline& f : flakes)
                if (f.entry == i && px >= f.first.x && px <= f.last.x && py >= f.first.y && py <= f.last.y)
                    return true;
            return false;
        };

        const Camera& camera = scene.camera;
        const glm::vec3 forward = glm::normalize(camera.target - camera.pos);
        uint32_t reached = 0, shadowed = 0, marked = 0, shadowOnly = 0;
        for (uint32_t py = 0; py < size.y; ++py) {
            for (uint32_t px = 0; px < size.x; ++px) {
                const glm::vec2 pixel = glm::vec2(px, py) + 0.5f - 0.5f * glm::vec2(size);
                const glm::vec3 dir = glm::normalize(camera.view[0] * pixel.x + camera.view[1] * pixel.y +
                                                     forward * (float(size.y) * camera.invFov));
                bool seen = false, seenFlake = false;
                for (size_t m = 0; m < moving.size(); ++m) {
                    if (!crosses(moving[m], camera.pos, dir, 1e9f))
                        continue;
                    seen = true;
                    if (meshTypeOf(scene.entries()[movingEntries[m]]) == MeshType::SNOWFLAKE) {
                        seenFlake = true;
                        ASSERT_TRUE(outlined(movingEntries[m], px, py)) << "pixel " << px << ", " << py;
                    }
                }
                bool reaches = seen;
                // A static surface: the ground's level, as the ray meets it.
                if (!reaches && dir.y < 0.0f) {
                    const glm::vec3 ground = camera.pos + dir * ((-7.9f - camera.pos.y) / dir.y);
                    const glm::vec3 toLight = light - ground;
                    for (const EntryBox& box : moving)
                        reaches = reaches || crosses(box, ground, glm::normalize(toLight), glm::length(toLight));
                }
                const uint8_t tileMarks = marks[(py / SCREEN_TILE_SIZE) * tiles.x + px / SCREEN_TILE_SIZE];
                const bool tileMarked = tileMarks != 0;
                reached += reaches;
                shadowed += reaches && !seen;
                marked += tileMarked;
                shadowOnly += tileMarks == MOVING_SHADOW;
                if (seen) {
                    ASSERT_TRUE(tileMarks & MOVING_SHAPE) << "pixel " << px << ", " << py;
                }
                if (seenFlake) {
                    ASSERT_TRUE(tileMarks & MOVING_FLAKE) << "pixel " << px << ", " << py;
                }
                if (reaches) {
                    ASSERT_TRUE(tileMarked) << "pixel " << px << ", " << py;
                }
            }
        }
        EXPECT_EQ(std::count_if(marks.begin(), marks.end(), [](uint8_t m) { return m & MOVING_FLAKE; }) > 0, flake);
        EXPECT_GT(reached, 0u);
        EXPECT_GT(shadowed, 0u);
        EXPECT_GT(shadowOnly, 0u) << "some tiles show a moving shadow alone";
        // Not everything: the kept tiles must have somewhere to be.
        EXPECT_LT(marked, size.x * size.y) << "the outlines mark every tile";
    }
}

// A moving box up at the light's height casts its shadow everywhere, so every
// tile is marked; the flakes still each get their own outline, for they are
// drawn where their outlines say.
TEST(MovingTiles, EveryFlakeIsOutlinedWhenEveryTileIsMarked)
{
    const glm::uvec2 size(320, 240);
    const glm::vec3 light(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z);
    Scene scene;
    buildStartupScene(scene);
    ASSERT_TRUE(addToScene(scene, 100, ObjectType::SNOWBALL, glm::translate(glm::mat4(1.0f), light + 1.0f)));
    ASSERT_TRUE(addToScene(scene, 101, ObjectType::SNOWFLAKE, glm::translate(glm::mat4(1.0f), {-3.0f, 2.0f, 0.0f})));
    ASSERT_TRUE(addToScene(scene, 102, ObjectType::SNOWFLAKE, glm::translate(glm::mat4(1.0f), {4.0f, -1.0f, 0.0f})));
    const MovingOutlines outlines(scene, light);
    const std::vector<uint8_t> marks = outlines.tiles(size);
    EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](uint8_t m) { return m & MOVING_FLAKE; }));
    EXPECT_EQ(outlines.flakes(size).size(), 2u);
}

// Behind a lower scale the flakes are drawn apart at the window's size, and
// the scene pass leaves them out: its tiles then show the other moving
// shapes as they would without the flakes, and every moving shadow still.
TEST(MovingTiles, WithoutTheFlakesTheOtherShapesAndEveryShadowStillMark)
{
    const glm::uvec2 size(320, 240);
    const glm::vec3 light(LIGHT_POSITION_X, LIGHT_POSITION_Y, LIGHT_POSITION_Z);
    Scene withFlakes, withoutFlakes;
    for (Scene* scene : {&withFlakes, &withoutFlakes}) {
        buildStartupScene(*scene);
        ASSERT_TRUE(addToScene(*scene, 100, ObjectType::FIREBALL, glm::translate(glm::mat4(1.0f), {2.0f, 1.0f, 0.0f})));
    }
    const glm::vec3 flakeAt[3] = {{-6.0f, 5.0f, 0.0f}, {-1.0f, 6.0f, 0.5f}, {2.5f, 1.5f, -0.5f}};
    for (ObjectId id = 0; id < 3; ++id)
        ASSERT_TRUE(addToScene(withFlakes, 101 + id, ObjectType::SNOWFLAKE,
                               glm::translate(glm::mat4(1.0f), flakeAt[id])));
    const MovingOutlines outlines(withFlakes, light);
    const std::vector<uint8_t> all = outlines.tiles(size), apart = outlines.tiles(size, false);
    const std::vector<uint8_t> others = MovingOutlines(withoutFlakes, light).tiles(size);
    ASSERT_EQ(all.size(), apart.size());
    uint32_t freed = 0;
    for (size_t t = 0; t < all.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(apart[t] & MOVING_FLAKE, 0);
        EXPECT_EQ(apart[t] & MOVING_SHAPE, others[t] & MOVING_SHAPE);
        EXPECT_EQ(apart[t] & MOVING_SHADOW, all[t] & MOVING_SHADOW);
        freed += (all[t] & MOVING_SHAPE) && !(apart[t] & MOVING_SHAPE);
    }
    EXPECT_GT(freed, 0u) << "tiles where only a flake shows";
}

} // namespace

