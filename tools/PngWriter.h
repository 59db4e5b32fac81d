/*
 * Builds a complete PNG in memory and then writes it out in one go. The encoder lays out filtered
 * scanlines, wraps them in a zlib stream, and passes header, stream and end marker through the
 * chunk helper, which adds length and checksum. The chunks must be appended in that order.
 */
#pragma once
// Writes 8-bit RGB pictures as PNG files with stored (uncompressed) deflate
// blocks: no zlib needed, and any viewer reads them.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace png {

// Inverting on entry and exit lets a caller pass an earlier result as `crc` and continue over the
// next piece of data.
inline uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 - 1 gives all ones and 0 - 0 gives zero, so the polynomial is applied only when the
        // low bit is set, without a branch.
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
    // The CRC covers type and data but not the length, so the start is noted after the length is
    // written.
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(out.data() + typeStart, out.size() - typeStart));
}

// The whole file for `width` x `height` RGB pixels, rows top first.
inline std::vector<uint8_t> encodeRgb(const uint8_t* rgb, uint32_t width, uint32_t height)
{
    // Scanlines, each led by filter type 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = rgb + static_cast<size_t>(y) * width * 3;
        raw.insert(raw.end(), row, row + static_cast<size_t>(width) * 3);
    }

    // zlib stream of stored blocks (at most 65535 bytes each) and Adler-32.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    // 70000 raw bytes become blocks of 65535 and 4465. The test for start == 0 lets empty input
    // through once, since the stream still needs a final block.
    for (size_t start = 0; start < raw.size() || start == 0; start += 65535) {
        const size_t size = raw.size() - start < 65535 ? raw.size() - start : 65535;
        const bool last = start + size == raw.size();
        zlib.push_back(last ? 1 : 0);
        // Length, low byte first, then its complement, which inflaters compare with it.
        zlib.push_back(static_cast<uint8_t>(size & 0xFF));
        zlib.push_back(static_cast<uint8_t>(size >> 8));
        zlib.push_back(static_cast<uint8_t>(~size & 0xFF));
        zlib.push_back(static_cast<uint8_t>((~size >> 8) & 0xFF));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(start),
                    raw.begin() + static_cast<std::ptrdiff_t>(start + size));
        if (last)
            break;
    }
    // Adler-32 runs over the uncompressed bytes and is stored high byte first, unlike the block
    // lengths.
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
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", zlib);
    putChunk(file, "IEND", {});
    return file;
}

inline bool writeRgb(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> file = encodeRgb(rgb, width, height);
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // buffered data that failed to reach the disk.
    return std::fclose(out) == 0 && written;
}

} // namespace png
