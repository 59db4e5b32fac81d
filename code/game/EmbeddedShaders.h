#pragma once
// The SPIR-V modules compiled into the executable.
#include <cstdint>

struct EmbeddedShader {
    const char* name;
    const char* entryPoint;
    const uint32_t* code;
    uint32_t codeWords;
    uint8_t stage; // SPIR-V execution model: 0 vertex, 4 fragment
};

enum EmbeddedShaderIndex {
    SHADER_BLUR_FRAG = 0,
    SHADER_DOWNSAMPLE_FRAG = 1,
    SHADER_FULLSCREEN_QUAD_VERT = 2,
    SHADER_OUTPUT_FRAG = 3,
    SHADER_SCENE_FRAG = 4,
    EMBEDDED_SHADER_COUNT = 5,
};

// In table order: blur, downsample, full-screen vertex, output, scene.
const EmbeddedShader* embeddedShaders();
