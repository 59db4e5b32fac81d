#pragma once
// Reference pictures of the scene pass: 8-bit RGB PNG files (deflate through
// zlib), read back and compared with a fresh rendering.  Rows top first.
#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "PngReader.h"

namespace golden {

struct Rgb8 {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // top row first
};

// An 8-bit RGB, non-interlaced PNG; false for anything else.
inline bool read(const std::string& path, Rgb8& out)
{
    png::Image image;
    if (!png::readFile(path, image) || image.channels != 3)
        return false;
    out.width = image.width;
    out.height = image.height;
    out.rgb = std::move(image.pixels);
    return true;
}

// Deflated (golden pictures live in the source tree and should stay small),
// no filtering.
inline bool write(const std::string& path, const Rgb8& picture)
{
    const size_t stride = size_t(picture.width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), picture.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride),
                   picture.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    std::vector<uint8_t> deflated(compressBound(static_cast<uLong>(raw.size())));
    uLongf deflatedSize = static_cast<uLongf>(deflated.size());
    if (compress2(deflated.data(), &deflatedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    deflated.resize(deflatedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&out](const char* type, const std::vector<uint8_t>& body) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(body.size() >> shift));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        const uLong crc = crc32(0L, &out[start], static_cast<uInt>(out.size() - start));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(crc >> shift));
    };
    std::vector<uint8_t> header;
    for (uint32_t value : {picture.width, picture.height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(value >> shift));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlacing
    chunk("IHDR", header);
    chunk("IDAT", deflated);
    chunk("IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// How far a picture is from its reference.
struct Difference {
    double meanAbs = 0.0;      // mean absolute channel difference, in 1/255 steps
    double shareOver8 = 0.0;   // share of pixels with some channel off by more than 8/255
    int largest = 0;           // largest channel difference
};

inline Difference compare(const Rgb8& a, const Rgb8& b)
{
    Difference d;
    const size_t pixels = a.rgb.size() / 3;
    uint64_t sum = 0, over = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            const int diff = std::abs(int(a.rgb[i * 3 + k]) - int(b.rgb[i * 3 + k]));
            sum += uint64_t(diff);
            worst = diff > worst ? diff : worst;
        }
        over += worst > 8;
        d.largest = worst > d.largest ? worst : d.largest;
    }
    d.meanAbs = pixels ? double(sum) / double(pixels * 3) : 0.0;
    d.shareOver8 = pixels ? double(over) / double(pixels) : 0.0;
    return d;
}

// Peak signal-to-noise ratio of two 8-bit pictures' bytes, in dB; infinite
// when equal, NaN when their sizes differ.
inline double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return std::nan("");
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace golden
