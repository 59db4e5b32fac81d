#pragma once
// Turns a TrueType file into the text form that Dear ImGui's
// AddFontFromMemoryCompressedBase85TTF reads: stb-style LZ compression with
// an Adler-32 check, then Base85 over little-endian 32-bit words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Compresses `size` bytes into `out`. Fails on empty input: Dear ImGui
// refuses a font of zero bytes, so an empty file is a mistake in the build.
bool stbCompress(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// Five characters per four bytes; the input is padded with zeros to a
// multiple of four. The alphabet runs from '#' to 'x' and skips '\'.
std::string encodeBase85(const std::vector<uint8_t>& data);

// Both steps: what the game embeds.
bool compressToBase85(const uint8_t* data, size_t size, std::string& out);
