#pragma once
// Reference pictures of the scene pass: 8-bit RGB PNG files (deflate through
// zlib), read back and compared with a fresh rendering.  Rows top first.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace golden {

struct Rgb8 {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // top row first
};

inline uint32_t bigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// An 8-bit RGB, non-interlaced PNG; false for anything else.
inline bool read(const std::string& path, Rgb8& out)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    std::vector<uint8_t> file;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        file.insert(file.end(), buffer, buffer + n);
    std::fclose(in);
    if (file.size() < 33 || file[1] != 'P' || file[2] != 'N' || file[3] != 'G')
        return false;
    std::vector<uint8_t> idat;
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t length = bigEndian(&file[pos]);
        const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        if (pos + 12 + length > file.size())
            return false;
        const uint8_t* body = &file[pos + 8];
        if (type == "IHDR") {
            out.width = bigEndian(body);
            out.height = bigEndian(body + 4);
            if (body[8] != 8 || body[9] != 2 || body[12] != 0)
                return false; // not 8-bit RGB, or interlaced
        } else if (type == "IDAT") {
            idat.insert(idat.end(), body, body + length);
        }
        pos += 12 + length;
    }
    const size_t stride = size_t(out.width) * 3;
    std::vector<uint8_t> raw((stride + 1) * out.height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK || rawSize != raw.size())
        return false;
    out.rgb.assign(stride * out.height, 0);
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* line = &raw[y * (stride + 1) + 1];
        uint8_t* row = &out.rgb[y * stride];
        const uint8_t* up = y > 0 ? &out.rgb[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 3 ? row[i - 3] : 0, b = up ? up[i] : 0, c = (up && i >= 3) ? up[i - 3] : 0;
            int predictor = 0;
            switch (filter) {
            case 0: predictor = 0; break;
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) / 2; break;
            case 4: predictor = paeth(a, b, c); break;
            default: return false;
            }
            row[i] = static_cast<uint8_t>(line[i] + predictor);
        }
    }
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

} // namespace golden
