#pragma once
// Notices when another program destroys the game's window (xdotool
// windowclose, a crashed window manager): Allegro sends no event for it and
// would keep drawing into nothing.  It asks the X server on a connection of
// its own, so Allegro's connection and its lock are left alone.
#include <X11/Xlib.h>

struct ALLEGRO_DISPLAY;

class WindowWatch {
public:
    explicit WindowWatch(ALLEGRO_DISPLAY* display);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // False once the window is gone; true while it exists or when the
    // server cannot be asked.  Its BadWindow error goes to the process's X
    // error handler, which must not exit (see createGameDisplay).
    bool windowExists();

private:
    Display* connection = nullptr;
    Window window = 0;
};
