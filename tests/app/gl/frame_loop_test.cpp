// The frame loop with its window: processEvents hands queued events to
// Dear ImGui and the game (a click pressed and released within one frame
// stays a click: the release waits for the next frame, and a press counts
// where it was pressed however the pointer moved within that frame, even in
// the menus' first frame), and runFrame runs a whole frame, menus,
// gameplay, picture and removals, as the game does; a resize event rebuilds
// the render targets at the window's size.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <X11/Xlib.h>
#include <allegro5/allegro.h>
#include <allegro5/allegro_x.h>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "GameplayFixture.h"
#include "GlTestContext.h"
#include "LoopTiming.h"
#include "Scene.h"
#include "Ui.h"

namespace {

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = gltest::display();
        ASSERT_NE(display, nullptr) << "no OpenGL 4.6 context";
        ASSERT_TRUE(al_is_keyboard_installed() || al_install_keyboard());
        ASSERT_TRUE(world.start());
        ASSERT_TRUE(world.graphics().init());
        initUi(display, game);
        al_init_user_event_source(&source);
        queue = al_create_event_queue();
        al_register_event_source(queue, &source);
    }
    void TearDown() override
    {
        al_destroy_event_queue(queue);
        al_destroy_user_event_source(&source);
        shutdownUi(game);
    }

    // Queues an event as Allegro's own sources would deliver it.
    void queueEvent(unsigned type, int detail = 0)
    {
        ALLEGRO_EVENT event{};
        event.type = type;
        if (type == ALLEGRO_EVENT_KEY_DOWN || type == ALLEGRO_EVENT_KEY_UP)
            event.keyboard.keycode = detail;
        if (type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN || type == ALLEGRO_EVENT_MOUSE_BUTTON_UP) {
            event.mouse.button = static_cast<unsigned>(detail);
            event.mouse.display = display;
        }
        ASSERT_TRUE(al_emit_user_event(&source, &event, nullptr));
    }
    // A mouse event of button 1 at window pixel (x, y).
    void queueMouse(unsigned type, float x, float y)
    {
        ALLEGRO_EVENT event{};
        event.type = type;
        event.mouse.display = display;
        event.mouse.x = static_cast<int>(x);
        event.mouse.y = static_cast<int>(y);
        event.mouse.button = 1;
        ASSERT_TRUE(al_emit_user_event(&source, &event, nullptr));
    }
    // A frame's events and menus, as runFrame has them, without the picture.
    void uiFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            processEvents(queue, game);
            ImGui_ImplOpenGL3_NewFrame();
            ImGui::NewFrame();
            drawUi(display, game, FrameReadout());
        }
    }
    // The middle of "Play!" in the 1024 x 768 main menu, and a point on no button.
    static ImVec2 playButton()
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        return ImVec2(1024.0f / 2.0f - 150.0f + style.WindowPadding.x + 140.0f,
                      768.0f / 2.0f - 150.0f + style.WindowPadding.y + 45.0f);
    }
    static constexpr float OFF_X = 100.0f, OFF_Y = 100.0f;

    unsigned nextQueued()
    {
        ALLEGRO_EVENT event;
        return al_peek_next_event(queue, &event) ? event.type : 0u;
    }

    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_EVENT_SOURCE source{};
    ALLEGRO_EVENT_QUEUE* queue = nullptr;
    HeadlessGame world;
    Game& game = world.game;
    LoopTiming timing;
};

TEST_F(FrameLoop, AClickWithinOneFrameKeepsItsReleaseForTheNext)
{
    queueEvent(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 1);
    queueEvent(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 1);
    queueEvent(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE);
    processEvents(queue, game);
    EXPECT_EQ(nextQueued(), unsigned(ALLEGRO_EVENT_MOUSE_BUTTON_UP)) << "the release went in the press's frame";
    EXPECT_EQ(game.state, GameState::MAIN_MENU) << "events after the held-back release wait too";
    processEvents(queue, game);
    EXPECT_EQ(nextQueued(), 0u);
    EXPECT_EQ(game.state, GameState::QUIT);
}

TEST_F(FrameLoop, AReleaseOfAnotherButtonOrFromAnEarlierFrameGoesAtOnce)
{
    queueEvent(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 1); // pressed in an earlier frame
    queueEvent(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 2);
    queueEvent(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 1);
    processEvents(queue, game);
    EXPECT_EQ(nextQueued(), 0u);
}

// Frames take seconds while the game starts: a click made then waits in the
// queue and reaches the menus in their first frame.
TEST_F(FrameLoop, AClickQueuedThroughStartUpPressesPlayInTheFirstFrames)
{
    const ImVec2 play = playButton();
    queueMouse(ALLEGRO_EVENT_MOUSE_AXES, play.x, play.y);
    queueMouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, play.x, play.y);
    queueMouse(ALLEGRO_EVENT_MOUSE_BUTTON_UP, play.x, play.y);
    uiFrames(3);
    EXPECT_EQ(game.state, GameState::PLAYING);
}

// At a few frames a second, a press, moves and a release fall into one
// frame: the press counts where it was pressed.  A drag off the button over
// several frames is still no click.
TEST_F(FrameLoop, MouseEventsWithinOneFramePressWhereThePressWas)
{
    struct Step {
        unsigned type;
        bool onPlay;
    };
    struct Case {
        const char* name;
        std::vector<Step> queuedInOneFrame;
    };
    const unsigned MOVE = ALLEGRO_EVENT_MOUSE_AXES, DOWN = ALLEGRO_EVENT_MOUSE_BUTTON_DOWN,
                   UP = ALLEGRO_EVENT_MOUSE_BUTTON_UP;
    const Case cases[] = {
        {"press, move off, release", {{MOVE, true}, {DOWN, true}, {MOVE, false}, {UP, false}}},
        {"click, then a move", {{MOVE, true}, {DOWN, true}, {UP, true}, {MOVE, false}}},
        {"move in, click, move out", {{MOVE, false}, {MOVE, true}, {DOWN, true}, {UP, true}, {MOVE, false}}},
    };
    const ImVec2 play = playButton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.state = GameState::MAIN_MENU;
        uiFrames(1);
        for (const Step& s : c.queuedInOneFrame)
            queueMouse(s.type, s.onPlay ? play.x : OFF_X, s.onPlay ? play.y : OFF_Y);
        uiFrames(4);
        EXPECT_EQ(game.state, GameState::PLAYING);
        EXPECT_EQ(nextQueued(), 0u);
    }

    game.state = GameState::MAIN_MENU;
    queueMouse(MOVE, play.x, play.y);
    queueMouse(DOWN, play.x, play.y);
    uiFrames(2);
    queueMouse(MOVE, OFF_X, OFF_Y);
    queueMouse(UP, OFF_X, OFF_Y);
    uiFrames(2);
    EXPECT_EQ(game.state, GameState::MAIN_MENU) << "a press dragged away is let go";
}

// A resize event: the render targets take the window's new size.
TEST_F(FrameLoop, AResizeEventRebuildsTheTargetsAtTheWindowsSize)
{
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const Window window = al_get_x_window_id(display);
    const auto resizeTo = [&](int width, int height) {
        XResizeWindow(x, window, unsigned(width), unsigned(height));
        XSync(x, False);
        // Until Allegro's X thread has seen the new size, as it has when it
        // sends the event.
        for (int i = 0; i < 500; ++i) {
            al_acknowledge_resize(display);
            if (al_get_display_width(display) == width && al_get_display_height(display) == height)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Straight to the handler: a user event source would put itself in
        // the event's source, where a resize names its display.
        ALLEGRO_EVENT event{};
        event.type = ALLEGRO_EVENT_DISPLAY_RESIZE;
        event.display.source = display;
        event.display.width = width;
        event.display.height = height;
        handleEvent(event, game);
    };
    resizeTo(640, 360);
    EXPECT_EQ(world.graphics().resolution, glm::vec2(640.0f, 360.0f));
    EXPECT_EQ(al_get_display_width(display), 640);
    resizeTo(1024, 768);
    EXPECT_EQ(world.graphics().resolution, glm::vec2(1024.0f, 768.0f));
    EXPECT_TRUE(gltest::takeGLErrors().empty());
    XCloseDisplay(x);
}

TEST_F(FrameLoop, RunFramePlaysPausesAndAppliesRemovals)
{
    game.state = GameState::PLAYING;
    const uint32_t frame = game.frameCounter;
    const uint32_t drawn = world.graphics().frameCount;
    const ObjectId flake = world.spawnSnowflake();
    game.systems->queueRemoval(flake);
    runFrame(queue, display, game, timing);
    EXPECT_GT(game.frameCounter, frame) << "a playing frame steps the game";
    EXPECT_GT(world.graphics().frameCount, drawn);
    EXPECT_EQ(world.scene().sceneObjects.get(flake), nullptr) << "queued removals are applied at the frame's end";
    EXPECT_TRUE(game.systems->pendingRemovals.empty());
    EXPECT_TRUE(gltest::takeGLErrors().empty());

    const uint32_t played = game.frameCounter;
    const uint32_t drawnBefore = world.graphics().frameCount;
    queueEvent(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE);
    runFrame(queue, display, game, timing);
    EXPECT_EQ(game.state, GameState::PAUSED);
    EXPECT_EQ(game.frameCounter, played) << "a paused frame plays nothing";
    EXPECT_GT(world.graphics().frameCount, drawnBefore) << "but its picture keeps time";
}

// The frames that fill the kept static scene again (after a resize, a change
// of scale or of the camera) march the static scene: they are no
// measure of the steady frame and must not move the render scale, or the
// scale's new targets would be filled again, and so on down.
TEST_F(FrameLoop, FramesThatFillTheKeptStaticSceneAgainLeaveTheRenderScale)
{
    Graphics& graphics = world.graphics();
    graphics.resolution = {64.0f, 48.0f};
    graphics.destroyRenderTargets();
    ASSERT_TRUE(graphics.createRenderTargets());
    // Every frame looks slow: the clock moves two seconds whenever it is read.
    double now = 1000.0;
    timing.clock = {[&now] { return now += 2.0; }, [&now](double seconds) { now += seconds; }};

    Camera& camera = world.scene().camera;
    for (int frame = 0; frame < 6; ++frame) {
        camera.pos.z += frame % 2 ? 0.001f : -0.001f; // another camera: the kept images start again
        runFrame(queue, display, game, timing);
        EXPECT_TRUE(graphics.refilledStaticScene);
        EXPECT_EQ(graphics.renderScale, 1.0f) << "frame " << frame;
    }
    // The last camera's kept images take a few more frames to fill.
    for (uint32_t frame = 1; frame < graphics.staticFillFrames; ++frame) {
        runFrame(queue, display, game, timing);
        EXPECT_TRUE(graphics.refilledStaticScene);
    }
    EXPECT_EQ(graphics.renderScale, 1.0f);
    runFrame(queue, display, game, timing);
    EXPECT_FALSE(graphics.refilledStaticScene);
    for (int frame = 0; frame < 5; ++frame)
        runFrame(queue, display, game, timing);
    EXPECT_LT(graphics.renderScale, 1.0f) << "slow steady frames do lower it";
    EXPECT_TRUE(gltest::takeGLErrors().empty());
}

} // namespace
