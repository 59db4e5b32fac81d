#pragma once
// Writes 8-bit RGB or RGBA pictures as PNG files with stored (uncompressed) deflate
// blocks: no zlib needed, and any viewer reads them.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace png {

inline uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(out.data() + typeStart, out.size() - typeStart));
}

// The whole file for `width` x `height` pixels of `channels` bytes each (3:
// RGB, 4: RGBA, not premultiplied), rows top first.
inline std::vector<uint8_t> encode(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels)
{
    // Scanlines, each led by filter type 0 (none).
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (rowBytes + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }

    // zlib stream of stored blocks (at most 65535 bytes each) and Adler-32.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t start = 0; start < raw.size() || start == 0; start += 65535) {
        const size_t size = raw.size() - start < 65535 ? raw.size() - start : 65535;
        const bool last = start + size == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(size & 0xFF));
        zlib.push_back(static_cast<uint8_t>(size >> 8));
        zlib.push_back(static_cast<uint8_t>(~size & 0xFF));
        zlib.push_back(static_cast<uint8_t>((~size >> 8) & 0xFF));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(start),
                    raw.begin() + static_cast<std::ptrdiff_t>(start + size));
        if (last)
            break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(zlib, (b << 16) | a);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    const uint8_t colourType = channels == 4 ? 6 : 2; // 8-bit RGBA or RGB, no interlace
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", zlib);
    putChunk(file, "IEND", {});
    return file;
}

inline bool writeFile(const char* path, const std::vector<uint8_t>& file)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

inline bool writeRgb(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height)
{
    return writeFile(path, encode(rgb, width, height, 3));
}

inline bool writeRgba(const char* path, const uint8_t* rgba, uint32_t width, uint32_t height)
{
    return writeFile(path, encode(rgba, width, height, 4));
}

} // namespace png
