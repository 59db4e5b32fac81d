// F11 and Alt+Enter, through the event handler, on the game's window: the
// window becomes a full-screen one and back, and the render targets, the
// menus' size and the mouse mapping follow it with no GL error.  Xvfb has no
// window manager, and without one a full-screen request does nothing, so the
// test runs a stand-in that does what desktop window managers do with it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "Camera.h"
#include "FullScreen.h"
#include "GameplayFixture.h"
#include "GlTestContext.h"
#include "MainLoop.h"

// After GoogleTest: Xlib's macros (None, Bool) break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>

namespace {

// Maps and configures windows as asked, and on a _NET_WM_STATE full-screen
// request covers the screen with the window, borderless as every window here
// is, and gives it its last size and place back when asked to leave.
class StandInWindowManager {
public:
    StandInWindowManager() : x(XOpenDisplay(nullptr))
    {
        if (!x)
            return;
        wmState = XInternAtom(x, "_NET_WM_STATE", False);
        fullScreenAtom = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
        XSelectInput(x, DefaultRootWindow(x), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(x, False);
        thread = std::thread([this] { run(); });
    }
    ~StandInWindowManager()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (x)
            XCloseDisplay(x);
    }
    bool running() const { return x != nullptr; }

private:
    struct Saved {
        bool full = false;
        int x = 0, y = 0;
        unsigned width = 0, height = 0;
    };

    void run()
    {
        while (!stop) {
            while (XPending(x)) {
                XEvent event;
                XNextEvent(x, &event);
                handle(event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void handle(const XEvent& event)
    {
        if (event.type == MapRequest) {
            XMapWindow(x, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = event.xconfigurerequest;
            XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
            XConfigureWindow(x, r.window, static_cast<unsigned>(r.value_mask), &changes);
        } else if (event.type == ClientMessage && event.xclient.message_type == wmState &&
                   (Atom(event.xclient.data.l[1]) == fullScreenAtom || Atom(event.xclient.data.l[2]) == fullScreenAtom)) {
            Saved& saved = windows[event.xclient.window];
            const long action = event.xclient.data.l[0]; // 0 leave, 1 enter, 2 toggle
            const bool want = action == 2 ? !saved.full : action == 1;
            if (want == saved.full)
                return;
            const Window window = event.xclient.window;
            if (want) {
                Window root;
                unsigned border, depth;
                XGetGeometry(x, window, &root, &saved.x, &saved.y, &saved.width, &saved.height, &border, &depth);
                const Screen* screen = DefaultScreenOfDisplay(x);
                XMoveResizeWindow(x, window, 0, 0, unsigned(screen->width), unsigned(screen->height));
                XChangeProperty(x, window, wmState, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&fullScreenAtom), 1);
            } else {
                XMoveResizeWindow(x, window, saved.x, saved.y, saved.width, saved.height);
                XChangeProperty(x, window, wmState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
            }
            saved.full = want;
        }
        XFlush(x);
    }

    Display* x = nullptr;
    Atom wmState = 0, fullScreenAtom = 0;
    std::map<Window, Saved> windows;
    std::atomic<bool> stop{false};
    std::thread thread;
};

class FullScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = gltest::display();
        ASSERT_NE(display, nullptr) << "no OpenGL 4.6 context";
        ASSERT_TRUE(world.start());
        ASSERT_TRUE(world.graphics().init());
        // A quarter of each side: the software renderer draws a full-screen
        // frame in seconds, and the targets follow the window all the same.
        world.graphics().setRenderScale(0.25f);
        queue = al_create_event_queue();
        al_register_event_source(queue, al_get_display_event_source(display));
    }
    void TearDown() override { al_destroy_event_queue(queue); }

    // An event for the handler, as Allegro's keyboard sends it.
    void press(unsigned type, int keycode, unsigned modifiers = 0, bool repeat = false)
    {
        ALLEGRO_EVENT event{};
        event.type = type;
        event.keyboard.display = display;
        event.keyboard.keycode = keycode;
        event.keyboard.modifiers = modifiers;
        event.keyboard.repeat = repeat;
        handleEvent(event, game);
    }
    // What the window sent meanwhile (the resize), to the handler too.
    void drainWindowEvents()
    {
        ALLEGRO_EVENT event;
        while (al_get_next_event(queue, &event))
            handleEvent(event, game);
    }
    bool fullScreen() const { return (al_get_display_flags(display) & ALLEGRO_FULLSCREEN_WINDOW) != 0; }

    // The window, the renderer, its targets and the mouse mapping all at `size`.
    void expectEverythingAt(glm::uvec2 size)
    {
        EXPECT_EQ(al_get_display_width(display), int(size.x));
        EXPECT_EQ(al_get_display_height(display), int(size.y));
        EXPECT_EQ(world.graphics().resolution, glm::vec2(size));
        EXPECT_EQ(gltest::textureSize(world.graphics().sceneTexture), size / 4u);
        EXPECT_EQ(gltest::textureSize(world.graphics().brightTextures[0]), size / 4u);
        const glm::vec2 centre =
            pointUnderMouse(world.scene().camera, world.graphics().resolution, size.x / 2.0f, size.y / 2.0f);
        EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
        world.graphics().render();
        EXPECT_TRUE(gltest::takeGLErrors().empty());
    }

    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_EVENT_QUEUE* queue = nullptr;
    HeadlessGame world;
    Game& game = world.game;
};

TEST_F(FullScreen, F11AndAltEnterSwitchToTheWholeScreenAndBackToTheLastSize)
{
    StandInWindowManager manager;
    ASSERT_TRUE(manager.running());
    // The player made the window smaller first.
    ASSERT_TRUE(al_resize_display(display, 800, 600));
    drainWindowEvents();
    followWindowSize(display, world.graphics());
    expectEverythingAt({800, 600});

    press(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_F11);
    EXPECT_TRUE(fullScreen());
    expectEverythingAt({1280, 1024}); // the virtual screen
    drainWindowEvents();
    expectEverythingAt({1280, 1024});

    press(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_F11);
    EXPECT_FALSE(fullScreen());
    drainWindowEvents();
    expectEverythingAt({800, 600});

    press(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_ENTER, ALLEGRO_KEYMOD_ALT);
    EXPECT_TRUE(fullScreen());
    drainWindowEvents();
    expectEverythingAt({1280, 1024});
    press(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_PAD_ENTER, ALLEGRO_KEYMOD_ALT);
    EXPECT_FALSE(fullScreen());
    drainWindowEvents();
    expectEverythingAt({800, 600});
}

TEST(FullScreenKeys, OnlyF11AndAFreshAltEnterSwitch)
{
    const struct {
        unsigned type;
        int keycode;
        unsigned modifiers;
        bool repeat;
        bool toggles;
    } cases[] = {
        {ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_F11, 0, false, true},
        {ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_F11, 0, false, false},
        {ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_ENTER, ALLEGRO_KEYMOD_ALT, false, true},
        {ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_PAD_ENTER, ALLEGRO_KEYMOD_ALT | ALLEGRO_KEYMOD_SHIFT, false, true},
        {ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_ENTER, ALLEGRO_KEYMOD_ALT, true, false}, // held: its repeats
        {ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_ENTER, 0, false, false},
        {ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_ENTER, ALLEGRO_KEYMOD_CTRL, false, false},
        {ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ENTER, 0, false, false},
        {ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_SPACE, ALLEGRO_KEYMOD_ALT, false, false},
    };
    for (const auto& c : cases) {
        ALLEGRO_EVENT event{};
        event.type = c.type;
        event.keyboard.keycode = c.keycode;
        event.keyboard.modifiers = c.modifiers;
        event.keyboard.repeat = c.repeat;
        EXPECT_EQ(isFullScreenToggle(event), c.toggles) << c.type << " key " << c.keycode << " mod " << c.modifiers;
    }
}

} // namespace
