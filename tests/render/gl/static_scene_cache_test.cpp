// The scene pass keeps where each pixel's camera ray meets the static scene
// (and that point's shadow) and takes it again in later frames.  A frame
// drawn with what was kept must be the very frame drawn from scratch: after
// moving objects cross kept pixels or their shadow rays, after the static
// scene or the camera changes, and after a resize (down to 1 x 1 and back).
// New kept images fill over a few frames, a stand-in picture showing where
// they are not filled yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "BusyScene.h"
#include "Camera.h"
#include "GameplayShared.h"
#include "StartupScene.h"
#include "GlTestContext.h"
#include "GpuRecords.h"
#include "Graphics.h"
#include "MeshTypes.h"
#include "ScatteredObjects.h"
#include "Scene.h"
#include "SceneTarget.h"

namespace {

constexpr float WIDTH = 320.0f, HEIGHT = 240.0f;

class StaticSceneCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::display())
            GTEST_SKIP() << "no OpenGL 4.6 context";
        scene = std::make_unique<Scene>();
        graphics = std::make_unique<Graphics>(*scene, WIDTH, HEIGHT);
        ASSERT_TRUE(graphics->init());
        graphics->frameCount = 1;
    }

    // The scene pass of the current frame, with whatever the pass kept
    // (once the kept images are filled).
    golden::Rgb8 draw()
    {
        renderSceneFilled(*graphics);
        return readScene(*graphics);
    }

    // The same frame from scratch: new targets keep nothing.
    golden::Rgb8 drawFromScratch()
    {
        graphics->destroyRenderTargets();
        EXPECT_TRUE(graphics->createRenderTargets());
        return draw();
    }

    // The world transform of an entry (its record holds the inverse, with
    // the type value in place of the last element).
    glm::mat4 transformOf(ObjectId id) const
    {
        glm::mat4 inverse = scene->sceneObjects.get(id)->inverseTransform;
        inverse[3][3] = 1.0f;
        return glm::inverse(inverse);
    }

    // Every moving entry (ids from 18 on: the player, the helper and the
    // busy scene's objects) shifted and turned.
    void moveEverythingThatMoves(float dx)
    {
        std::vector<ObjectId> ids;
        std::vector<glm::mat4> transforms;
        for (ObjectId id = 18; id < 100 + MAX_SCENE_ENTRIES; ++id) {
            if (!scene->sceneObjects.get(id))
                continue;
            ids.push_back(id);
            transforms.push_back(glm::rotate(glm::translate(glm::mat4(1.0f), {dx, -0.3f * dx, 0.0f}) * transformOf(id),
                                             0.4f, {0.0f, 0.0f, 1.0f}));
        }
        scene->updateTransforms(ids, transforms);
    }

    static void expectSame(const golden::Rgb8& kept, const golden::Rgb8& scratch)
    {
        ASSERT_EQ(kept.width, scratch.width);
        ASSERT_EQ(kept.height, scratch.height);
        const golden::Difference d = golden::compare(kept, scratch);
        EXPECT_EQ(d.largest, 0) << "mean " << d.meanAbs << ", share over 8/255 " << d.shareOver8;
        EXPECT_TRUE(gltest::takeGLErrors().empty());
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<Graphics> graphics;
};

TEST_F(StaticSceneCache, MovingObjectsOverKeptPixelsDrawAsFromScratch)
{
    buildBusyScene(*scene);
    draw(); // keeps what it can
    for (float dx : {0.8f, -2.5f}) {
        SCOPED_TRACE(dx);
        moveEverythingThatMoves(dx);
        ++graphics->frameCount;
        const golden::Rgb8 kept = draw();
        draw(); // and once more with this frame's own kept pixels
        expectSame(readScene(*graphics), kept);
        expectSame(kept, drawFromScratch());
    }

    // Removed objects leave their pixels to the static scene again.
    std::vector<ObjectId> gone;
    for (ObjectId id = 100; id < 100 + MAX_SCENE_ENTRIES; id += 3)
        gone.push_back(id);
    scene->removeObjects(gone);
    expectSame(draw(), drawFromScratch());
}

// While nothing moving moves (a menu, a pause), tiles of kept colours where
// only moving shadows fall are left as they are; but the fireballs' flames
// move with time even where their entries stay, and so do their shadows.
TEST_F(StaticSceneCache, MovingShadowsAreDrawnAgainOnlyWhenTheyMayHaveChanged)
{
    buildStartupScene(*scene);
    draw();
    // A moving entry that moved: every lit tile is drawn.
    moveEverythingThatMoves(0.0f);
    draw();
    const uint32_t litWhenMoving = graphics->scenePlan.lit;
    ASSERT_GT(litWhenMoving, 0u);
    for (uint32_t frames : {0u, 1u}) {
        SCOPED_TRACE(frames);
        graphics->frameCount += frames;
        const golden::Rgb8 kept = draw();
        // (but for those with some sky, whose stars twinkle)
        EXPECT_LT(graphics->scenePlan.lit, litWhenMoving) << "the player's and the helper's shadows left as they were";
        expectSame(kept, drawFromScratch());
        draw();
    }
    // Fireballs low over the ground, their shadows on it.
    ScatteredObjects fireballs(*scene, 7);
    for (int i = 0; i < 4; ++i)
        fireballs.add(ObjectType::FIREBALL, -8.0f, 8.0f, -6.0f, -4.5f);
    fireballs.finish();
    draw();
    draw();
    for (uint32_t frames : {1u, 7u, 1u}) {
        SCOPED_TRACE(frames);
        graphics->frameCount += frames;
        const golden::Rgb8 kept = draw();
        EXPECT_GT(graphics->scenePlan.lit, 0u);
        expectSame(kept, drawFromScratch());
        draw();
    }
}

// Tiles of sky and kept colours work out only the sky, and it moves on
// with time just as the full program's does; so do tiles of sky alone
// without a glint, which look up neither kept colours nor glints, and which
// after their first frame are drawn again only where the snow changed.
TEST_F(StaticSceneCache, SkyTilesDrawTheSkyOfTheirFrame)
{
    buildStartupScene(*scene);
    draw();
    draw(); // the tiles are known now
    ASSERT_GT(graphics->keptTiles.skyCount(), 0u);
    ASSERT_GT(graphics->keptTiles.keptCount(), 0u);
    for (uint32_t frames : {1u, 97u}) {
        SCOPED_TRACE(frames);
        graphics->frameCount += frames;
        const golden::Rgb8 kept = draw();
        EXPECT_GT(graphics->scenePlan.clearSky + graphics->scenePlan.steadySky, 0u);
        EXPECT_GT(graphics->scenePlan.sky, 0u);
        expectSame(kept, drawFromScratch());
    }
    // Frame after frame, the snow falling on and jumping ahead: no flake
    // is left behind in the steady sky, none is missing.
    for (uint32_t frames : {1u, 1u, 5u, 1u, 600u, 1u}) {
        graphics->frameCount += frames;
        draw();
        EXPECT_GT(graphics->scenePlan.steadySky, 0u);
        EXPECT_GT(graphics->scenePlan.skyBlocks, 0u) << "the snow falls";
    }
    expectSame(readScene(*graphics), drawFromScratch());
}

TEST_F(StaticSceneCache, StaticChangesAndTheCameraAreSeen)
{
    buildStartupScene(*scene);
    const golden::Rgb8 before = draw();
    draw();

    // A tree moves, and back.
    const glm::mat4 treeAt = transformOf(3);
    scene->updateTransforms({3}, {glm::translate(treeAt, {3.0f, 0.0f, 4.0f})});
    const golden::Rgb8 treeMoved = draw();
    EXPECT_GT(golden::compare(treeMoved, before).largest, 8);
    expectSame(treeMoved, drawFromScratch());
    scene->updateTransforms({3}, {treeAt});
    expectSame(draw(), before);

    // A longer lens.
    scene->camera.invFov *= 1.5f;
    const golden::Rgb8 zoomed = draw();
    EXPECT_GT(golden::compare(zoomed, before).largest, 8);
    expectSame(zoomed, drawFromScratch());
}

TEST_F(StaticSceneCache, FirstFrameAfterAResizeIsRight)
{
    buildStartupScene(*scene);
    const golden::Rgb8 before = draw();
    for (glm::vec2 size : {glm::vec2(1.0f, 1.0f), glm::vec2(WIDTH / 2, HEIGHT), glm::vec2(WIDTH, HEIGHT)}) {
        SCOPED_TRACE(size.x);
        graphics->resolution = size;
        graphics->destroyRenderTargets();
        ASSERT_TRUE(graphics->createRenderTargets());
        const golden::Rgb8 first = draw();
        EXPECT_EQ(first.width, uint32_t(size.x));
        expectSame(draw(), first);
    }
    expectSame(draw(), before);

    // A lower render scale remakes the targets too.
    graphics->setRenderScale(0.5f);
    const golden::Rgb8 half = draw();
    expectSame(half, drawFromScratch());
    graphics->setRenderScale(1.0f);
    expectSame(draw(), before);
}

// New kept images are filled a share of tiles at a time, so that a resize
// never stalls a frame for seconds, from the frame after the one that made
// the targets.  The tiles still waiting meanwhile show the small stand-in
// picture: every one of those frames is whole and near the exact picture,
// with moving objects in it, and the last one is exact.
TEST_F(StaticSceneCache, FramesThatFillNewKeptImagesShowAWholePicture)
{
    buildBusyScene(*scene);
    ASSERT_GT(graphics->staticFillFrames, 1u);
    const golden::Rgb8 exact = draw();
    graphics->destroyRenderTargets();
    ASSERT_TRUE(graphics->createRenderTargets());

    std::vector<golden::Rgb8> frames;
    do {
        graphics->renderScene();
        EXPECT_TRUE(graphics->refilledStaticScene) << "a filling frame does not measure the machine";
        frames.push_back(readScene(*graphics));
    } while (graphics->keptTiles.filling() && frames.size() < 2 * graphics->staticFillFrames);
    EXPECT_EQ(frames.size(), graphics->staticFillFrames + 1);
    for (size_t k = 0; k + 1 < frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(golden::compare(frames[k], exact).largest, 8) << "the stand-in shows while filling";
        // The first is the stand-in alone, about 20 dB in this busy scene.
        EXPECT_GT(golden::psnr(frames[k].rgb, exact.rgb), k == 0 ? 19.0 : 20.0);
    }
    expectSame(frames.back(), exact);
    graphics->renderScene();
    EXPECT_FALSE(graphics->refilledStaticScene);
}

// The camera ray's gather holds a few entries and drops the rest in walk
// order.  Crowds of snowballs along camera rays, present on the frame that
// fills the kept images, push static entries out of some rays' gathers;
// what such a frame could not see must not be kept once the crowds are gone.
TEST_F(StaticSceneCache, AFullGatherOnTheFillingFrameKeepsNothingWrong)
{
    buildStartupScene(*scene);
    std::vector<ObjectId> crowd;
    std::vector<glm::mat4> transforms;
    const glm::vec3 eye = scene->camera.pos;
    ObjectId id = 100;
    // Rays to the trees' middles, which sit deep in the tree of boxes.
    for (ObjectId tree = 3; tree < 3 + TREE_COUNT; ++tree) {
        const glm::vec3 target = glm::vec3(transformOf(tree)[3]) + glm::vec3(0.0f, 2.0f, 0.0f);
        for (int k = 0; k < 16 && !scene->isFull(); ++k) {
            const float t = 0.3f + 0.02f * static_cast<float>(k);
            const glm::mat4 at = glm::translate(glm::mat4(1.0f), eye + t * (target - eye));
            ASSERT_TRUE(addToScene(*scene, id, ObjectType::SNOWBALL, at));
            crowd.push_back(id++);
            transforms.push_back(at);
        }
    }
    scene->updateTransforms(crowd, transforms);
    draw(); // fills the kept images with the crowds in front
    scene->removeObjects(crowd);
    expectSame(draw(), drawFromScratch());
}

// Kept images are emptied when their key changes, and every kept image of a
// frame takes its key from the one digest of the frame: the key must follow
// the size, the camera and every static entry, and nothing that moves.
TEST(StaticSceneKey, FollowsTheSizeTheCameraAndTheStaticEntriesOnly)
{
    using Entries = std::vector<SceneEntry>;
    const auto entryAt = [](uint32_t meshType, float x) {
        SceneEntry entry{glm::translate(glm::mat4(1.0f), {-x, 0.0f, 0.0f})};
        entry.setTypeValue(float(meshType));
        return entry;
    };
    const Camera camera = fixedCamera();
    const glm::uvec2 size(320, 240);
    const Entries entries = {entryAt(MESH_GROUND, 0.0f), entryAt(MESH_PLAYER, 1.0f), entryAt(MESH_TREE, 2.0f),
                             entryAt(MESH_SNOWBALL, 3.0f)};
    struct Change {
        const char* what;
        void (*apply)(Camera&, glm::uvec2&, Entries&);
        bool newKey;
    };
    const Change changes[] = {
        {"one pixel wider", [](Camera&, glm::uvec2& s, Entries&) { s.x += 1; }, true},
        {"width and height swapped", [](Camera&, glm::uvec2& s, Entries&) { s = {s.y, s.x}; }, true},
        {"camera moved", [](Camera& c, glm::uvec2&, Entries&) { c.pos.x += 0.5f; }, true},
        {"camera aimed elsewhere", [](Camera& c, glm::uvec2&, Entries&) { c.target.y += 0.5f; }, true},
        {"longer lens", [](Camera& c, glm::uvec2&, Entries&) { c.invFov *= 1.5f; }, true},
        {"camera turned", [](Camera& c, glm::uvec2&, Entries&) { c.view[0][1] = 0.1f; }, true},
        {"tree moved", [](Camera&, glm::uvec2&, Entries& e) { e[2].inverseTransform[3][0] += 1.0f; }, true},
        {"tree's shade", [](Camera&, glm::uvec2&, Entries& e) { e[2].setTypeValue(MESH_TREE + 0.5f); }, true},
        {"ground removed", [](Camera&, glm::uvec2&, Entries& e) { e.erase(e.begin()); }, true},
        {"player moved", [](Camera&, glm::uvec2&, Entries& e) { e[1].inverseTransform[3][1] += 1.0f; }, false},
        {"snowball removed", [](Camera&, glm::uvec2&, Entries& e) { e.pop_back(); }, false},
        {"entries reordered", [](Camera&, glm::uvec2&, Entries& e) { std::reverse(e.begin(), e.end()); }, false},
    };
    const uint64_t before =
        staticSceneKey(staticSceneDigest(camera, entries.data(), uint32_t(entries.size())), size);
    for (const Change& change : changes) {
        Camera changedCamera = camera;
        glm::uvec2 changedSize = size;
        Entries changedEntries = entries;
        change.apply(changedCamera, changedSize, changedEntries);
        const uint64_t after = staticSceneKey(
            staticSceneDigest(changedCamera, changedEntries.data(), uint32_t(changedEntries.size())), changedSize);
        EXPECT_EQ(after != before, change.newKey) << change.what;
    }
}

} // namespace
