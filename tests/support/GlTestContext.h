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
#include <allegro5/allegro.h>
#include <allegro5/allegro_opengl.h>
#include <glm/vec2.hpp>

#include "App.h"

namespace gltest {

// The game's display; null when no OpenGL 4.6 context can be had.
inline ALLEGRO_DISPLAY* display()
{
    static ALLEGRO_DISPLAY* made = [] {
        if (!al_init())
            return static_cast<ALLEGRO_DISPLAY*>(nullptr);
        ALLEGRO_DISPLAY* d = createGameDisplay();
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

// Width and height of level 0 of a 2-D texture.
inline glm::uvec2 textureSize(GLuint texture)
{
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    return {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
}

// Fills the window's back buffer with magenta, so that whatever a draw
// leaves out shows.
inline void clearWindowToMagenta(uint32_t width, uint32_t height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The window's back buffer as RGB bytes, rows bottom first.
inline std::vector<uint8_t> windowPixels(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace gltest
