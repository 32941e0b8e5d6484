# Shared build helpers.

# korvo_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>])
# A GoogleTest executable over the portable library, registered with CTest.
function(korvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE korvo_core korvo_host_headless GTest::gtest_main ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
endfunction()

# korvo_m68k_program(NAME <name> SOURCE <file.s> ORG <address>)
# Assembles a 68000 source with binutils-m68k-linux-gnu at build time, links it
# at ORG and turns it into a flat binary, then into a header
# <m68k/NAME.h> holding `k_m68k_<NAME>[]` and `k_m68k_<NAME>_org`.
# Link the interface target m68k_<NAME> to use it.
find_program(KORVO_M68K_AS m68k-linux-gnu-as)
find_program(KORVO_M68K_LD m68k-linux-gnu-ld)
find_program(KORVO_M68K_OBJCOPY m68k-linux-gnu-objcopy)
function(korvo_m68k_program)
  cmake_parse_arguments(P "" "NAME;SOURCE;ORG" "" ${ARGN})
  if(NOT KORVO_M68K_AS OR NOT KORVO_M68K_LD OR NOT KORVO_M68K_OBJCOPY)
    message(FATAL_ERROR "binutils-m68k-linux-gnu is needed to assemble 68000 test programs")
  endif()
  get_filename_component(src ${P_SOURCE} ABSOLUTE)
  set(dir ${CMAKE_BINARY_DIR}/m68k)
  set(obj ${dir}/${P_NAME}.o)
  set(elf ${dir}/${P_NAME}.elf)
  set(bin ${dir}/${P_NAME}.bin)
  set(hdr ${dir}/m68k/${P_NAME}.h)
  add_custom_command(
    OUTPUT ${hdr} ${bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/m68k
    COMMAND ${KORVO_M68K_AS} -m68000 -o ${obj} ${src}
    COMMAND ${KORVO_M68K_LD} -Ttext=${P_ORG} -o ${elf} ${obj}
    COMMAND ${KORVO_M68K_OBJCOPY} -O binary ${elf} ${bin}
    COMMAND ${CMAKE_COMMAND} -DBIN=${bin} -DHDR=${hdr} -DNAME=${P_NAME} -DORG=${P_ORG}
            -P ${CMAKE_SOURCE_DIR}/cmake/bin2header.cmake
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/cmake/bin2header.cmake
    COMMENT "Assembling 68000 program ${P_NAME}"
    VERBATIM)
  add_custom_target(m68k_${P_NAME}_gen DEPENDS ${hdr})
  add_library(m68k_${P_NAME} INTERFACE)
  add_dependencies(m68k_${P_NAME} m68k_${P_NAME}_gen)
  target_include_directories(m68k_${P_NAME} INTERFACE ${dir})
endfunction()
