#pragma once
// The renderer's view of OpenGL: Allegro's loader for everything it knows,
// plus the two SPIR-V entry points of OpenGL 4.6, which it does not know and
// which are looked up by name.  (Never mix this with <GL/glext.h>.)
// Allegro declares the GL 2.0+ functions only for "unstable" users.
#ifndef ALLEGRO_UNSTABLE
#define ALLEGRO_UNSTABLE
#endif
#include <allegro5/allegro.h>
#include <allegro5/allegro_opengl.h>

#ifndef GL_SHADER_BINARY_FORMAT_SPIR_V
#define GL_SHADER_BINARY_FORMAT_SPIR_V 0x9551
#endif

using GlShaderBinaryFn = void(APIENTRY*)(GLsizei count, const GLuint* shaders, GLenum binaryFormat,
                                         const void* binary, GLsizei length);
using GlSpecializeShaderFn = void(APIENTRY*)(GLuint shader, const char* entryPoint, GLuint constantCount,
                                             const GLuint* constantIndices, const GLuint* constantValues);

struct SpirvEntryPoints {
    GlShaderBinaryFn shaderBinary;
    GlSpecializeShaderFn specializeShader;
};

// Looked up on the first call (a GL context must be current), then kept for
// the whole process.
const SpirvEntryPoints& spirvEntryPoints();

// Image load/store (OpenGL 4.2), which Allegro's loader does not know either.
using GlBindImageTextureFn = void(APIENTRY*)(GLuint unit, GLuint texture, GLint level, GLboolean layered,
                                             GLint layer, GLenum access, GLenum format);
using GlMemoryBarrierFn = void(APIENTRY*)(GLbitfield barriers);

#ifndef GL_ALL_BARRIER_BITS
#define GL_ALL_BARRIER_BITS 0xFFFFFFFF
#endif
#ifndef GL_TEXTURE_FETCH_BARRIER_BIT
#define GL_TEXTURE_FETCH_BARRIER_BIT 0x00000008
#endif
#ifndef GL_SHADER_IMAGE_ACCESS_BARRIER_BIT
#define GL_SHADER_IMAGE_ACCESS_BARRIER_BIT 0x00000020
#endif

struct ImageEntryPoints {
    GlBindImageTextureFn bindImageTexture;
    GlMemoryBarrierFn memoryBarrier;
};

// Looked up like spirvEntryPoints().
const ImageEntryPoints& imageEntryPoints();

// A GL error is a programming error: prints "OpenGL Error %u" per pending
// error, then breaks into the debugger (which ends the process without one).
void checkGLErrors();

// Forgets errors that were left pending by someone else (Allegro's context
// set-up leaves one behind in a core context).
void discardPendingGLErrors();
