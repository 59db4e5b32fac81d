/*
 * Packs bytes with an LZ77 coder and then writes them as base-85 text. A hash-chain match finder
 * proposes repeats, the emit helpers turn repeats and the literals between them into opcodes, and
 * a header and checksum frame the stream. The compressor searches each position before it indexes
 * it, and pending literals go out ahead of the match that follows them, so the decoder has the
 * source bytes by the time it copies.
 */
#include "FontCompression.h"

#include <algorithm>

namespace {

// The stream's opcodes reach back at most 2^24 bytes; fonts are far smaller.
constexpr size_t MAX_DISTANCE = size_t(1) << 24;
constexpr uint32_t HASH_BITS = 16;
// Bounds the candidates tried per position, so repetitive input with long chains stays fast at the
// cost of some missed matches.
constexpr int MAX_CHAIN = 256;
constexpr size_t MIN_MATCH = 3;
constexpr uint32_t MAX_SHORT_LENGTH = 256;
constexpr uint32_t MAX_LONG_LENGTH = 65536;

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The sums start at 1 and 0 and are reduced at every byte, so neither can overflow. The single
// byte 0x5C gives a = b = 93, hence 0x005D005D.
uint32_t adler32(const uint8_t* data, size_t size)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// Lengths are stored less one: 32 bytes take opcode 0x3F, 33 take 0x0820, and 2049 take 0x07
// followed by 0x0800. A count of zero writes nothing, as when two matches touch.
void emitLiterals(std::vector<uint8_t>& out, const uint8_t* data, size_t count)
{
    while (count > 0) {
        size_t n = count;
        if (n <= 32) {
            out.push_back(static_cast<uint8_t>(0x20 + n - 1));
        } else if (n <= 2048) {
            putBigEndian(out, static_cast<uint32_t>(0x0800 + n - 1), 2);
        } else {
            n = std::min<size_t>(n, MAX_LONG_LENGTH);
            out.push_back(0x07);
            putBigEndian(out, static_cast<uint32_t>(n - 1), 2);
        }
        out.insert(out.end(), data, data + n);
        data += n;
        count -= n;
    }
}

// Picks the shortest opcode that reaches `distance` for each piece of the match.
void emitMatch(std::vector<uint8_t>& out, uint32_t distance, size_t length)
{
    // A match over 65536 bytes is split, and each piece keeps the same distance because output and
    // source advance together. At distance 1, 299999 bytes become four full pieces and one of
    // 37855.
    while (length > 0) {
        uint32_t n;
        if (distance <= 256 && length <= 128) {
            n = static_cast<uint32_t>(length);
            out.push_back(static_cast<uint8_t>(0x80 + n - 1));
            out.push_back(static_cast<uint8_t>(distance - 1));
        } else if (distance <= 16384 && length <= MAX_SHORT_LENGTH) {
            n = static_cast<uint32_t>(length);
            putBigEndian(out, 0x4000 + distance - 1, 2);
            out.push_back(static_cast<uint8_t>(n - 1));
        } else if (distance <= 0x80000) {
            if (length <= MAX_SHORT_LENGTH) {
                n = static_cast<uint32_t>(length);
                putBigEndian(out, 0x180000 + distance - 1, 3);
                out.push_back(static_cast<uint8_t>(n - 1));
            } else {
                n = static_cast<uint32_t>(std::min<size_t>(length, MAX_LONG_LENGTH));
                putBigEndian(out, 0x100000 + distance - 1, 3);
                putBigEndian(out, n - 1, 2);
            }
        } else if (length <= MAX_SHORT_LENGTH) {
            n = static_cast<uint32_t>(length);
            out.push_back(0x06);
            putBigEndian(out, distance - 1, 3);
            out.push_back(static_cast<uint8_t>(n - 1));
        } else {
            n = static_cast<uint32_t>(std::min<size_t>(length, MAX_LONG_LENGTH));
            out.push_back(0x04);
            putBigEndian(out, distance - 1, 3);
            putBigEndian(out, n - 1, 2);
        }
        length -= n;
    }
}

// A match pays off only when it is longer than the opcode that encodes it.
size_t shortestWorthwhile(size_t distance)
{
    if (distance <= 256)
        return 3;
    if (distance <= 16384)
        return 4;
    if (distance <= 0x80000)
        return 5;
    return 6;
}

uint32_t hash3(const uint8_t* p)
{
    const uint32_t v = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    // The top 16 bits index head_. Different prefixes may share a slot; that only costs time,
    // since find compares the bytes themselves.
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

// Greedy LZ77 over hash chains of three-byte prefixes.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, size_t size)
        : data_(data), size_(size), head_(size_t(1) << HASH_BITS, NONE), prev_(size, NONE)
    {
    }

    // Each position goes in once, in rising order, so chains run from newest to oldest. The last
    // two positions are skipped because hash3 would read past the end.
    void insert(size_t pos)
    {
        if (pos + MIN_MATCH > size_)
            return;
        const uint32_t h = hash3(data_ + pos);
        prev_[pos] = head_[h];
        head_[h] = pos;
    }

    // Longest worthwhile match for `pos`; length 0 when there is none.
    size_t find(size_t pos, size_t& distance) const
    {
        size_t best = 0;
        if (pos + MIN_MATCH > size_)
            return 0;
        size_t candidate = head_[hash3(data_ + pos)];
        const size_t limit = size_ - pos;
        for (int chain = 0; chain < MAX_CHAIN && candidate != NONE; ++chain, candidate = prev_[candidate]) {
            // Distances grow along the chain, so the first one out of reach ends the search. It is
            // at least 1 because pos itself is not yet inserted.
            const size_t d = pos - candidate;
            if (d > MAX_DISTANCE)
                break;
            size_t length = 0;
            // The source may run into the bytes being produced: the decoder
            // copies one byte at a time, so a run repeats itself.
            while (length < limit && data_[candidate + length] == data_[pos + length])
                ++length;
            // Only a strictly longer match replaces the best, so ties keep the nearer source,
            // whose opcode is no longer. `distance` stays untouched when nothing qualifies.
            if (length >= shortestWorthwhile(d) && length > best) {
                best = length;
                distance = d;
                if (length == limit)
                    break;
            }
        }
        return best;
    }

private:
    static constexpr size_t NONE = ~size_t(0);
    const uint8_t* data_;
    size_t size_;
    std::vector<size_t> head_;
    std::vector<size_t> prev_;
};

} // namespace

bool stbCompress(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    // The length field has 32 bits. Refusing before the clear leaves `out` as it was.
    if (size == 0 || size > 0xFFFFFFFFu)
        return false;
    out.clear();
    putBigEndian(out, 0x57BC0000u, 4);
    putBigEndian(out, 0, 4); // high half of the length: always zero
    putBigEndian(out, static_cast<uint32_t>(size), 4);
    putBigEndian(out, static_cast<uint32_t>(MAX_DISTANCE), 4);

    MatchFinder finder(data, size);
    size_t literalStart = 0;
    size_t pos = 0;
    while (pos < size) {
        size_t distance = 0;
        const size_t length = finder.find(pos, distance);
        if (length == 0) {
            finder.insert(pos);
            ++pos;
            continue;
        }
        emitLiterals(out, data + literalStart, pos - literalStart);
        emitMatch(out, static_cast<uint32_t>(distance), length);
        // Positions inside the match are indexed too, so later matches can start there.
        for (size_t i = 0; i < length; ++i)
            finder.insert(pos + i);
        pos += length;
        literalStart = pos;
    }
    emitLiterals(out, data + literalStart, size - literalStart);

    // End marker, then the checksum of the uncompressed input.
    out.push_back(0x05);
    out.push_back(0xFA);
    putBigEndian(out, adler32(data, size), 4);
    return true;
}

std::string encodeBase85(const std::vector<uint8_t>& data)
{
    std::string text;
    text.reserve((data.size() + 3) / 4 * 5);
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4 && i + k < data.size(); ++k)
            word |= uint32_t(data[i + k]) << (8 * k);
        // Five digits, least significant first, cover any 32-bit word; a short last group is
        // padded with zero bytes. Codes start at '#' and skip the backslash, so digit 56 gives '['
        // and digit 57 gives ']'.
        for (int digit = 0; digit < 5; ++digit, word /= 85) {
            const uint32_t c = word % 85 + 35;
            text.push_back(static_cast<char>(c >= '\\' ? c + 1 : c));
        }
    }
    return text;
}

bool compressToBase85(const uint8_t* data, size_t size, std::string& out)
{
    std::vector<uint8_t> packed;
    if (!stbCompress(data, size, packed))
        return false;
    // Assigned only after success, so refused input leaves the caller's text unchanged.
    out = encodeBase85(packed);
    return true;
}
