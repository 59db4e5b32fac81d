/*
 * Parses a PNG held in memory in one pass over its chunks, inflates the joined pixel data in one
 * call, then undoes the row filters from top to bottom. The order matters, because each row is
 * rebuilt from the finished bytes of the row above. The file reader only loads the bytes and hands
 * them to the decoder. The output image is reset once the signature matches, so after a failure it
 * may be partly filled and should be used only when the result is true.
 */
#pragma once
// Reads 8-bit RGB or RGBA, non-interlaced PNG files (deflate through zlib),
// whatever row filters their writer chose.  Rows top first, not
// premultiplied.  Used by the build (the window icons) and by the tests.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace png {

// Pixels are packed without filter bytes or row padding: pixel (x, y) starts at (y * width + x) *
// channels.
struct Image {
    uint32_t width = 0, height = 0;
    uint32_t channels = 0; // 3: RGB, 4: RGBA
    std::vector<uint8_t> pixels;
};

inline uint32_t readBigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint8_t paeth(int a, int b, int c)
{
    // Ints, because p can leave the byte range: a = 0, b = 0, c = 255 gives -255. Ties go to a,
    // then b, as PNG prescribes.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// False for anything but an 8-bit RGB or RGBA non-interlaced file, or a
// damaged one.
inline bool decode(const std::vector<uint8_t>& file, Image& out)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the signature (8) plus a whole IHDR chunk (4 + 4 + 13 + 4).
    if (file.size() < 33 || !std::equal(signature, signature + 8, file.begin()))
        return false;
    out = Image{};
    std::vector<uint8_t> idat;
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t length = readBigEndian(&file[pos]);
        const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        // The loop condition guarantees pos + 12 <= size, so this subtraction cannot wrap.
        if (length > file.size() - pos - 12)
            return false;
        const uint8_t* body = &file[pos + 8];
        if (type == "IHDR") {
            out.width = readBigEndian(body);
            out.height = readBigEndian(body + 4);
            if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[12] != 0)
                return false; // not 8 bits a channel, not RGB(A), or interlaced
            out.channels = body[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // The IDAT bodies are slices of a single zlib stream, so they must be joined before
            // inflating.
            idat.insert(idat.end(), body, body + length);
        }
        pos += 12 + length;
    }
    // channels is still 0 if no IHDR was seen.
    if (out.channels == 0 || out.width == 0 || out.height == 0 || out.width > 65536 || out.height > 65536)
        return false;
    const size_t n = out.channels;
    const size_t stride = size_t(out.width) * n;
    std::vector<uint8_t> raw((stride + 1) * out.height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // rawSize goes in as the capacity and comes back as the bytes written, so the comparison
    // rejects a stream that ends early.
    if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK || rawSize != raw.size())
        return false;
    out.pixels.assign(stride * out.height, 0);
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* line = &raw[y * (stride + 1) + 1];
        uint8_t* row = &out.pixels[y * stride];
        const uint8_t* up = y > 0 ? &out.pixels[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Left, above and above-left bytes of the same channel; those outside the picture
            // count as 0.
            const int a = i >= n ? row[i - n] : 0, b = up ? up[i] : 0, c = (up && i >= n) ? up[i - n] : 0;
            int predictor = 0;
            switch (filter) {
            case 0: predictor = 0; break;
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) / 2; break;
            case 4: predictor = paeth(a, b, c); break;
            default: return false;
            }
            // The sum wraps modulo 256: 250 + 10 gives 4.
            row[i] = static_cast<uint8_t>(line[i] + predictor);
        }
    }
    return true;
}

inline bool readFile(const std::string& path, Image& out)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    std::vector<uint8_t> file;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        file.insert(file.end(), buffer, buffer + n);
    std::fclose(in);
    return decode(file, out);
}

} // namespace png
