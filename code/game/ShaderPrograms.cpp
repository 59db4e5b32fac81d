/*
 * Turns embedded SPIR-V modules into GL shaders and links one with an already built vertex shader
 * into a program. Both steps report failure by returning false, leaving a zero handle and printing
 * the driver's log. The vertex shader stays the caller's on every path, so one can serve several
 * programs, while the fragment shader lives only as long as the link.
 */
#include "ShaderPrograms.h"

#include <cstdio>
#include <vector>

#include "GlFunctions.h"

bool buildShader(const EmbeddedShader& shader, uint32_t& handleOut)
{
    const SpirvEntryPoints& spirv = spirvEntryPoints();
    GLuint handle = glCreateShader(shader.stage != 0 ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    // The size is in bytes and the module is counted in 32-bit words: 300 words are passed as
    // 1200.
    spirv.shaderBinary(1, &handle, GL_SHADER_BINARY_FORMAT_SPIR_V, shader.code,
                       static_cast<GLsizei>(shader.codeWords * 4));
    // For a SPIR-V shader this call sets the compile status, so the query has to follow it.
    spirv.specializeShader(handle, shader.entryPoint, 0, nullptr, nullptr);

    GLint compiled = GL_FALSE;
    glGetShaderiv(handle, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        GLint logLength = 0;
        glGetShaderiv(handle, GL_INFO_LOG_LENGTH, &logLength);
        // The extra byte keeps the text terminated even when the driver reports a log length of 0.
        std::vector<GLchar> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetShaderInfoLog(handle, logLength, nullptr, log.data());
        std::printf("Failed to build shader with '%s'\n", log.data());
    }
    checkGLErrors();

    if (!compiled) {
        glDeleteShader(handle);
        handle = 0;
    }
    handleOut = handle;
    return compiled;
}

bool linkProgram(uint32_t vertexShader, const EmbeddedShader& fragment, uint32_t& programOut)
{
    programOut = 0;
    uint32_t fragmentShader = 0;
    if (!buildShader(fragment, fragmentShader)) {
        checkGLErrors();
        return false;
    }

    GLuint program = glCreateProgram();
    glAttachShader(program, fragmentShader);
    glAttachShader(program, vertexShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);

    if (linked) {
        checkGLErrors();
        // A deleted shader lingers while attached, so detaching first lets the fragment shader go
        // at once.
        glDetachShader(program, vertexShader);
        glDetachShader(program, fragmentShader);
        glDeleteShader(fragmentShader);
        programOut = program;
        return true;
    }

    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<GLchar> log(static_cast<size_t>(logLength) + 1, '\0');
    glGetProgramInfoLog(program, logLength, nullptr, log.data());
    std::printf("Failed to link shader with '%s'\n", log.data());
    glDeleteProgram(program);
    glDeleteShader(fragmentShader);
    checkGLErrors();
    return false;
}
