/*
 * Turns embedded SPIR-V modules into linked GL programs and reads back which uniform locations
 * they kept. linkProgram makes its fragment shader through buildShader and joins it to a vertex
 * shader the caller owns, so one vertex shader can serve many programs. A failed build or link
 * prints its log, frees the objects made for it and yields handle 0. activeUniformLocations is
 * meant for a program that has linked.
 */
#include "ShaderPrograms.h"

#include <cstdio>
#include <string>
#include <vector>

#include "GlFunctions.h"

namespace {

std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length is 0 when there is no log; the extra byte keeps the buffer non-empty and the text
    // terminated.
    std::vector<GLchar> log(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.data();
}

// Every message the driver has logged for debug output, oldest first, one
// per line; afterwards the log is empty.
std::string takeDriverMessages()
{
    std::string messages;
    GLint length = 0;
    glGetIntegerv(GL_DEBUG_NEXT_LOGGED_MESSAGE_LENGTH, &length);
    while (length > 0) {
        std::vector<GLchar> text(static_cast<size_t>(length) + 1, '\0');
        // Fetching a message removes it from the log, which is what ends this loop. A buffer too
        // small for the message would leave it there.
        glGetDebugMessageLog(1, length, nullptr, nullptr, nullptr, nullptr, nullptr, text.data());
        if (!messages.empty())
            messages += '\n';
        messages += text.data();
        glGetIntegerv(GL_DEBUG_NEXT_LOGGED_MESSAGE_LENGTH, &length);
    }
    return messages;
}

} // namespace

bool buildShader(const EmbeddedShader& shader, uint32_t& handleOut, const ShaderConstant* constant)
{
    const SpirvEntryPoints& spirv = spirvEntryPoints();
    GLuint handle = glCreateShader(shader.stage != 0 ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);

    // Mesa rejects a module it cannot use (no entry point for this stage, a
    // malformed binary) with a GL error and an empty info log instead of a
    // failed compile.  That is the module failing, not a renderer bug, so it
    // is reported as a failed build, with the driver's message as the log.
    const bool debugOutputWasOn = glIsEnabled(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT);
    // GL wants the length in bytes: 300 words of 4 bytes are 1200. The binary must be loaded
    // before it is specialized, the step that takes the place of glCompileShader for SPIR-V.
    spirv.shaderBinary(1, &handle, GL_SHADER_BINARY_FORMAT_SPIR_V, shader.code,
                       static_cast<GLsizei>(shader.codeWords * 4));
    if (constant)
        spirv.specializeShader(handle, shader.entryPoint, 1, &constant->id, &constant->value);
    else
        spirv.specializeShader(handle, shader.entryPoint, 0, nullptr, nullptr);
    bool rejected = false;
    // Clears every flag, so a rejected module does not reach checkGLErrors. An error still pending
    // from before this function would count as a rejection too.
    while (glGetError() != GL_NO_ERROR)
        rejected = true;

    GLint compiled = GL_FALSE;
    glGetShaderiv(handle, GL_COMPILE_STATUS, &compiled);
    const bool built = compiled && !rejected;
    // Taken after a success as well, which empties the log so that a later failure is not printed
    // with this build's messages.
    const std::string driverMessages = takeDriverMessages();
    if (!debugOutputWasOn)
        glDisable(GL_DEBUG_OUTPUT);
    if (!built) {
        std::string log = shaderInfoLog(handle);
        if (log.empty())
            log = driverMessages;
        std::printf("Failed to build shader with '%s'\n", log.c_str());
    }
    checkGLErrors();

    if (!built) {
        glDeleteShader(handle);
        handle = 0;
    }
    handleOut = handle;
    return built;
}

bool linkProgram(uint32_t vertexShader, const EmbeddedShader& fragment, uint32_t& programOut,
                 const ShaderConstant* constant)
{
    // Zeroed first so that each failing return leaves 0; a program already held here is not
    // deleted.
    programOut = 0;
    uint32_t fragmentShader = 0;
    if (!buildShader(fragment, fragmentShader, constant)) {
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
        // The linked program keeps its own executable. Detaching leaves the vertex shader free for
        // the next link and lets the fragment shader's deletion take effect at once.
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

UniformLocations activeUniformLocations(uint32_t program)
{
    UniformLocations locations;
    GLint count = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint index = 0; index < count; ++index) {
        const GLenum properties[3] = {GL_LOCATION, GL_ARRAY_SIZE, GL_TYPE};
        GLint values[3] = {-1, 0, 0};
        glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(index), 3, properties, 3, nullptr, values);
        // An array of 3 at location 5 fills entries 5, 6 and 7. Uniforms without a location, such
        // as block members, report -1 and are skipped, as are locations past the end of the table.
        for (GLint element = 0; values[0] >= 0 && element < values[1]; ++element)
            if (size_t(values[0] + element) < locations.types.size())
                locations.types[size_t(values[0] + element)] = static_cast<uint32_t>(values[2]);
    }
    return locations;
}
