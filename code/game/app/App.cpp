#include "App.h"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>
#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>

#include "Audio.h"
#include "AudioOutput.h"
#include "CloseRequests.h"
#include "Game.h"
#include "Gameplay.h"
#include "Graphics.h"
#include "MainLoop.h"
#include "Physics.h"
#include "Scene.h"
#include "Ui.h"
#include "WindowIcons.h"
#include "WindowWatch.h"

namespace {

// Allegro installs no X error handler, and Xlib's default one exits the
// process from inside Allegro (a driver without OpenGL 4.6 answers the
// context request with GLXBadFBConfig), which can then hang in Allegro's
// exit handlers.  This handler only swallows the error: display creation
// then fails normally.  It stays installed, because tearing down the failed
// window raises a second error.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// How long the sound output may take to stop at exit; it takes milliseconds
// unless Allegro's OpenAL driver lost its wake-up (see AudioOutput.h).
constexpr std::chrono::milliseconds AUDIO_STOP_LIMIT{2000};

void uninstallSubsystems()
{
    al_uninstall_joystick();
    uninstallAudioWithin(AUDIO_STOP_LIMIT); // a stuck stop ends the process here
    al_uninstall_keyboard();
    al_uninstall_mouse();
    al_uninstall_system();
}

// Another program destroyed the window.  Tearing down GL objects, the
// context or the display without their window can crash Mesa's software
// renderer (a stack overrun seen in swrast), and the process is ending
// anyway: only the sound is stopped, and the process ends here.
[[noreturn]] void endWithoutWindow()
{
    uninstallAudioWithin(AUDIO_STOP_LIMIT);
    std::fflush(stdout);
    std::_Exit(EXIT_QUIT);
}

// A close request came while the game was starting: what was made so far
// is taken down as at the end of a game.
StartUp closedDuringStartUp(GameRun& run)
{
    shutDownGame(run);
    return StartUp::CLOSED;
}

void loadTracks(Audio& audio)
{
    for (uint32_t t = 0; t < AUDIO_TRACK_COUNT; ++t) {
        const AudioTrack track = static_cast<AudioTrack>(t);
        const int32_t index = audio.addTrack(trackData(track), trackSampleCount(track));
        assert(index == static_cast<int32_t>(t));
        (void)index;
    }
}

// Renderer (then the scene it draws), physics and sound, in shutdown order;
// absent ones are skipped.
void destroySystemParts(Systems& systems)
{
    delete systems.graphics;
    delete systems.scene;
    delete systems.physics;
    delete systems.audio;
    systems.graphics = nullptr;
    systems.scene = nullptr;
    systems.physics = nullptr;
    systems.audio = nullptr;
}

ALLEGRO_EVENT_QUEUE* createEventQueue(ALLEGRO_DISPLAY* display, Game& game)
{
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    al_register_event_source(queue, al_get_mouse_event_source());
    al_register_event_source(queue, al_get_keyboard_event_source());
    al_register_event_source(queue, al_get_display_event_source(display));
    if (al_is_joystick_installed() && al_get_num_joysticks() > 0) {
        al_register_event_source(queue, al_get_joystick_event_source());
        game.joystick = al_get_joystick(0);
    }
    return queue;
}

bool initAllegroOnce()
{
    if (!al_init())
        return false;
    if (!al_install_mouse()) {
        al_uninstall_system();
        return false;
    }
    if (!al_install_keyboard()) {
        al_uninstall_mouse();
        al_uninstall_system();
        return false;
    }
    if (!al_install_audio()) {
        al_uninstall_keyboard();
        al_uninstall_mouse();
        al_uninstall_system();
        return false;
    }
    if (!al_install_joystick()) {
        al_uninstall_audio();
        al_uninstall_keyboard();
        al_uninstall_mouse();
        al_uninstall_system();
        return false;
    }
    return true;
}

} // namespace

// On a busy virtual X server the mouse driver's set-up fails now and then
// (seen about once in 40 starts) and succeeds when tried again; a failing
// start is rare enough that a short pause and two more tries cost nothing.
bool initAllegro()
{
    constexpr int ATTEMPTS = 3;
    for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        if (initAllegroOnce())
            return true;
        if (attempt < ATTEMPTS)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void uninstallAllegro() { uninstallSubsystems(); }

ALLEGRO_DISPLAY* createGameDisplay()
{
    al_set_new_display_option(ALLEGRO_OPENGL_MAJOR_VERSION, 4, ALLEGRO_REQUIRE);
    al_set_new_display_option(ALLEGRO_OPENGL_MINOR_VERSION, 6, ALLEGRO_REQUIRE);
    al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_OPENGL | ALLEGRO_RESIZABLE | ALLEGRO_OPENGL_3_0 |
                             ALLEGRO_OPENGL_FORWARD_COMPATIBLE);
    XSetErrorHandler(ignoreXError);
    return al_create_display(1024, 768);
}

bool initSystems(Systems& systems)
{
    systems.nextObjectId = 0;
    systems.scene = new Scene();
    systems.graphics = new Graphics(*systems.scene, 1024.0f, 768.0f);
    if (!systems.graphics->init()) {
        std::printf("Graphics failed to initialize.\n");
        delete systems.graphics;
        systems.graphics = nullptr;
        return false;
    }
    systems.physics = createPhysics();
    if (!systems.physics)
        return false;
    systems.audio = Audio::create();
    if (!systems.audio)
        return false;
    if (systems.pendingRemovals.capacity() < PENDING_REMOVALS_CAPACITY)
        systems.pendingRemovals.reserve(PENDING_REMOVALS_CAPACITY);
    return true;
}

StartUp startGame(GameRun& run)
{
    if (!initAllegro()) {
        std::printf("Failed to initialize allegro.\n");
        return StartUp::FAILED;
    }

    ALLEGRO_DISPLAY* display = createGameDisplay();
    if (!display) {
        std::printf("Failed to create display.\n");
        uninstallSubsystems();
        return StartUp::FAILED;
    }
    // Listening starts before anything slow: a close or a resize that the
    // window manager sends in the first half second is not lost.  A close
    // that came while the window was being made has no event (see
    // CloseRequests.h); from here on start-up stops at the next step after
    // a close, the way a close in the game ends it.
    Game& game = run.game;
    run.display = display;
    run.queue = createEventQueue(display, game);
    al_set_window_title(display, "Brimblefrost!");
    setWindowIcons(display);
    if (closeRequested())
        return closedDuringStartUp(run);

    game.systems = new Systems();
    if (!initSystems(*game.systems)) {
        std::printf("Failed to initialize game->\n");
        destroySystemParts(*game.systems); // what was built, while its GL context lives
        delete game.systems;
        game.systems = nullptr;
        al_destroy_event_queue(run.queue);
        al_destroy_display(display);
        run.queue = nullptr;
        run.display = nullptr;
        uninstallSubsystems();
        return StartUp::FAILED;
    }
    if (closeRequested())
        return closedDuringStartUp(run);
    loadTracks(*game.systems->audio);
    initUi(display, game);
    run.window = new WindowWatch(display);
    if (!run.window->windowExists())
        endWithoutWindow();
    followWindowSize(display, *game.systems->graphics); // resized before the queue listened
    if (closeRequested())
        return closedDuringStartUp(run);
    setUpLevel(game);
    return StartUp::STARTED;
}

void shutDownGame(GameRun& run)
{
    Game& game = run.game;
    delete run.window;
    run.window = nullptr;
    if (game.systems)
        destroySystemParts(*game.systems);
    if (game.imguiContext)
        shutdownUi(game);
    delete game.systems;
    game.systems = nullptr;
    al_destroy_event_queue(run.queue);
    al_destroy_display(run.display);
    run.queue = nullptr;
    run.display = nullptr;
    uninstallSubsystems();
}

int runGame()
{
    GameRun run;
    switch (startGame(run)) {
    case StartUp::FAILED: return EXIT_START_FAILED;
    case StartUp::CLOSED: return EXIT_QUIT;
    case StartUp::STARTED: break;
    }
    while (run.game.state != GameState::QUIT) {
        runFrame(run.queue, run.display, run.game, run.timing);
        if (!run.window->windowExists())
            endWithoutWindow(); // destroyed from outside: as a close request
    }
    shutDownGame(run);
    return EXIT_QUIT;
}
