# Binary assets (SPIR-V modules, sound clips, font text) are placed into the
# library with the assembler's .incbin, so large files cost no compile time.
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

# compile_shader(<out-spv> <source>): GLSL 4.50 to OpenGL SPIR-V.  Debug
# names stay in the module (the driver's messages read better), the source
# text does not.  A compile error fails the build with glslang's message.
find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
function(compile_shader out_spv source)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${out_spv}
    COMMAND ${GLSLANG_VALIDATOR} --target-env opengl -I${CMAKE_SOURCE_DIR}/assets/shaders
            --depfile ${out_spv}.d -o ${out_spv} ${source}
    MAIN_DEPENDENCY ${source}
    DEPFILE ${out_spv}.d
    COMMENT "Compiling shader ${name}"
    VERBATIM)
endfunction()
