// font_to_base85 <in.ttf> <out.txt>: writes the font in Dear ImGui's
// compressed Base85 text form, without a line break or terminator.
#include <cstdio>
#include <string>
#include <vector>

#include "FontCompression.h"

namespace {

bool readFile(const char* path, std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before the file is closed.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool writeFile(const char* path, const std::string& text)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing first releases the handle even after a short write, and catches errors that appear
    // only on flushing.
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <in.ttf> <out.txt>\n", argv[0]);
        // Status 2 marks wrong usage, 1 a failed step.
        return 2;
    }
    std::vector<uint8_t> font;
    if (!readFile(argv[1], font)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string text;
    // An empty file reads without error, so it is turned down here.
    if (!compressToBase85(font.data(), font.size(), text)) {
        std::fprintf(stderr, "%s: %s is empty or too large\n", argv[0], argv[1]);
        return 1;
    }
    if (!writeFile(argv[2], text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        // Leaves no truncated text behind for a later build step to pick up.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
