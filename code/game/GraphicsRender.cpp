// Placeholder until the render pipeline lands: clears the window.
#include "Graphics.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_opengl.h>

Graphics::Graphics(float width, float height) : resolution(width, height) {}
Graphics::~Graphics() {}
bool Graphics::init() { return true; }
bool Graphics::createRenderTargets() { return true; }
void Graphics::destroyRenderTargets() {}
void Graphics::renderScene() {}
void Graphics::render()
{
    // Set on each frame because followWindowSize may have changed resolution since the last one.
    // The clear below does not depend on it: glClear ignores the viewport.
    glViewport(0, 0, static_cast<GLsizei>(resolution.x), static_cast<GLsizei>(resolution.y));
    glClearColor(0.05f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
