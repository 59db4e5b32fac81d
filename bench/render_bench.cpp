// Milliseconds per frame of the real renderer on this machine's GL driver,
// the scene pass and the post-processing passes (bloom chain and output)
// apart, with the start-up level or a moment of play in the scene.  Needs a
// display with OpenGL 4.6: run it through scripts/test-env.sh --display.
// Each timed pass ends with glFinish, so the time is the driver's work, not
// just the submission.
#include <benchmark/benchmark.h>

#include <cmath>

#include "GameplayFixture.h"
#include "GlTestContext.h"
#include "Graphics.h"
#include "OrdinaryScene.h"

namespace {

// The start-up level with a started renderer, made once for every case;
// null when there is no OpenGL 4.6 context.
Graphics* startupRenderer()
{
    static HeadlessGame* headless = nullptr;
    static Graphics* graphics = [] {
        if (!gltest::display())
            return static_cast<Graphics*>(nullptr);
        headless = new HeadlessGame();
        if (!headless->start() || !headless->graphics().init())
            return static_cast<Graphics*>(nullptr);
        return &headless->graphics();
    }();
    return graphics;
}

// A moment of play (OrdinaryScene.h) with a renderer of its own; null as
// above.
Graphics* playRenderer()
{
    static Scene* scene = nullptr;
    static Graphics* graphics = [] {
        if (!gltest::display())
            return static_cast<Graphics*>(nullptr);
        scene = new Scene();
        buildOrdinaryScene(*scene);
        auto* made = new Graphics(*scene, 1024.0f, 768.0f);
        return made->init() ? made : static_cast<Graphics*>(nullptr);
    }();
    return graphics;
}

// The renderer at the case's size, one whole frame already drawn (the
// driver compiles its shaders on first use): the start-up level's, or with
// `inPlay` the moment of play's.
Graphics* rendererAt(benchmark::State& state, bool inPlay = false)
{
    Graphics* graphics = inPlay ? playRenderer() : startupRenderer();
    if (!graphics) {
        state.SkipWithError("no OpenGL 4.6 context or renderer");
        return nullptr;
    }
    graphics->resolution = {static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    graphics->destroyRenderTargets();
    graphics->createRenderTargets();
    graphics->frameCount += 1;
    graphics->render();
    glFinish();
    return graphics;
}

// The same at render scale `scale`, with the kept images behind it filled:
// below full size the window-size ones take about six frames' worth of the
// render size's pixels.
Graphics* filledRendererAt(benchmark::State& state, bool inPlay, float scale)
{
    Graphics* graphics = rendererAt(state, inPlay);
    if (!graphics)
        return nullptr;
    graphics->setRenderScale(scale);
    const int fillFrames = 8 + static_cast<int>(std::ceil(6.0f / (scale * scale)));
    for (int i = 0; i < fillFrames; ++i) {
        graphics->frameCount += 1;
        graphics->render();
    }
    glFinish();
    return graphics;
}

void BM_ScenePass(benchmark::State& state)
{
    Graphics* graphics = rendererAt(state);
    if (!graphics)
        return;
    for (auto _ : state) {
        graphics->frameCount += 1;
        graphics->renderScene();
        glFinish();
    }
}

// The bloom chain and the output pass at render scale range(2) / 8 (the
// output still fills the whole window), once the kept images behind it are
// filled.  range(3): in the start-up scene (0) or in play (1), snowflakes
// all over the sky.
void BM_PostProcessing(benchmark::State& state)
{
    Graphics* graphics = filledRendererAt(state, state.range(3) != 0, float(state.range(2)) / 8.0f);
    if (!graphics)
        return;
    for (auto _ : state) {
        graphics->renderPostProcessing();
        glFinish();
    }
    graphics->setRenderScale(1.0f);
}

// The scene pass in play (snowflakes all over the sky) at render scale
// range(2) / 8, once the kept images are filled; range(3): with the
// snowflakes drawn apart at the window's size (1) or in the scene pass with
// the rest (0).
void BM_ScenePassInPlay(benchmark::State& state)
{
    Graphics* graphics = filledRendererAt(state, true, float(state.range(2)) / 8.0f);
    if (!graphics)
        return;
    graphics->windowSizeFlakes = state.range(3) != 0;
    graphics->frameCount += 1;
    graphics->render();
    glFinish();
    for (auto _ : state) {
        graphics->renderScene();
        glFinish();
    }
    graphics->windowSizeFlakes = true;
    graphics->setRenderScale(1.0f);
}

// Twenty frames, five times over, each in process CPU and wall time.
void timedFrames(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(20)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ScenePass)
    ->ArgNames({"width", "height"})
    ->Args({1024, 768})
    ->Args({512, 384})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_ScenePassInPlay)
    ->ArgNames({"width", "height", "scale_eighths", "window_flakes"})
    ->Args({1024, 768, 2, 0})
    ->Args({1024, 768, 2, 1})
    ->Args({1024, 768, 4, 0})
    ->Args({1024, 768, 4, 1})
    ->Args({1024, 768, 8, 0})
    ->Args({1024, 768, 8, 1})
    ->Apply(timedFrames);

BENCHMARK(BM_PostProcessing)
    ->ArgNames({"width", "height", "scale_eighths", "in_play"})
    ->Args({1024, 768, 8, 0})
    ->Args({1024, 768, 4, 0})
    ->Args({1024, 768, 2, 0})
    ->Args({512, 384, 8, 0})
    ->Args({1024, 768, 4, 1})
    ->Args({1024, 768, 2, 1})
    ->Apply(timedFrames);

} // namespace
