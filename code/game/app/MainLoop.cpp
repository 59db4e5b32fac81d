#include "MainLoop.h"

#include <algorithm>

#include <allegro5/allegro.h>
#include <backends/imgui_impl_allegro5.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "Audio.h"
#include "FullScreen.h"
#include "Game.h"
#include "Gameplay.h"
#include "Graphics.h"
#include "LoopTiming.h"
#include "MouseTrickle.h"
#include "Physics.h"
#include "Scene.h"
#include "Ui.h"

void followWindowSize(ALLEGRO_DISPLAY* display, Graphics& graphics)
{
    // Allegro takes the size from the window itself here, not from an event;
    // a window that is already gone has none.
    if (!al_acknowledge_resize(display))
        return;
    const glm::vec2 size{static_cast<float>(al_get_display_width(display)),
                         static_cast<float>(al_get_display_height(display))};
    if (size == graphics.resolution)
        return;
    graphics.resolution = size;
    graphics.destroyRenderTargets();
    graphics.createRenderTargets();
}

void handleEvent(const ALLEGRO_EVENT& event, Game& game)
{
    Graphics& graphics = *game.systems->graphics;
    if (isFullScreenToggle(event))
        toggleFullScreen(event.keyboard.display, graphics);
    if (event.type == ALLEGRO_EVENT_DISPLAY_RESIZE)
        followWindowSize(event.display.source, graphics);
    else
        handleInputEvent(event, game, graphics.resolution);
}

void processEvents(ALLEGRO_EVENT_QUEUE* queue, Game& game)
{
    // Dear ImGui sees the mouse once a frame; the trickle keeps for the next
    // frame what would hide a press or a release (MouseTrickle.h).
    MouseTrickle mouse;
    ALLEGRO_EVENT event;
    while (al_peek_next_event(queue, &event)) {
        if (mouse.waits(event))
            break;
        al_drop_next_event(queue);
        if (!mouse.feed(event))
            ImGui_ImplAllegro5_ProcessEvent(&event);
        handleEvent(event, game);
    }
    if (game.state == GameState::PLAYING)
        readHeldInput(game);
}

void flushRemovals(Systems& systems)
{
    std::vector<ObjectId>& ids = systems.pendingRemovals;
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (systems.scene)
        systems.scene->removeObjects(ids);
    if (systems.physics) {
        systems.physics->removeBodies(ids);
        systems.physics->removeJoints(ids);
    }
    if (systems.audio)
        systems.audio->instances.removeAll(ids);
    ids.clear();
}

uint32_t waitForSteps(LoopTiming& timing)
{
    const double wait = timing.pacer.secondsToNextStep(timing.clock.now());
    if (wait > 0.0)
        timing.clock.sleepFor(wait);
    timing.frameStart = timing.clock.now();
    return timing.pacer.takeSteps(timing.frameStart);
}

uint32_t playSteps(Game& game, uint32_t steps, void (*readHeld)(Game&))
{
    uint32_t i = 0;
    for (; i < steps && game.state == GameState::PLAYING; ++i) {
        if (i > 0) {
            // What the last step removed must not be caught or hit again.
            flushRemovals(*game.systems);
            if (readHeld)
                readHeld(game);
        }
        playFrame(game);
    }
    return i;
}

FrameReadout frameReadout(const LoopTiming& timing, const Graphics& graphics)
{
    FrameReadout readout;
    readout.framesPerSecond = timing.rates.framesPerSecond;
    readout.stepsPerSecond = timing.rates.stepsPerSecond;
    readout.renderScale = graphics.renderScale;
    readout.renderSize = graphics.renderSize();
    return readout;
}

void runFrame(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_DISPLAY* display, Game& game, LoopTiming& timing)
{
    const uint32_t steps = waitForSteps(timing);
    Graphics* graphics = game.systems->graphics;
    // The scale the last frame's time asks for.  Applied here rather than
    // after that frame, so that the shell's check for a window destroyed
    // from outside comes before any render target is remade.
    if (timing.lastFrameSeconds >= 0.0)
        graphics->setRenderScale(timing.scaler.addFrame(timing.lastFrameSeconds, graphics->renderScale));
    processEvents(queue, game);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    drawUi(display, game, frameReadout(timing, *graphics));
    timing.rates.addFrame(timing.frameStart, playSteps(game, steps));
    // The shaders' animation clock keeps real time too, in every state.
    graphics->frameCount += steps;
    graphics->render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    al_flip_display();
    flushRemovals(*game.systems);
    // A frame that filled the kept static scene again is no measure of the
    // steady frame: counted, it would push the scale down, whose new targets
    // would be filled again, and so on.
    timing.lastFrameSeconds = graphics->refilledStaticScene ? -1.0 : timing.clock.now() - timing.frameStart;
}
