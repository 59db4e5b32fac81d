// The scene pass against reference pictures (tests/render/golden/): the start-up
// scene and a busy playing scene at 512 x 384, and close-ups of every kind of
// object.  Faster ways of drawing the same picture must stay within a small
// difference; a visible change fails.  With BRIMBLEFROST_WRITE_GOLDEN=1 the
// test writes the references afresh instead (after a change to the picture
// made on purpose).  On a failure the rendering is kept in the build
// directory beside the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "BusyScene.h"
#include "StartupScene.h"
#include "GlTestContext.h"
#include "GoldenPicture.h"
#include "Scene.h"
#include "SceneTarget.h"
#include "Graphics.h"

namespace {

// At most a quarter of a colour step on average, and one pixel in a
// thousand off by more than 8/255: a snowball missing from the busy scene,
// or a shadow moved, is more than that.
constexpr double MAX_MEAN_ABS = 0.25;
constexpr double MAX_SHARE_OVER_8 = 0.001;

std::string goldenPath(const std::string& name)
{
    return std::string(BRIMBLEFROST_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
}

class SceneGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::display()) {
            GTEST_SKIP() << "no OpenGL 4.6 context";
        }
    }

    // Compares with (or writes) the reference `name`.
    void check(const std::string& name, const golden::Rgb8& picture)
    {
        EXPECT_TRUE(gltest::takeGLErrors().empty());
        if (std::getenv("BRIMBLEFROST_WRITE_GOLDEN")) {
            EXPECT_TRUE(golden::write(goldenPath(name), picture)) << goldenPath(name);
            return;
        }
        golden::Rgb8 reference;
        ASSERT_TRUE(golden::read(goldenPath(name), reference)) << goldenPath(name);
        ASSERT_EQ(reference.width, picture.width);
        ASSERT_EQ(reference.height, picture.height);
        const golden::Difference d = golden::compare(picture, reference);
        std::printf("%s: mean difference %.4f/255, %.4f %% of pixels off by more than 8/255, largest %d\n",
                    name.c_str(), d.meanAbs, d.shareOver8 * 100.0, d.largest);
        const bool same = d.meanAbs <= MAX_MEAN_ABS && d.shareOver8 <= MAX_SHARE_OVER_8;
        EXPECT_TRUE(same) << name << ": mean difference " << d.meanAbs << "/255, " << d.shareOver8 * 100.0
                          << " % of pixels off by more than 8/255, largest " << d.largest;
        if (!same)
            golden::write(std::string(BRIMBLEFROST_BINARY_DIR) + "/golden-" + name + "-rendered.png", picture);
    }
};

TEST_F(SceneGolden, StartupAndBusyScenes)
{
    const std::pair<const char*, void (*)(Scene&)> pictures[] = {{"startup-scene", buildStartupScene},
                                                                 {"busy-scene", buildBusyScene}};
    for (const auto& picture : pictures) {
        Scene scene;
        Graphics graphics(scene, 512.0f, 384.0f);
        ASSERT_TRUE(graphics.init());
        picture.second(scene);
        graphics.frameCount = 1;
        renderSceneFilled(graphics);
        check(picture.first, readScene(graphics));
    }
}

// Every kind of object close up, each in front of the hills so that its
// shadow falls on them: a 4 x 3 sheet of 160 x 120 panels.
TEST_F(SceneGolden, ObjectCloseUps)
{
    struct Placed {
        ObjectType type;
        glm::vec3 position;
        float subType;
        float angle;
    };
    struct Panel {
        float zoom;
        float hillsY; // the hills' height: just below the objects
        std::vector<Placed> objects;
    };
    // Platforms moved so that the top left plank is in the middle.
    const glm::vec3 plank(5.0f, 2.0f, 0.0f);
    const Panel panels[] = {
        {8.0f, -1.6f, {{ObjectType::PLAYER, {0.0f, -0.75f, 0.0f}, 0.0f, 0.0f}}},
        {10.0f, -1.3f, {{ObjectType::HELPER, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f}}},
        {9.0f, -1.4f, {{ObjectType::SNOWFLAKE, {-0.6f, 0.0f, 0.0f}, 0.1f, 0.2f},
                       {ObjectType::SNOWFLAKE, {0.0f, 0.0f, 0.0f}, 0.45f, 0.0f},
                       {ObjectType::SNOWFLAKE, {0.6f, 0.0f, 0.0f}, 0.7f, 0.5f}}},
        {14.0f, -1.3f, {{ObjectType::SNOWBALL, {0.0f, 0.0f, 0.0f}, 0.0f, 0.3f}}},
        {1.9f, -5.3f, {{ObjectType::SNOWMAN, {0.0f, 5.4f, 0.0f}, 0.5f, 0.0f}}},
        {1.9f, -5.3f, {{ObjectType::SNOWMAN, {0.0f, 5.4f, 0.0f}, 0.999f, 0.0f}}},
        {6.0f, -2.2f, {{ObjectType::FIREBALL, {0.0f, 0.0f, 0.0f}, 0.0f, 0.4f}}},
        {3.0f, -2.5f, {{ObjectType::STATIC_PLATFORMS, plank, 0.0f, 0.0f}}},
        {1.5f, -3.9f, {{ObjectType::TREE, {0.0f, -3.5f, -8.0f}, 0.3f, 0.0f}}},
        {4.0f, -2.2f, {{ObjectType::SNOWBALL, {-0.6f, -0.4f, 0.5f}, 0.0f, 0.0f},
                       {ObjectType::FIREBALL, {0.6f, 0.2f, 0.0f}, 0.0f, 1.0f},
                       {ObjectType::SNOWFLAKE, {0.0f, 0.6f, 0.0f}, 0.3f, 0.0f},
                       {ObjectType::HELPER, {0.0f, -0.5f, -1.0f}, 0.0f, 0.0f}}},
        {3.0f, -2.5f, {{ObjectType::STATIC_PLATFORMS, plank, 0.0f, 0.0f},
                       {ObjectType::PLAYER, {-0.5f, 0.1f, 0.0f}, 0.0f, 0.0f},
                       {ObjectType::HELPER, {0.5f, 1.0f, 0.0f}, 0.0f, 0.0f}}},
        {2.0f, -2.6f, {{ObjectType::PLAYER, {-1.0f, -1.0f, 0.0f}, 0.0f, 0.0f},
                       {ObjectType::SNOWBALL, {-0.6f, -0.7f, 0.0f}, 0.0f, 0.0f},
                       {ObjectType::SNOWFLAKE, {0.8f, 0.5f, 0.0f}, 0.9f, 0.0f}}},
    };
    const uint32_t W = 160, H = 120, COLUMNS = 4, ROWS = 3;
    golden::Rgb8 sheet;
    sheet.width = W * COLUMNS;
    sheet.height = H * ROWS;
    sheet.rgb.resize(size_t(sheet.width) * sheet.height * 3);
    Scene scene;
    Graphics graphics(scene, static_cast<float>(W), static_cast<float>(H));
    ASSERT_TRUE(graphics.init());
    const float gameInvFov = scene.camera.invFov;
    ObjectId nextId = 0;
    std::vector<ObjectId> ids;
    std::vector<glm::mat4> transforms;
    for (size_t k = 0; k < COLUMNS * ROWS; ++k) {
        scene.removeObjects(ids);
        ids.clear();
        transforms.clear();
        scene.camera.invFov = gameInvFov * panels[k].zoom;
        auto add = [&](ObjectType type, const glm::vec3& position, float subType, float angle) {
            const glm::mat4 transform = glm::rotate(glm::translate(glm::mat4(1.0f), position), angle, {0, 0, 1});
            ASSERT_TRUE(addToScene(scene, nextId, type, transform));
            scene.setSubType(nextId, subType);
            ids.push_back(nextId++);
            transforms.push_back(transform);
        };
        add(ObjectType::GROUND, {0.0f, panels[k].hillsY, 0.0f}, 0.0f, 0.0f);
        for (const Placed& p : panels[k].objects)
            add(p.type, p.position, p.subType, p.angle);
        scene.updateTransforms(ids, transforms);
        graphics.frameCount = 1;
        renderSceneFilled(graphics);
        const golden::Rgb8 panel = readScene(graphics);
        const size_t left = (k % COLUMNS) * W, top = (k / COLUMNS) * H;
        for (uint32_t y = 0; y < H; ++y)
            std::copy_n(&panel.rgb[size_t(y) * W * 3], W * 3, &sheet.rgb[((top + y) * sheet.width + left) * 3]);
    }
    check("object-close-ups", sheet);
}

} // namespace
