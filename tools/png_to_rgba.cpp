// png_to_rgba: an RGBA PNG to the raw form the game embeds for its window
// icons: width and height (32-bit little-endian), then the pixels' R, G, B, A
// bytes, rows top first, not premultiplied.  Run while building the game
// library, so the game needs no PNG decoder.
//   png_to_rgba <in.png> <out.rgba>
#include <cstdint>
#include <cstdio>

#include "PngReader.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_to_rgba <in.png> <out.rgba>\n");
        return 2;
    }
    png::Image image;
    if (!png::readFile(argv[1], image) || image.channels != 4) {
        std::fprintf(stderr, "png_to_rgba: %s is not an 8-bit RGBA PNG\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> out;
    for (uint32_t value : {image.width, image.height})
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::fprintf(stderr, "png_to_rgba: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "png_to_rgba: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
