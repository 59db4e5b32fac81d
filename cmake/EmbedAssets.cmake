# Binary assets (sound clips, font text) are placed into the library with the
# assembler's .incbin, so large files cost no compile time.  Shaders are
# small and come in as word arrays (compile_shader below).
#
# embed_files(<asm-file> <symbol> <file> [<symbol> <file> ...])
# For each pair, the object gets `<symbol>` (start, 4-byte aligned) and
# `<symbol>_end`; a zero byte follows every file so text assets end like
# C strings.
function(embed_files asm_file)
  set(body ".section .rodata\n")
  set(deps)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} symbol)
    list(GET args ${j} path)
    string(APPEND body
      ".balign 4\n.global ${symbol}\n${symbol}:\n.incbin \"${path}\"\n"
      ".global ${symbol}_end\n${symbol}_end:\n.byte 0\n")
    list(APPEND deps ${path})
  endforeach()
  string(APPEND body ".section .note.GNU-stack,\"\",@progbits\n")
  file(CONFIGURE OUTPUT ${asm_file} CONTENT "${body}")
  set_source_files_properties(${asm_file} PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()

# compile_shader(<out-header> <source> <array-name> [-D<NAME> ...]): GLSL 4.50 to OpenGL
# SPIR-V (`--target-env opengl` means -G), written as a C header holding
# `const uint32_t <array-name>[]`, so the words are aligned and their count
# is known when the table is compiled.  Debug names stay in the module (the
# driver's messages read better), the source text does not.  Files pulled in
# with #include are tracked through the depfile.  A compile error fails the
# build with glslang's message.  Extra arguments (macro definitions) build a
# variant of the same source for tests and benchmarks.
find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
# The headers the shaders share with the C++ code (the mesh types, the step
# length) live with the code that owns them.
set(SHADER_SHARED_INCLUDES -I${CMAKE_SOURCE_DIR}/code/game/scene -I${CMAKE_SOURCE_DIR}/code/game/core)
function(compile_shader out_header source array_name)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${out_header}
    COMMAND ${GLSLANG_VALIDATOR} --target-env opengl -I${CMAKE_SOURCE_DIR}/assets/shaders
            ${SHADER_SHARED_INCLUDES} ${ARGN}
            --depfile ${out_header}.d --vn ${array_name} -o ${out_header} ${source}
    DEPENDS ${source}
    DEPFILE ${out_header}.d
    COMMENT "Compiling shader ${name} ${ARGN}"
    VERBATIM)
endfunction()
