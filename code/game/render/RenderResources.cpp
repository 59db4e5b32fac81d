/*
 * Creates, fills and frees the storage buffers, framebuffers and textures that callers hold as
 * plain handles. GrowingStorage builds on the storage buffer functions: it swaps its buffer for a
 * larger one when an upload no longer fits. The delete functions take handles by reference and
 * zero them, so a second delete does nothing. Apart from noiseTexels, which only computes bytes,
 * everything here needs a current GL context.
 */
#include "RenderResources.h"

#include <algorithm>
#include <random>

#include "GlFunctions.h"

void drawFullScreen() { glDrawArrays(GL_TRIANGLES, 0, 3); }

uint32_t createStorageBuffer(uint32_t bytes)
{
    // Zeroed rather than undefined: before the first upload the shader reads
    // empty records, not garbage.
    const std::vector<uint8_t> zeros(bytes, 0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, bytes, zeros.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    checkGLErrors();
    return buffer;
}

uint32_t largestPointSide()
{
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    // The cast drops the fraction, so a limit of 255.875 gives 255 and never a size above what the
    // driver draws.
    return std::max(1u, static_cast<uint32_t>(range[1]));
}

void uploadStorage(uint32_t buffer, uint32_t binding, const void* data, size_t bytes)
{
    // The indexed binding outlives this call and is the one shaders read; the unbind at the end
    // clears only the general binding point. The buffer must already hold at least `bytes`, since
    // glBufferSubData cannot enlarge it.
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

void deleteStorageBuffer(uint32_t& buffer)
{
    if (buffer != 0)
        glDeleteBuffers(1, &buffer);
    buffer = 0;
}

void GrowingStorage::upload(uint32_t binding, const void* data, size_t bytes, double spare)
{
    // The old contents need no copying, because the upload below writes the new data from offset
    // 0. The buffer never shrinks here.
    if (buffer == 0 || capacityBytes < bytes) {
        deleteStorageBuffer(buffer);
        // 1000 bytes with a spare of 0.5 make 1500; 0 bytes still make 4, so the storage is never
        // empty.
        capacityBytes = std::max<size_t>(bytes + static_cast<size_t>(static_cast<double>(bytes) * spare), 4);
        buffer = createStorageBuffer(static_cast<uint32_t>(capacityBytes));
    }
    uploadStorage(buffer, binding, data, bytes);
}

void GrowingStorage::destroy()
{
    deleteStorageBuffer(buffer);
    capacityBytes = 0;
}

namespace {

void setFilterAndWrap(GLint filter, GLint wrap)
{
    // Acts on the texture bound to the active unit. GL's default minifying filter expects mipmaps,
    // and without this line a texture with only level 0 would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

} // namespace

bool createRenderTarget(uint32_t width, uint32_t height, uint32_t internalFormat, uint32_t& framebufferOut,
                        uint32_t& textureOut)
{
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLint boundBefore = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);
    glGenFramebuffers(1, &framebuffer);
    checkGLErrors();
    glGenTextures(1, &texture);
    checkGLErrors();

    bool complete = false;
    if (framebuffer != 0 && texture != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, GL_RGB, GL_FLOAT, nullptr);
        // Out of memory (a huge window), or a size the driver will not take:
        // the caller makes smaller targets, so this is no programming error.
        bool allocated = true;
        // GL can hold several error flags and each call clears one, so this runs until none is
        // left for the later checkGLErrors to find.
        while (glGetError() != GL_NO_ERROR)
            allocated = false;
        setFilterAndWrap(GL_LINEAR, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        complete = allocated && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundBefore));
        checkGLErrors();
    }
    // Also covers the case where only one of the two names was made. It zeroes both locals before
    // they are copied out.
    if (!complete)
        deleteRenderTarget(framebuffer, texture);
    // The caller's old handles are overwritten, not deleted, so an earlier target must be deleted
    // first.
    framebufferOut = framebuffer;
    textureOut = texture;
    return complete;
}

void deleteRenderTarget(uint32_t& framebuffer, uint32_t& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    texture = 0;
    framebuffer = 0;
}

std::vector<uint8_t> noiseTexels()
{
    std::mt19937 generator(5489u);
    std::vector<uint8_t> texels(NOISE_TEXTURE_SIZE * NOISE_TEXTURE_SIZE * 2);
    for (size_t i = 0; i < texels.size(); i += 2) {
        // A float in [0, 1) from one 32-bit draw; it can round up to 1, whose
        // 65536 keeps low 16 bits of 0.
        const float u = static_cast<float>(generator()) * 0x1p-32f;
        // A draw of 0x80000000 gives u = 0.5 and v = 0x8000, stored as bytes 0x00, 0x80. Scaling
        // by hand keeps the texels the same with every standard library, which a std distribution
        // does not promise.
        const uint32_t v = static_cast<uint32_t>(u * 65536.0f) & 0xFFFFu;
        texels[i] = static_cast<uint8_t>(v & 0xFFu);
        texels[i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return texels;
}

bool createNoiseTexture(uint32_t& textureOut)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    checkGLErrors();
    textureOut = texture;
    if (texture == 0)
        return false;

    const std::vector<uint8_t> texels = noiseTexels();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, NOISE_TEXTURE_SIZE, NOISE_TEXTURE_SIZE, 0, GL_RG, GL_UNSIGNED_BYTE,
                 texels.data());
    setFilterAndWrap(GL_LINEAR, GL_REPEAT);
    // Unlike createRenderTarget, this leaves the active unit with no 2D texture instead of
    // restoring the earlier one.
    glBindTexture(GL_TEXTURE_2D, 0);
    checkGLErrors();
    return true;
}

uint32_t queryMaxTargetExtent()
{
    GLint texture = 0, renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The smallest limit wins: 16384 for textures and renderbuffers with a 32768 x 32768 viewport
    // gives 16384.
    const GLint least = std::min({texture, renderbuffer, viewport[0], viewport[1]});
    // GL promises at least 1024 for each of these.
    return static_cast<uint32_t>(std::max(least, 1024));
}
