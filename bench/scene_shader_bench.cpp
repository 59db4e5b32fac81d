// Frame time of the start-up scene on this machine's renderer, with the
// scene shader as the game builds it (BVH-gathered entries) and with a
// benchmark-only build that marches every entry.  Needs a display with
// OpenGL 4.6: run it through scripts/test-env.sh --display.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

#include "../tests/GlTestContext.h"
#include "../tools/StartupScene.h"
#include "EmbeddedShaders.h"
#include "Graphics.h"
#include "ShaderPrograms.h"
#include "spirv_scene_every_entry_frag.h"

namespace {

// The scene program built from the every-entry module; 0 on failure.
uint32_t everyEntryProgram()
{
    uint32_t vertexShader = 0;
    if (!buildShader(embeddedShaders()[SHADER_FULLSCREEN_QUAD_VERT], vertexShader))
        return 0;
    const EmbeddedShader fragment = {"scene.frag (every entry)", "main", spirv_scene_every_entry_frag,
                                     static_cast<uint32_t>(sizeof(spirv_scene_every_entry_frag) / 4), 4};
    uint32_t program = 0;
    linkProgram(vertexShader, fragment, program);
    glDeleteShader(vertexShader);
    return program;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Args: width, height, 1 to march every entry.
void BM_StartupSceneFrame(benchmark::State& state)
{
    if (!gltest::display()) {
        state.SkipWithError("no OpenGL 4.6 context");
        return;
    }
    Graphics graphics(static_cast<float>(state.range(0)), static_cast<float>(state.range(1)));
    if (!graphics.init()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    if (state.range(2)) {
        const uint32_t program = everyEntryProgram();
        if (program == 0) {
            state.SkipWithError("every-entry shader did not build");
            return;
        }
        glDeleteProgram(graphics.sceneProgram);
        graphics.sceneProgram = program;
    }
    buildStartupScene(graphics);
    graphics.frameCount = 1;
    graphics.render(); // the driver finishes compiling on first use
    glFinish();

    // The machine is shared: besides wall time, report the CPU time that all
    // of the process's threads (the driver's rasteriser threads too) spend.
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
