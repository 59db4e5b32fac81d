/*
 * Rebuilds one picture's flake list on the CPU, uploads it and leaves its buffer on the binding
 * the scene shader reads. Every instance uses that same binding, so bind() must come before
 * drawing a picture whose list was not the last one updated.
 */
#include "SnowFlakeBuffer.h"

#include "GlFunctions.h"
#include "RenderResources.h"
#include "SnowFlakeTiles.h"

namespace {

// As backgrounds.glsl declares it.
constexpr GLuint SNOW_FLAKE_TILES_BINDING = 3;

} // namespace

void SnowFlakeBuffer::update(float seconds, const glm::vec2* shifts, glm::uvec2 pictureSize)
{
    snowFlakeTiles(seconds, shifts, pictureSize, words);
    if (buffer == 0 || capacityWords < words.size()) {
        destroy();
        // A list of 1000 words gets room for 1500, so only a longer one remakes the buffer.
        capacityWords = words.size() + words.size() / 2; // room for busier frames
        buffer = createStorageBuffer(static_cast<uint32_t>(capacityWords * sizeof(uint32_t)));
    }
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(words.size() * sizeof(uint32_t)),
                    words.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    bind();
}

void SnowFlakeBuffer::bind() const { glBindBufferBase(GL_SHADER_STORAGE_BUFFER, SNOW_FLAKE_TILES_BINDING, buffer); }

void SnowFlakeBuffer::destroy()
{
    if (buffer != 0)
        glDeleteBuffers(1, &buffer);
    buffer = 0;
    capacityWords = 0;
}
