/*
 * Gathers the generated SPIR-V arrays into one constant table whose rows follow
 * EmbeddedShaderIndex.
 */
#include "EmbeddedShaders.h"

// Generated at build time: `const uint32_t spirv_<module>[] = {...};`
#include "spirv_blur_frag.h"
#include "spirv_downsample_frag.h"
#include "spirv_flake_bright_frag.h"
#include "spirv_flake_patterns_frag.h"
#include "spirv_fullscreen_quad_vert.h"
#include "spirv_output_frag.h"
#include "spirv_scene_frag.h"
#include "spirv_sky_stars_frag.h"
#include "spirv_snow_sprites_frag.h"
#include "spirv_snow_sprites_vert.h"
#include "spirv_window_flakes_frag.h"
#include "spirv_window_flakes_vert.h"

namespace {
// `words` must be the array itself, not a pointer, because sizeof needs its full extent; the count
// is in 32-bit words, so a 20-byte array gives 5.
#define SHADER(file, words, stage) {file, "main", words, sizeof(words) / sizeof(words[0]), stage}
// Rows must keep the order of EmbeddedShaderIndex, since nothing here ties a row to its
// enumerator. One row too many fails to compile, but a missing one leaves a zeroed last entry.
constexpr EmbeddedShader shaderTable[EMBEDDED_SHADER_COUNT] = {
    SHADER("blur.frag", spirv_blur_frag, 4),
    SHADER("downsample.frag", spirv_downsample_frag, 4),
    SHADER("flake_bright.frag", spirv_flake_bright_frag, 4),
    SHADER("flake_patterns.frag", spirv_flake_patterns_frag, 4),
    SHADER("fullscreen_quad.vert", spirv_fullscreen_quad_vert, 0),
    SHADER("output.frag", spirv_output_frag, 4),
    SHADER("scene.frag", spirv_scene_frag, 4),
    SHADER("sky_stars.frag", spirv_sky_stars_frag, 4),
    SHADER("snow_sprites.vert", spirv_snow_sprites_vert, 0),
    SHADER("snow_sprites.frag", spirv_snow_sprites_frag, 4),
    SHADER("window_flakes.vert", spirv_window_flakes_vert, 0),
    SHADER("window_flakes.frag", spirv_window_flakes_frag, 4),
};
#undef SHADER
} // namespace

const EmbeddedShader* embeddedShaders() { return shaderTable; }
