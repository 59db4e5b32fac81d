#pragma once
// A window with the game's OpenGL 4.6 context, for tests that need GL.  Such
// tests are listed in GL_TESTS, so they run under a private Xvfb with Mesa's
// 4.6 override.  The window is made on first use, 1024 x 768 like the game's,
// and stays open (and its context current) until the process ends.
#include <cstdint>
#include <vector>

#ifndef ALLEGRO_UNSTABLE
#define ALLEGRO_UNSTABLE // for Allegro's GL 2.0+ declarations
#endif
#include <X11/Xlib.h>
#include <allegro5/allegro.h>
#include <allegro5/allegro_opengl.h>

namespace gltest {

// Without this, an X error during context creation exits the process from
// inside Xlib; with it, al_create_display just fails.
inline int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The game's display; null when no OpenGL 4.6 context can be had.
inline ALLEGRO_DISPLAY* display()
{
    static ALLEGRO_DISPLAY* made = [] {
        if (!al_init())
            return static_cast<ALLEGRO_DISPLAY*>(nullptr);
        al_set_new_display_option(ALLEGRO_OPENGL_MAJOR_VERSION, 4, ALLEGRO_REQUIRE);
        al_set_new_display_option(ALLEGRO_OPENGL_MINOR_VERSION, 6, ALLEGRO_REQUIRE);
        al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_OPENGL | ALLEGRO_RESIZABLE | ALLEGRO_OPENGL_3_0 |
                                 ALLEGRO_OPENGL_FORWARD_COMPATIBLE);
        XSetErrorHandler(ignoreXError);
        ALLEGRO_DISPLAY* d = al_create_display(1024, 768);
        // Allegro's own set-up may leave errors pending; they are not the test's.
        if (d)
            while (glGetError() != GL_NO_ERROR) {
            }
        return d;
    }();
    return made;
}

// Every pending GL error, oldest first; afterwards none is pending.
inline std::vector<GLenum> takeGLErrors()
{
    std::vector<GLenum> errors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        errors.push_back(e);
    return errors;
}

} // namespace gltest
