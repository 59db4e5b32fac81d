// The frame loop's input handling and end-of-frame removal, driven with
// synthetic Allegro events and no window.
#include <cmath>
#include <random>

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "Camera.h"
#include "Game.h"
#include "GameplayShared.h"
#include "Graphics.h"
#include "MainLoop.h"
#include "Physics.h"
#include "Scene.h"

namespace {

// Value-initialising the event zeroes every field, so only the type and key code carry
// information. The type may be set first because it is shared by all members of the event union.
ALLEGRO_EVENT keyEvent(unsigned type, int keycode)
{
    ALLEGRO_EVENT event{};
    event.type = type;
    event.keyboard.keycode = keycode;
    return event;
}
ALLEGRO_EVENT keyDown(int keycode) { return keyEvent(ALLEGRO_EVENT_KEY_DOWN, keycode); }
ALLEGRO_EVENT keyUp(int keycode) { return keyEvent(ALLEGRO_EVENT_KEY_UP, keycode); }

// Builds a real scene, graphics and physics for each test, since GoogleTest constructs a new
// fixture every time and no state carries over. The game only borrows the systems through a
// pointer; the fixture owns the three objects and frees them in TearDown.
struct MainLoopFixture : ::testing::Test {
    Systems systems;
    Game game;

    void SetUp() override
    {
        systems.scene = new Scene();
        // The scene has to exist first, because the graphics object is constructed with a
        // reference to it; TearDown deletes in the opposite order for the same pair.
        systems.graphics = new Graphics(*systems.scene, 1024.0f, 768.0f);
        systems.physics = createPhysics();
        game.systems = &systems;
    }
    void TearDown() override
    {
        delete systems.graphics;
        delete systems.scene;
        delete systems.physics;
    }
    // Calls the handler directly, with no event queue in between, so a test can check the state as
    // soon as this returns.
    void send(const ALLEGRO_EVENT& event) { handleEvent(event, game); }
};

TEST_F(MainLoopFixture, EscapeMovesBetweenStatesAsTheMenusExpect)
{
    struct Case {
        GameState from;
        GameState to;
    };
    const Case cases[] = {
        {GameState::MAIN_MENU, GameState::QUIT},
        {GameState::PLAYING, GameState::PAUSED},
        {GameState::PAUSED, GameState::PLAYING},
        {GameState::WON, GameState::QUIT},
        {GameState::QUIT, GameState::QUIT},
    };
    for (const Case& c : cases) {
        // The state is set by hand for each row, so no row depends on the one before it.
        game.state = c.from;
        send(keyDown(ALLEGRO_KEY_ESCAPE));
        EXPECT_EQ(game.state, c.to) << "from state " << static_cast<int>(c.from);
    }
}

TEST_F(MainLoopFixture, ClosingTheWindowQuitsFromEveryState)
{
    for (GameState state : {GameState::MAIN_MENU, GameState::PLAYING, GameState::PAUSED, GameState::WON}) {
        game.state = state;
        ALLEGRO_EVENT event{};
        event.type = ALLEGRO_EVENT_DISPLAY_CLOSE;
        send(event);
        EXPECT_EQ(game.state, GameState::QUIT);
    }
}

// Alt+Tab or a click on another window while playing pauses; every other
// screen stays as it is, and coming back changes nothing by itself.
TEST_F(MainLoopFixture, LosingFocusPausesOnlyAGameBeingPlayed)
{
    struct Case {
        GameState from;
        GameState to;
    };
    const Case cases[] = {
        {GameState::PLAYING, GameState::PAUSED},
        {GameState::MAIN_MENU, GameState::MAIN_MENU},
        {GameState::PAUSED, GameState::PAUSED},
        {GameState::WON, GameState::WON},
        {GameState::QUIT, GameState::QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from));
        game.state = c.from;
        ALLEGRO_EVENT event{};
        event.type = ALLEGRO_EVENT_DISPLAY_SWITCH_OUT;
        send(event);
        EXPECT_EQ(game.state, c.to);
        // The same event is reused with just its type changed. A game that was being played must
        // still be paused after this, so regaining focus may not resume it.
        event.type = ALLEGRO_EVENT_DISPLAY_SWITCH_IN;
        send(event);
        EXPECT_EQ(game.state, c.to);
    }
    // Back in the window, Escape resumes as from any pause.
    game.state = GameState::PLAYING;
    ALLEGRO_EVENT out{};
    out.type = ALLEGRO_EVENT_DISPLAY_SWITCH_OUT;
    send(out);
    // This also proves the pause took place: had losing focus left the game playing, Escape would
    // pause it and the check below would fail.
    send(keyDown(ALLEGRO_KEY_ESCAPE));
    EXPECT_EQ(game.state, GameState::PLAYING);
}

TEST_F(MainLoopFixture, ArrowKeysBuildTheAimDirection)
{
    // The steps build on each other: each expected direction is the result of all events so far,
    // so rows cannot be reordered or removed alone.
    struct Step {
        ALLEGRO_EVENT event;
        glm::vec2 aimDir;
    };
    // Up and right together sum to (1, 1), of length 1.4142, which normalises to about (0.7071,
    // 0.7071).
    const float d = std::sqrt(0.5f);
    const Step steps[] = {
        {keyDown(ALLEGRO_KEY_LEFT), {-1, 0}},
        {keyDown(ALLEGRO_KEY_RIGHT), {0, 0}}, // opposite arrows cancel exactly
        {keyUp(ALLEGRO_KEY_RIGHT), {-1, 0}},
        {keyUp(ALLEGRO_KEY_LEFT), {0, 0}},
        {keyDown(ALLEGRO_KEY_UP), {0, 1}},
        {keyDown(ALLEGRO_KEY_RIGHT), {d, d}}, // perpendicular arrows give a diagonal
        {keyUp(ALLEGRO_KEY_UP), {1, 0}},
        {keyDown(ALLEGRO_KEY_DOWN), {d, -d}},
        {keyUp(ALLEGRO_KEY_RIGHT), {0, -1}},
        {keyUp(ALLEGRO_KEY_DOWN), {0, 0}},
    };
    game.state = GameState::MAIN_MENU; // arrows aim in every state
    for (const Step& step : steps) {
        send(step.event);
        EXPECT_NEAR(game.aimDir.x, step.aimDir.x, 1e-6f);
        EXPECT_NEAR(game.aimDir.y, step.aimDir.y, 1e-6f);
    }
    // Every press above has its release, and sums of whole ones are exact in floating point, so
    // the total must return to exactly zero.
    EXPECT_EQ(game.aimInput, glm::vec2(0.0f, 0.0f));
}

TEST_F(MainLoopFixture, SmallAimInputCountsAsNone)
{
    addAimInput(game, {0.05f, 0.05f});
    EXPECT_EQ(game.aimDir, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(game.aimInput, glm::vec2(0.0f, 0.0f)); // the residue is dropped too
    // The length is 0.5, giving (0.6, 0.8). Had the earlier 0.05s stayed, the sum (0.35, 0.45)
    // would give about (0.614, 0.789) and fail.
    addAimInput(game, {0.3f, 0.4f});
    EXPECT_NEAR(game.aimDir.x, 0.6f, 1e-6f);
    EXPECT_NEAR(game.aimDir.y, 0.8f, 1e-6f);
}

TEST_F(MainLoopFixture, EventsInAnyOrderKeepTheAimSaneAndTheStateValid)
{
    const int keys[] = {ALLEGRO_KEY_LEFT, ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_UP, ALLEGRO_KEY_DOWN,
                        ALLEGRO_KEY_ESCAPE, ALLEGRO_KEY_A, ALLEGRO_KEY_D};
    // The fixed seed repeats the same event sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(99);
    for (int i = 0; i < 5000; ++i) {
        // Escape does not leave QUIT, so without this restart the remaining events would all test
        // that one state. It must come before the PLAYING check, since the random pick can itself
        // be PLAYING.
        if (game.state == GameState::QUIT)
            game.state = static_cast<GameState>(rng() % 4);
        if (game.state == GameState::PLAYING)
            game.state = GameState::PAUSED; // Space and held keys need the level
        const int key = keys[rng() % 7];
        send(rng() % 2 ? keyDown(key) : keyUp(key)); // releases without presses too
        const float length = glm::length(game.aimDir);
        // The direction is either exactly zero or of unit length, even when unmatched releases
        // have pushed the summed input far from zero.
        ASSERT_TRUE(length == 0.0f || std::fabs(length - 1.0f) < 1e-5f) << length;
        ASSERT_TRUE(std::isfinite(game.aimInput.x) && std::isfinite(game.aimInput.y));
        ASSERT_LE(static_cast<int>(game.state), static_cast<int>(GameState::QUIT));
    }
}

struct MouseMappingFixture : MainLoopFixture {
    void SetUp() override
    {
        // The base set-up creates the scene whose camera is changed next, so it has to run first.
        MainLoopFixture::SetUp();
        Camera& g = systems.scene->camera;
        g.pos = {0.0f, 0.0f, 39.0f};
        // About 2.4142. With the camera at height 39 and 768 rows, one pixel is 39 / (768 ×
        // 2.4142), or about 0.02103 units, so pixel (0, 0) maps to about (-10.77, 8.08).
        g.invFov = static_cast<float>(1.0 / std::tan(3.14159265358979323846 / 8.0));
        g.view = glm::mat3(1.0f);
    }
};

TEST_F(MouseMappingFixture, WindowPixelsMapOntoThePlayfieldPlane)
{
    struct Case {
        glm::vec2 resolution;
        glm::vec2 mouse;
    };
    const Case cases[] = {
        {{1024, 768}, {512, 384}}, {{1024, 768}, {0, 0}},     {{1024, 768}, {1023, 767}},
        {{1600, 900}, {800, 450}}, {{1600, 900}, {1600, 0}}, {{1600, 900}, {100, 800}},
    };
    const Camera& g = systems.scene->camera;
    for (const Case& c : cases) {
        const glm::vec2 p = pointUnderMouse(g, c.resolution, c.mouse.x, c.mouse.y);
        // One pixel is the same distance in x and y, and the centre is (0, 0).
        const float scale = 39.0f / (c.resolution.y * g.invFov);
        EXPECT_NEAR(p.x, (c.mouse.x - c.resolution.x / 2) * scale, 1e-4f);
        // The subtraction is reversed compared with x because window rows count downwards while
        // the playfield's y grows upwards.
        EXPECT_NEAR(p.y, (c.resolution.y / 2 - c.mouse.y) * scale, 1e-4f);
    }
    const glm::vec2 centre = pointUnderMouse(g, {1024, 768}, 512, 384);
    EXPECT_EQ(centre, glm::vec2(0.0f, 0.0f));
}

TEST_F(MainLoopFixture, FlushRemovalsDedupesAndEmptiesEveryStore)
{
    Scene& scene = *systems.scene;
    for (ObjectId id : {3u, 5u, 8u})
        ASSERT_TRUE(addToScene(scene, id, ObjectType::SNOWBALL, glm::mat4(1.0f)));
    systems.pendingRemovals.reserve(PENDING_REMOVALS_CAPACITY);
    const size_t capacity = systems.pendingRemovals.capacity();
    // Ids 5 and 3 are queued twice and 77 was never added, so the flush must cope with repeats and
    // unknown ids and leave just 8.
    for (ObjectId id : {5u, 3u, 5u, 77u, 3u})
        systems.queueRemoval(id);

    flushRemovals(systems);

    EXPECT_EQ(scene.sceneObjects.size(), 1u);
    EXPECT_NE(scene.sceneObjects.get(8), nullptr);
    EXPECT_TRUE(systems.pendingRemovals.empty());
    // Emptying the queue must keep its reserved memory, so that later removals need not allocate
    // again.
    EXPECT_EQ(systems.pendingRemovals.capacity(), capacity);
}

TEST_F(MainLoopFixture, FlushRemovalsDropsABodyAndTheJointItTookAlong)
{
    Physics& physics = *systems.physics;
    b2Body* body = physics.createHelperBody(0.0f, 4.0f);
    ASSERT_NE(body, nullptr);
    // Registration comes before the joint, which is requested by id alone.
    physics.registerBody(19, body);
    ASSERT_TRUE(physics.createMouseJoint(19));
    systems.queueRemoval(19);
    systems.queueRemoval(19);

    // Box2D destroys a body's joints along with the body, so a joint entry left under this id
    // would point at freed memory. The repeated id must not destroy anything twice.
    flushRemovals(systems);

    EXPECT_EQ(physics.bodies.get(19), nullptr);
    EXPECT_EQ(physics.joints.get(19), nullptr);
    // Asks the Box2D world itself, since an empty table entry alone would not show that the joint
    // is gone.
    EXPECT_EQ(physics.world.GetJointCount(), 0);
}

} // namespace
