#include "FullScreen.h"

#include <allegro5/allegro.h>

#include "Graphics.h"
#include "MainLoop.h"

bool isFullScreenToggle(const ALLEGRO_EVENT& event)
{
    if (event.type == ALLEGRO_EVENT_KEY_DOWN)
        return event.keyboard.keycode == ALLEGRO_KEY_F11;
    // Allegro tells the modifiers held only with character events.
    if (event.type != ALLEGRO_EVENT_KEY_CHAR || event.keyboard.repeat ||
        !(event.keyboard.modifiers & ALLEGRO_KEYMOD_ALT))
        return false;
    return event.keyboard.keycode == ALLEGRO_KEY_ENTER || event.keyboard.keycode == ALLEGRO_KEY_PAD_ENTER;
}

void toggleFullScreen(ALLEGRO_DISPLAY* display, Graphics& graphics)
{
    if (!display)
        return;
    const bool full = (al_get_display_flags(display) & ALLEGRO_FULLSCREEN_WINDOW) != 0;
    // Allegro waits here (up to a second) for the window manager's resize.
    if (!al_set_display_flag(display, ALLEGRO_FULLSCREEN_WINDOW, !full))
        return;
    // The resize event that follows finds the targets already at this size.
    followWindowSize(display, graphics);
}
