#pragma once
// The falling snow's flakes each screen tile can show (SnowFlakeTiles.h), in
// the storage buffer the scene shader reads them from: one per picture the
// scene shader draws (the scene target, the stand-in picture).
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

class SnowFlakeBuffer {
public:
    SnowFlakeBuffer() = default;
    SnowFlakeBuffer(const SnowFlakeBuffer&) = delete;
    SnowFlakeBuffer& operator=(const SnowFlakeBuffer&) = delete;

    // Lists the flakes at `seconds`, with the layers' `shifts` of that time
    // (snowLayerShifts), for a picture of `pictureSize` pixels, uploads them
    // and binds the buffer for the scene shader.
    void update(float seconds, const glm::vec2* shifts, glm::uvec2 pictureSize);
    // Binds the last list again (after another picture's).
    void bind() const;
    // Deletes the buffer (a GL call only if there is one).
    void destroy();

private:
    std::vector<uint32_t> words;
    uint32_t buffer = 0;
    size_t capacityWords = 0;
};
