/*
 * Looks up the GL entry points that Allegro's loader lacks, and drains GL's pending errors either
 * fatally or silently.
 */
#include "GlFunctions.h"

#include <cstdio>

#include "InvariantCheck.h"

const SpirvEntryPoints& spirvEntryPoints()
{
    // Whatever the first call finds, null included, is what every later call gets.
    static const SpirvEntryPoints entryPoints = {
        reinterpret_cast<GlShaderBinaryFn>(al_get_opengl_proc_address("glShaderBinary")),
        reinterpret_cast<GlSpecializeShaderFn>(al_get_opengl_proc_address("glSpecializeShader")),
    };
    return entryPoints;
}

const ImageEntryPoints& imageEntryPoints()
{
    static const ImageEntryPoints entryPoints = {
        reinterpret_cast<GlBindImageTextureFn>(al_get_opengl_proc_address("glBindImageTexture")),
        reinterpret_cast<GlMemoryBarrierFn>(al_get_opengl_proc_address("glMemoryBarrier")),
    };
    return entryPoints;
}

void checkGLErrors()
{
    bool failed = false;
    // glGetError returns one recorded error and clears it, so the loop prints them all before the
    // trap below.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        std::printf("OpenGL Error %u\n", static_cast<unsigned>(error));
        failed = true;
    }
    if (failed)
        invariantFailed(""); // the same trap as the invariant checks; the lines above say why
}

void discardPendingGLErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}
