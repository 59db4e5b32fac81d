// The scene pass on this machine's renderer.  Needs a display with OpenGL
// 4.6: run it through scripts/test-env.sh --display.
//
// BM_ScenePassAgainstPrevious: the start-up scene and the busy scene (all 256
// entries), the game's scene pass beside the scene shader as it was before it
// was made faster (built from git history), alternating frame by frame in the
// same run; medians of each and their ratio.  The machine is shared and its
// speed swings, so the CPU time of the whole process (the driver's
// rasteriser threads too) is what is compared; wall times are reported too.
//
// BM_StartupSceneFrame: whole frames of the start-up scene with the scene
// shader as the game builds it (BVH-gathered entries) and with a
// benchmark-only build that marches every entry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchTiming.h"
#include "GlTestContext.h"
#include "BusyScene.h"
#include "StartupScene.h"
#include "EmbeddedShaders.h"
#include "GlFunctions.h"
#include "Graphics.h"
#include "RenderResources.h"
#include "Scene.h"
#include "ShaderPrograms.h"
#include "spirv_scene_every_entry_frag.h"
#ifdef HAVE_PREVIOUS_SCENE_SHADER
#include "spirv_scene_previous_frag.h"
#endif

namespace {

// A scene program from a fragment module of SPIR-V words; 0 on failure.
uint32_t sceneProgramFrom(const char* name, const uint32_t* words, uint32_t wordCount)
{
    uint32_t vertexShader = 0;
    if (!buildShader(embeddedShaders()[SHADER_FULLSCREEN_QUAD_VERT], vertexShader))
        return 0;
    const EmbeddedShader fragment = {name, "main", words, wordCount, 4};
    uint32_t program = 0;
    linkProgram(vertexShader, fragment, program);
    glDeleteShader(vertexShader);
    return program;
}

#ifdef HAVE_PREVIOUS_SCENE_SHADER

// The scene pass as the previous renderer drew it: its uniforms, both
// buffers (the BVH's nodes in `nodeBuffer`, which it walked itself), one
// full-screen draw into the scene target.
void previousScenePass(Graphics& graphics, uint32_t program, uint32_t nodeBuffer)
{
    const Scene& scene = graphics.scene;
    const glm::uvec2 size = graphics.levelSize(0);
    glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
    glUseProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, graphics.sceneFramebuffer);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, graphics.noiseTexture);
    glUniform3fv(0, 1, &scene.camera.pos.x);
    glUniform3fv(1, 1, &scene.camera.target.x);
    glUniform1f(2, scene.camera.invFov);
    glUniformMatrix3fv(3, 1, GL_TRUE, &scene.camera.view[0][0]);
    const glm::vec2 resolution(size);
    glUniform2fv(6, 1, &resolution.x);
    glUniform1ui(7, graphics.frameCount);
    glUniform1ui(8, scene.entryCount());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, graphics.entryBuffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, graphics.entryBuffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(scene.entryCount() * sizeof(SceneEntry)),
                    scene.entries());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, nodeBuffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, nodeBuffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(scene.gpuNodes.size() * sizeof(GPUNode)),
                    scene.gpuNodes.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    const GLenum colourAndBrightness[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, colourAndBrightness);
    glBindVertexArray(graphics.quadVertexArray);
    drawFullScreen();
    glBindVertexArray(0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
}

// Args: scene (0 start-up, 1 busy), width, height, and whether the game's
// pass may use what it kept from earlier frames (1, the steady state) or
// gets new render targets before every frame (0, as after a resize).  One
// iteration is one frame of each shader; which goes first alternates.
void BM_ScenePassAgainstPrevious(benchmark::State& state)
{
    if (!gltest::display()) {
        state.SkipWithError("no OpenGL 4.6 context");
        return;
    }
    Scene scene;
    Graphics graphics(scene, static_cast<float>(state.range(1)), static_cast<float>(state.range(2)));
    if (!graphics.init()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    const uint32_t previous = sceneProgramFrom("scene.frag (previous)", spirv_scene_previous_frag,
                                               static_cast<uint32_t>(sizeof(spirv_scene_previous_frag) / 4));
    if (previous == 0) {
        state.SkipWithError("previous scene shader did not build");
        return;
    }
    if (state.range(0) == 0)
        buildStartupScene(scene);
    else
        buildBusyScene(scene);
    uint32_t nodeBuffer = createStorageBuffer(uint32_t(2 * MAX_SCENE_ENTRIES * sizeof(GPUNode)));
    // The driver finishes compiling on first use; anything the game's pass
    // keeps between frames is made here too.
    graphics.frameCount = 1;
    graphics.renderScene();
    previousScenePass(graphics, previous, nodeBuffer);
    glFinish();

    std::vector<double> cpu[2], wall[2]; // 0 the game's pass, 1 the previous one
    uint32_t round = 0;
    for (auto _ : state) {
        ++graphics.frameCount;
        for (uint32_t k = 0; k < 2; ++k) {
            const uint32_t which = (k + round) % 2;
            if (which == 0 && state.range(3) == 0) {
                graphics.destroyRenderTargets();
                graphics.createRenderTargets();
                glFinish();
            }
            const double cpuStart = processCpuSeconds(), wallStart = wallSeconds();
            if (which == 0)
                graphics.renderScene();
            else
                previousScenePass(graphics, previous, nodeBuffer);
            glFinish();
            cpu[which].push_back((processCpuSeconds() - cpuStart) * 1000.0);
            wall[which].push_back((wallSeconds() - wallStart) * 1000.0);
        }
        ++round;
    }
    glDeleteProgram(previous);
    deleteStorageBuffer(nodeBuffer);
    state.counters["cpu_ms"] = median(cpu[0]);
    state.counters["previous_cpu_ms"] = median(cpu[1]);
    state.counters["cpu_ratio"] = median(cpu[0]) / median(cpu[1]);
    state.counters["wall_ms"] = median(wall[0]);
    state.counters["previous_wall_ms"] = median(wall[1]);
    state.counters["wall_ratio"] = median(wall[0]) / median(wall[1]);
}
BENCHMARK(BM_ScenePassAgainstPrevious)
    ->ArgNames({"busy", "width", "height", "kept"})
    ->Args({0, 1024, 768, 1})
    ->Args({1, 1024, 768, 1})
    ->Args({0, 512, 384, 1})
    ->Args({1, 512, 384, 1})
    ->Args({0, 1024, 768, 0})
    ->Args({1, 1024, 768, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

#endif

// Args: width, height, 1 to march every entry.
void BM_StartupSceneFrame(benchmark::State& state)
{
    if (!gltest::display()) {
        state.SkipWithError("no OpenGL 4.6 context");
        return;
    }
    Scene scene;
    Graphics graphics(scene, static_cast<float>(state.range(0)), static_cast<float>(state.range(1)));
    if (!graphics.init()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    if (state.range(2)) {
        const uint32_t program =
            sceneProgramFrom("scene.frag (every entry)", spirv_scene_every_entry_frag,
                             static_cast<uint32_t>(sizeof(spirv_scene_every_entry_frag) / 4));
        if (program == 0) {
            state.SkipWithError("every-entry shader did not build");
            return;
        }
        glDeleteProgram(graphics.sceneProgram);
        graphics.sceneProgram = program;
    }
    buildStartupScene(scene);
    graphics.frameCount = 1;
    graphics.render(); // the driver finishes compiling on first use
    glFinish();

    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        ++graphics.frameCount;
        graphics.render();
        glFinish();
    }
    state.counters["cpu_ms_per_frame"] = benchmark::Counter(
        (processCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StartupSceneFrame)
    ->ArgNames({"width", "height", "everyEntry"})
    ->Args({1024, 768, 0})
    ->Args({512, 384, 0})
    ->Args({1024, 768, 1})
    ->Args({512, 384, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
