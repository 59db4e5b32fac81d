#pragma once
// The SPIR-V modules compiled into the executable (built from assets/shaders
// when the game is built).  The table is constant data.
#include <cstdint>

struct EmbeddedShader {
    const char* name;       // the source's file name, e.g. "blur.frag"
    const char* entryPoint; // "main" for every module
    const uint32_t* code;   // SPIR-V words, starting with the magic 0x07230203
    uint32_t codeWords;     // the byte size GL gets is codeWords * 4
    uint8_t stage;          // SPIR-V execution model: 0 vertex, 4 fragment
};

enum EmbeddedShaderIndex {
    SHADER_BLUR_FRAG = 0,
    SHADER_DOWNSAMPLE_FRAG = 1,
    SHADER_FLAKE_BRIGHT_FRAG = 2,
    SHADER_FLAKE_PATTERNS_FRAG = 3,
    SHADER_FULLSCREEN_QUAD_VERT = 4,
    SHADER_OUTPUT_FRAG = 5,
    SHADER_SCENE_FRAG = 6,
    SHADER_SKY_STARS_FRAG = 7,
    SHADER_SNOW_SPRITES_VERT = 8,
    SHADER_SNOW_SPRITES_FRAG = 9,
    SHADER_WINDOW_FLAKES_VERT = 10,
    SHADER_WINDOW_FLAKES_FRAG = 11,
    EMBEDDED_SHADER_COUNT = 12,
};

// In table order: blur, downsample, flake bright part, flake patterns,
// full-screen vertex, output, scene, sky stars, snow sprites' vertex and
// fragment, window flakes' vertex and fragment.
const EmbeddedShader* embeddedShaders();
