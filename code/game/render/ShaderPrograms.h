#pragma once
// GPU programs from the embedded SPIR-V modules.  Handles are GL names; 0
// means none.
#include <array>
#include <cstddef>
#include <cstdint>

#include "EmbeddedShaders.h"

// A specialization constant of a module and the value it takes.
struct ShaderConstant {
    uint32_t id;
    uint32_t value;
};

// One program: where its handle goes, its vertex and fragment modules
// (EmbeddedShaderIndex) and the constant that makes it what it is (none:
// the fragment module as it stands).
struct ProgramRecipe {
    uint32_t* program;
    uint32_t vertex, fragment;
    const ShaderConstant* constant;
};

// One shader object from one module.  On failure prints the driver's log and
// yields handle 0.
bool buildShader(const EmbeddedShader& shader, uint32_t& handleOut, const ShaderConstant* constant = nullptr);

// Builds the fragment module and links it with the already built (shared)
// vertex shader, which is left alone.  On failure yields program 0.
bool linkProgram(uint32_t vertexShader, const EmbeddedShader& fragment, uint32_t& programOut,
                 const ShaderConstant* constant = nullptr);

// The uniform locations a linked program kept, each with its GL type (an
// array's elements each take one; 0 where there is none).  A specialization
// can leave uniforms unused, which the driver then drops; it may even give
// their locations to samplers.  Setting a dropped location, or one of
// another type, is an error.
struct UniformLocations {
    std::array<uint32_t, 128> types{};
    bool takes(int location, uint32_t type) const { return types[size_t(location)] == type; }
};
UniformLocations activeUniformLocations(uint32_t program);
