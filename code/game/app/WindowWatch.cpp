/*
 * Holds an X connection from construction to destruction and probes the window by requesting its
 * attributes, where a zero status means it is gone.
 */
#include "WindowWatch.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_x.h>

WindowWatch::WindowWatch(ALLEGRO_DISPLAY* display)
    : connection(XOpenDisplay(nullptr)), window(al_get_x_window_id(display))
{
}

WindowWatch::~WindowWatch()
{
    if (connection)
        XCloseDisplay(connection);
}

bool WindowWatch::windowExists()
{
    if (!connection || window == 0)
        return true;
    XWindowAttributes attributes;
    return XGetWindowAttributes(connection, window, &attributes) != 0;
}
