// Writes the game's seven sound clips as raw PCM (mono, signed 16-bit
// little-endian, 11025 Hz) into the given directory, normally
// assets/sounds.  The output is identical on every run.
//
//   make_sounds <output-dir> [clip-name...]
#include <cstdio>
#include <cstring>
#include <string>

#include "Clips.h"

namespace {

using namespace sounds;

struct Clip {
    const char* name;
    size_t length;
    Buffer (*make)(size_t);
    bool loops; // loops keep their seam; one-shots get faded edges
    double peak;
};

// Peaks are set against the gains the game plays each clip at, so that on
// the mixer they land near each other: the theme plays at 0.1 (background),
// footsteps at 5.0, the ting at 1.5, everything else at 1.0 or less.
const Clip clips[] = {
    {"theme", 713018, makeTheme, true, 0.89},        // x0.1 -> 0.09, under the effects
    {"footsteps", 11239, makeFootsteps, false, 0.1}, // x5.0 -> 0.5
    {"sizzle", 6741, makeSizzle, false, 0.5},
    {"throw", 1306, makeThrow, false, 0.5},
    {"ting", 1815, makeTing, false, 0.3},            // x1.5 -> 0.45
    {"fire", 24937, makeFire, true, 0.3},            // several may burn at once
    {"hooray", 30489, makeHooray, false, 0.6},
};

bool writeClip(const std::string& path, const std::vector<int16_t>& pcm)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = true;
    for (int16_t s : pcm) {
        const uint16_t u = static_cast<uint16_t>(s);
        const unsigned char bytes[2] = {static_cast<unsigned char>(u & 0xff), static_cast<unsigned char>(u >> 8)};
        ok = ok && std::fwrite(bytes, 1, 2, f) == 2;
    }
    return std::fclose(f) == 0 && ok;
}

bool wanted(const char* name, int argc, char** argv)
{
    if (argc <= 2)
        return true;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output-dir> [clip-name...]\n", argv[0]);
        return 2;
    }
    for (const Clip& clip : clips) {
        if (!wanted(clip.name, argc, argv))
            continue;
        Buffer b = clip.make(clip.length);
        removeDc(b);
        if (!clip.loops)
            fadeEdges(b, 0.001, 0.01);
        scaleToPeak(b, clip.peak);
        const std::string path = std::string(argv[1]) + "/" + clip.name + ".raw";
        if (b.size() != clip.length || !writeClip(path, toPcm(b))) {
            std::fprintf(stderr, "make_sounds: could not write %s\n", path.c_str());
            return 1;
        }
        std::printf("%-10s %7zu samples\n", clip.name, clip.length);
    }
    return 0;
}
