/*
 * Gathers the SPIR-V modules linked into the program into one constant table and hands out a
 * pointer to its first row. Rows must stay in the order of EmbeddedShaderIndex, whose values index
 * them.
 */
#include "EmbeddedShaders.h"

// Symbols from embedded_shaders.S (4-byte aligned, `_end` right after).
#define SPIRV_SYMBOLS(sym) extern "C" const uint32_t sym[]; extern "C" const uint32_t sym##_end[];
SPIRV_SYMBOLS(spirv_blur_frag)
SPIRV_SYMBOLS(spirv_downsample_frag)
SPIRV_SYMBOLS(spirv_fullscreen_quad_vert)
SPIRV_SYMBOLS(spirv_output_frag)
SPIRV_SYMBOLS(spirv_scene_frag)
#undef SPIRV_SYMBOLS

namespace {
// Subtracting uint32_t pointers counts words, not bytes: a 400-byte module gives 100.
#define SHADER(file, sym, stage) \
    {file, "main", sym, static_cast<uint32_t>(sym##_end - sym), stage}
const EmbeddedShader shaderTable[EMBEDDED_SHADER_COUNT] = {
    SHADER("blur.frag", spirv_blur_frag, 4),
    SHADER("downsample.frag", spirv_downsample_frag, 4),
    SHADER("fullscreen_quad.vert", spirv_fullscreen_quad_vert, 0),
    SHADER("output.frag", spirv_output_frag, 4),
    SHADER("scene.frag", spirv_scene_frag, 4),
};
#undef SHADER
} // namespace

const EmbeddedShader* embeddedShaders() { return shaderTable; }
