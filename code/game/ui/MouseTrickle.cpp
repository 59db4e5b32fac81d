#include "MouseTrickle.h"

#include <cfloat>

#include <allegro5/allegro.h>
#include <imgui.h>

namespace {

bool isButton(const ALLEGRO_EVENT& event)
{
    return event.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN || event.type == ALLEGRO_EVENT_MOUSE_BUTTON_UP;
}

bool isMove(const ALLEGRO_EVENT& event)
{
    switch (event.type) {
    case ALLEGRO_EVENT_MOUSE_AXES:
    case ALLEGRO_EVENT_MOUSE_WARPED:
    case ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY:
    case ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY: return true;
    default: return false;
    }
}

// Allegro counts buttons from 1; -1 for those ImGui does not take.
int buttonIndex(const ALLEGRO_EVENT& event)
{
    const unsigned button = event.mouse.button;
    return button >= 1 && button <= 5 ? static_cast<int>(button) - 1 : -1;
}

} // namespace

bool MouseTrickle::waits(const ALLEGRO_EVENT& event) const
{
    if (isMove(event))
        return (pressed | released) != 0; // the pointer stays where a button changed
    if (!isButton(event))
        return false;
    // A press and its release go in frames of their own, so ImGui sees both.
    const int b = buttonIndex(event);
    const uint32_t opposite = event.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN ? released : pressed;
    return b >= 0 && (opposite & (1u << b)) != 0;
}

bool MouseTrickle::feed(const ALLEGRO_EVENT& event)
{
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case ALLEGRO_EVENT_MOUSE_AXES:
    case ALLEGRO_EVENT_MOUSE_WARPED:
        io.MouseWheel += static_cast<float>(event.mouse.dz);
        io.MouseWheelH -= static_cast<float>(event.mouse.dw);
        [[fallthrough]];
    case ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY:
        io.MousePos = ImVec2(static_cast<float>(event.mouse.x), static_cast<float>(event.mouse.y));
        return true;
    case ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY: io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX); return true;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP: break;
    default: return false;
    }
    const int b = buttonIndex(event);
    if (b < 0)
        return true;
    const bool down = event.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN;
    // ImGui's own record of the press: down for exactly one frame so far,
    // and where.
    const bool pressShownLastFrame = io.MouseDown[b] && io.MouseDownDuration[b] == 0.0f;
    io.MousePos = !down && pressShownLastFrame
                      ? io.MouseClickedPos[b]
                      : ImVec2(static_cast<float>(event.mouse.x), static_cast<float>(event.mouse.y));
    io.MouseDown[b] = down;
    (down ? pressed : released) |= 1u << b;
    return true;
}
