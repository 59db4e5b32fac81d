// Whole frames as the game draws them (Graphics::render(): scene pass, bloom
// chain, output pass into the window), each ended with glFinish and timed,
// then shown like the game's frames (untimed), on this machine's renderer.  A tool with its own main rather than a Google
// Benchmark, because it reads back pictures and times single frames.  Needs
// a display with OpenGL 4.6:
//
//   scripts/test-env.sh --display -- build/bench/whole_frame_timing [options]
//
// It prints one table (a `#` line is a comment; every other line after the
// header is a case, its name first, with no blanks in it):
// - steady:<scene>:1024x768:<scale>: the start-up, ordinary-play and busy
//   scenes at render scales 1, 0.75, 0.5 and 0.25, once the kept static
//   scene is filled (after the warm-up frames); medians of the timed frames.
//   psnr_db compares the window's picture after the last timed frame with
//   the scale-1 picture of the same scene and frame ("inf" when equal).
// - resize:ordinary:1920x1080:<scale>:frame<k>: the ordinary scene steady at
//   1024 x 768, then the window resized to 1920 x 1080; each frame after it
//   timed on its own (the first includes remaking the targets, as the
//   game's loop does).  ...:steady is the median of the last three of them,
//   ...:worst_over_steady the dearest frame over that.
// cpu_ms is the process's CPU time (every thread: llvmpipe rasterises on
// its own threads), wall_ms the clock; both in milliseconds per frame.
//
// Options: --frames N (timed steady frames, default 5), --warmup N (frames
// after a change of scale before timing, default 16: the kept images fill
// over six frames and are checked in the next, and behind a lower scale the
// window's star field takes six more), --resize-frames N
// (default 12: the fill's seven frames and the check after it, then steady
// ones), --scene startup|ordinary|busy (may repeat; default all three),
// --no-steady, --no-resize, --pictures DIR (each steady case's last picture
// as DIR/<scene>-<scale>.png, to look at).
//
// scripts/compare-frame-bench.sh runs this tool built from an older revision
// beside the current one and prints the ratios; the tool therefore uses only
// what Graphics, Scene, the test scenes and the window code have had since
// the subsystem folders came in.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "BusyScene.h"
#include "GlTestContext.h"
#include "GoldenPicture.h"
#include "Graphics.h"
#include "MainLoop.h"
#include "OrdinaryScene.h"
#include "PngWriter.h"
#include "Scene.h"
#include "StartupScene.h"

namespace {

struct Options {
    int frames = 5;
    int warmup = 16;
    int resizeFrames = 12;
    std::vector<std::string> scenes;
    bool steady = true;
    bool resize = true;
    std::string pictures;
};

struct TestScene {
    const char* name;
    void (*build)(Scene&);
};
const TestScene TEST_SCENES[] = {
    {"startup", buildStartupScene},
    {"ordinary", buildOrdinaryScene},
    {"busy", buildBusyScene},
};

struct Scale {
    const char* name;
    float value;
};
const Scale SCALES[] = {{"1", 1.0f}, {"0.75", 0.75f}, {"0.5", 0.5f}, {"0.25", 0.25f}};

constexpr int WINDOW_W = 1024, WINDOW_H = 768;
constexpr int LARGE_W = 1920, LARGE_H = 1080;
// Every case starts its frames at this count of the shaders' animation
// clock, so that pictures of one scene show the same moment at every scale.
constexpr uint32_t FIRST_FRAME = 600;

struct FrameTime {
    double cpuMs, wallMs;
};

// The window's picture as the last render() left it, RGB rows bottom up.
std::vector<unsigned char> windowPicture(const Graphics& graphics)
{
    const glm::uvec2 size = graphics.windowSize();
    std::vector<unsigned char> pixels(size_t(size.x) * size.y * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(size.x), GLsizei(size.y), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// One frame, then shown as the game's loop shows it (the driver takes a
// new window size at the show).  `before` runs inside the timing (the
// resize handling of the game's loop); `picture`, when given, gets the
// window's picture before it is shown.  Neither the read-back nor the show
// is timed.
template <typename Before>
FrameTime timedFrame(Graphics& graphics, Before before, std::vector<unsigned char>* picture = nullptr)
{
    const double cpu = processCpuSeconds(), wall = wallSeconds();
    before();
    ++graphics.frameCount;
    graphics.render();
    glFinish();
    const FrameTime time = {(processCpuSeconds() - cpu) * 1000.0, (wallSeconds() - wall) * 1000.0};
    if (picture)
        *picture = windowPicture(graphics);
    al_flip_display();
    return time;
}

FrameTime timedFrame(Graphics& graphics, std::vector<unsigned char>* picture = nullptr)
{
    return timedFrame(graphics, [] {}, picture);
}

void printRow(const std::string& name, double cpuMs, double wallMs, double psnrDb = std::nan(""))
{
    char psnrText[32] = "-";
    if (std::isinf(psnrDb))
        std::snprintf(psnrText, sizeof psnrText, "inf");
    else if (!std::isnan(psnrDb))
        std::snprintf(psnrText, sizeof psnrText, "%.2f", psnrDb);
    std::printf("%-50s %10.1f %10.1f %8s\n", name.c_str(), cpuMs, wallMs, psnrText);
    std::fflush(stdout);
}

// The frame clock back at the start, a change of scale, the warm-up frames.
void settle(Graphics& graphics, float scale, int warmup)
{
    graphics.frameCount = FIRST_FRAME;
    graphics.setRenderScale(scale);
    for (int i = 0; i < warmup; ++i)
        timedFrame(graphics);
}

// A window picture (bottom row first, as read back) as a PNG file.
void writePicture(const std::string& path, const std::vector<unsigned char>& bottomFirst)
{
    const size_t stride = size_t(WINDOW_W) * 3;
    std::vector<unsigned char> topFirst(bottomFirst.size());
    for (size_t y = 0; y < size_t(WINDOW_H) && (y + 1) * stride <= bottomFirst.size(); ++y)
        std::copy_n(&bottomFirst[(WINDOW_H - 1 - y) * stride], stride, &topFirst[y * stride]);
    if (!png::writeRgb(path.c_str(), topFirst.data(), WINDOW_W, WINDOW_H))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
}

void steadyCases(const TestScene& testScene, const Options& options)
{
    Scene scene;
    testScene.build(scene);
    Graphics graphics(scene, float(WINDOW_W), float(WINDOW_H));
    if (!graphics.init()) {
        std::fprintf(stderr, "the renderer did not start\n");
        std::exit(1);
    }
    std::vector<unsigned char> fullPicture;
    for (const Scale& scale : SCALES) {
        settle(graphics, scale.value, options.warmup);
        std::vector<double> cpu, wall;
        std::vector<unsigned char> picture;
        for (int i = 0; i < options.frames; ++i) {
            const FrameTime t = timedFrame(graphics, i + 1 == options.frames ? &picture : nullptr);
            cpu.push_back(t.cpuMs);
            wall.push_back(t.wallMs);
        }
        if (scale.value == 1.0f)
            fullPicture = picture;
        if (!options.pictures.empty())
            writePicture(options.pictures + "/" + testScene.name + "-" + scale.name + ".png", picture);
        printRow(std::string("steady:") + testScene.name + ":1024x768:" + scale.name, median(cpu), median(wall),
                 golden::psnr(picture, fullPicture));
    }
}

bool resizeWindow(ALLEGRO_DISPLAY* display, int width, int height)
{
    return al_resize_display(display, width, height) && al_get_display_width(display) == width &&
           al_get_display_height(display) == height;
}

void resizeCases(const Options& options)
{
    ALLEGRO_DISPLAY* display = gltest::display();
    Scene scene;
    buildOrdinaryScene(scene);
    Graphics graphics(scene, float(WINDOW_W), float(WINDOW_H));
    if (!graphics.init()) {
        std::fprintf(stderr, "the renderer did not start\n");
        std::exit(1);
    }
    for (const Scale& scale : {SCALES[0], SCALES[3]}) {
        settle(graphics, scale.value, options.warmup);
        if (!resizeWindow(display, LARGE_W, LARGE_H)) {
            std::printf("# the window could not be made %d x %d; no resize cases\n", LARGE_W, LARGE_H);
            return;
        }
        const std::string name = std::string("resize:ordinary:1920x1080:") + scale.name + ":";
        std::vector<FrameTime> frames;
        for (int i = 0; i < options.resizeFrames; ++i) {
            const FrameTime t = i == 0 ? timedFrame(graphics, [&] { followWindowSize(display, graphics); })
                                       : timedFrame(graphics);
            frames.push_back(t);
            printRow(name + "frame" + std::to_string(i + 1), t.cpuMs, t.wallMs);
        }
        std::vector<double> cpu, wall;
        double worstCpu = 0.0, worstWall = 0.0;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (i + 3 >= frames.size()) {
                cpu.push_back(frames[i].cpuMs);
                wall.push_back(frames[i].wallMs);
            }
            worstCpu = std::max(worstCpu, frames[i].cpuMs);
            worstWall = std::max(worstWall, frames[i].wallMs);
        }
        printRow(name + "steady", median(cpu), median(wall));
        std::printf("%-50s %10.2f %10.2f %8s\n", (name + "worst_over_steady").c_str(), worstCpu / median(cpu),
                    worstWall / median(wall), "-");
        std::fflush(stdout);
        if (!resizeWindow(display, WINDOW_W, WINDOW_H)) {
            std::printf("# the window could not be made %d x %d again\n", WINDOW_W, WINDOW_H);
            return;
        }
        followWindowSize(display, graphics);
    }
}

bool readCount(int argc, char** argv, int& i, int& value)
{
    if (i + 1 >= argc)
        return false;
    value = std::atoi(argv[++i]);
    return value >= 1;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool ok = true;
        if (arg == "--frames")
            ok = readCount(argc, argv, i, options.frames);
        else if (arg == "--warmup")
            ok = readCount(argc, argv, i, options.warmup);
        else if (arg == "--resize-frames")
            ok = readCount(argc, argv, i, options.resizeFrames);
        else if (arg == "--scene" && i + 1 < argc)
            options.scenes.push_back(argv[++i]);
        else if (arg == "--no-steady")
            options.steady = false;
        else if (arg == "--no-resize")
            options.resize = false;
        else if (arg == "--pictures" && i + 1 < argc)
            options.pictures = argv[++i];
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", arg.c_str());
            return false;
        }
    }
    for (const std::string& name : options.scenes) {
        bool known = false;
        for (const TestScene& s : TEST_SCENES)
            known = known || name == s.name;
        if (!known) {
            std::fprintf(stderr, "unknown scene: %s\n", name.c_str());
            return false;
        }
    }
    return true;
}

bool wanted(const Options& options, const char* scene)
{
    if (options.scenes.empty())
        return true;
    for (const std::string& name : options.scenes)
        if (name == scene)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    if (!gltest::display()) {
        std::fprintf(stderr, "no OpenGL 4.6 context: run through scripts/test-env.sh --display\n");
        return 1;
    }
    std::printf("# whole frames with glFinish on %s; %d timed steady frames after %d warm-up frames\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), options.frames, options.warmup);
    std::printf("%-50s %10s %10s %8s\n", "case", "cpu_ms", "wall_ms", "psnr_db");
    if (options.steady)
        for (const TestScene& scene : TEST_SCENES)
            if (wanted(options, scene.name))
                steadyCases(scene, options);
    if (options.resize && wanted(options, "ordinary"))
        resizeCases(options);
    return 0;
}
