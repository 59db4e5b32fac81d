#pragma once
// The probe compute shader of the scene shader tests: it includes the scene
// shader's own files and evaluates one function per invocation, so tests can
// check the library and the shapes on the GPU.  Needs the GL test context.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "GlFunctions.h"
#include "GlTestContext.h"
#include "RenderResources.h"
#include "spirv_scene_library_probe_comp.h"

namespace probe {

// b.w of a probe; SHAPE takes b = (mesh type, sub-type, time); FLAKE_REACH
// takes b.x = sub-type and gives (half depth, shell radius, distance
// shortfall); FLAKE_SPAN takes a = (origin, half depth), b = direction and
// gives (tIn, tOut, 1 if met).
enum ProbeFunction {
    BOX = 0,
    CONE = 1,
    MOD_INTERVAL = 2,
    MOD_POLAR = 3,
    MIRROR = 4,
    NOISE = 5,
    SHAPE = 6,
    FLAKE_REACH = 7,
    FLAKE_SPAN = 8
};

struct Vec4 {
    float x, y, z, w;
};

struct Probe {
    Vec4 a;
    Vec4 b; // b.w = function
};

using GlMemoryBarrierFn = void(APIENTRY*)(GLbitfield barriers);
constexpr GLbitfield BUFFER_UPDATE_BARRIER_BIT = 0x00000200;

// A compute program from SPIR-V words; 0 when GL or the module fails.
inline GLuint computeProgram(const uint32_t* words, size_t bytes)
{
    const SpirvEntryPoints& spirv = spirvEntryPoints();
    GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    spirv.shaderBinary(1, &shader, GL_SHADER_BINARY_FORMAT_SPIR_V, words, static_cast<GLsizei>(bytes));
    spirv.specializeShader(shader, "main", 0, nullptr, nullptr);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
        return GLuint(0);
    GLuint linked = glCreateProgram();
    glAttachShader(linked, shader);
    glLinkProgram(linked);
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    glDeleteShader(shader);
    return ok ? linked : GLuint(0);
}

// Builds the probe program once; null program when GL or the module fails.
inline GLuint probeProgram()
{
    static GLuint program = computeProgram(spirv_scene_library_probe_comp, sizeof(spirv_scene_library_probe_comp));
    return program;
}

inline GLuint noiseTexture()
{
    static GLuint texture = [] {
        uint32_t made = 0;
        createNoiseTexture(made);
        return GLuint(made);
    }();
    return texture;
}

inline GLuint storageBuffer(const void* data, size_t bytes)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_COPY);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return buffer;
}

// Runs every probe in one dispatch; one result per probe.
inline std::vector<Vec4> runProbes(const std::vector<Probe>& probes)
{
    GLuint input = storageBuffer(probes.data(), probes.size() * sizeof(Probe));
    GLuint output = storageBuffer(nullptr, probes.size() * sizeof(Vec4));
    glUseProgram(probeProgram());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, noiseTexture());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, input);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, output);
    glDispatchCompute(static_cast<GLuint>((probes.size() + 63) / 64), 1, 1); // groups of 64
    auto memoryBarrier = reinterpret_cast<GlMemoryBarrierFn>(al_get_opengl_proc_address("glMemoryBarrier"));
    memoryBarrier(BUFFER_UPDATE_BARRIER_BIT);

    std::vector<Vec4> results(probes.size());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, output);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(results.size() * sizeof(Vec4)),
                       results.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteBuffers(1, &input);
    glDeleteBuffers(1, &output);
    return results;
}

// Tests that run the probe: skipped without a GL 4.6 context, and every
// test must leave no GL error behind.
class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gltest::display()) {
            GTEST_SKIP() << "no OpenGL 4.6 context";
        }
        ASSERT_NE(probeProgram(), 0u) << "the probe shader did not build";
        ASSERT_NE(noiseTexture(), 0u);
    }
    void TearDown() override
    {
        if (gltest::display()) {
            EXPECT_TRUE(gltest::takeGLErrors().empty());
        }
    }
};

} // namespace probe
