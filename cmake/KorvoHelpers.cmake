# Shared build helpers.

# korvo_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>]
#                [NATIVE_ONLY | WINDOWS_ONLY])
# A GoogleTest executable registered with CTest. A portable test links the
# portable library with the headless host and is built in both trees: in the
# Windows tree it runs under Wine. NATIVE_ONLY keeps out of the Windows tree a
# test that needs a Linux-only tool. WINDOWS_ONLY builds a test of the Windows
# code (linked with korvo_win32, the real host, in place of the headless one)
# in the Windows tree only. A program that skipped a test and failed none is
# reported as skipped (tests/test_main.cpp).
function(korvo_add_test)
  cmake_parse_arguments(T "NATIVE_ONLY;WINDOWS_ONLY" "NAME" "SOURCES;LIBS" ${ARGN})
  if((T_NATIVE_ONLY AND KORVO_WINDOWS) OR (T_WINDOWS_ONLY AND NOT KORVO_WINDOWS))
    return()
  endif()
  if(T_WINDOWS_ONLY)
    # The Windows code and the portable code call each other (the shell
    # calls the host, the top bar calls the shell): the linker goes over
    # both libraries until nothing is missing.
    set(host "$<LINK_GROUP:RESCAN,korvo_core,korvo_win32>")
  else()
    set(host korvo_host_headless)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  # The test's own libraries first: what they use of the core and the host
  # is then still to be found in the libraries after them.
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} korvo_core ${host} korvo_test_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77)
  korvo_needs_bench(${T_NAME})
endfunction()

# korvo_add_headless_test(NAME <name> SOURCES <files...> [LIBS <libs...>])
# Native tree only: a GoogleTest executable that runs korvo_headless, whose
# path it gets as KORVO_HEADLESS, with the EmuTOS image's as KORVO_ETOS_ROM.
# Without the image on this machine its EmuTOS cases report themselves
# skipped, and so does the test.
function(korvo_add_headless_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(KORVO_WINDOWS)
    return()
  endif()
  korvo_add_test(NAME ${T_NAME} SOURCES ${T_SOURCES} NATIVE_ONLY LIBS ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    KORVO_HEADLESS="$<TARGET_FILE:korvo_headless>" KORVO_ETOS_ROM="${KORVO_ETOS_ROM}")
  add_dependencies(${T_NAME} korvo_headless)
endfunction()

# korvo_add_bench_test(NAME <name> COMMAND <command> [args...])
# Windows tree only: a test script that drives Windows programs on the Wine
# bench (one at a time: add RESOURCE_LOCK wine_display when a test sets its
# own locks; its time limit is 600 s unless it sets its own). It sources
# tests/bench/bench_test.sh first, which makes the test's folder
# ($KORVO_TEST_FOLDER, <build folder>/runs/<name>) afresh and ends the
# programs that the test spawned when it ends. It finds the bench script in
# $KORVO_BENCH and the running bench in $KORVO_BENCH_DIR, e.g.
#   id=$("$KORVO_BENCH" spawn "$KORVO_BENCH_DIR" -t 30 program.exe)
#   "$KORVO_BENCH" key "$KORVO_BENCH_DIR" F12
#   "$KORVO_BENCH" wait "$KORVO_BENCH_DIR" "$id"
function(korvo_add_bench_test)
  cmake_parse_arguments(T "" "NAME" "COMMAND" ${ARGN})
  if(NOT KORVO_WINDOWS)
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
  # One such test at a time: they share the bench's display, its keyboard
  # and its pointer.
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/runs/${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "KORVO_BENCH=${KORVO_BENCH};KORVO_BENCH_DIR=${KORVO_BENCH_DIR};KORVO_TEST_FOLDER=${folder}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    RESOURCE_LOCK wine_display
    TIMEOUT 600)
  korvo_needs_bench(${T_NAME})
endfunction()

# korvo_add_desktop_test(<name> <script> <timeout> <rom> [arguments...])
# Windows tree only: a bench test of korvo.exe, SCRIPT (beside the calling
# CMakeLists.txt) run with korvo.exe, its two test tools (post_close and
# window_probe of tests/smoke), ROM and the arguments. It holds korvo.exe's
# instance lock besides the display; exit code 77 reports it skipped.
function(korvo_add_desktop_test name script timeout rom)
  if(NOT KORVO_WINDOWS)
    return()
  endif()
  korvo_add_bench_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/${script} $<TARGET_FILE:korvo>
                       $<TARGET_FILE:post_close> $<TARGET_FILE:window_probe> ${rom} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    RESOURCE_LOCK "korvo_instance;wine_display"
    SKIP_RETURN_CODE 77
    TIMEOUT ${timeout})
endfunction()

# In the Windows tree a test runs only once the bench is up (the fixture
# wine_bench of tests/CMakeLists.txt starts it before the first such test and
# stops it after the last).
function(korvo_needs_bench test)
  if(KORVO_WINDOWS)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine_bench)
  endif()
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
    COMMAND ${KORVO_M68K_AS} -m68000 -I ${CMAKE_SOURCE_DIR}/tests -o ${obj} ${src}
    COMMAND ${KORVO_M68K_LD} -Ttext=${P_ORG} -e ${P_ORG} -o ${elf} ${obj}
    COMMAND ${KORVO_M68K_OBJCOPY} -O binary ${elf} ${bin}
    COMMAND ${CMAKE_COMMAND} -DBIN=${bin} -DHDR=${hdr} -DNAME=${P_NAME} -DORG=${P_ORG}
            -P ${CMAKE_SOURCE_DIR}/cmake/bin2header.cmake
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/tests/rom.inc ${CMAKE_SOURCE_DIR}/cmake/bin2header.cmake
    COMMENT "Assembling 68000 program ${P_NAME}"
    VERBATIM)
  add_custom_target(m68k_${P_NAME}_gen DEPENDS ${hdr})
  add_library(m68k_${P_NAME} INTERFACE)
  add_dependencies(m68k_${P_NAME} m68k_${P_NAME}_gen)
  target_include_directories(m68k_${P_NAME} INTERFACE ${dir})
endfunction()

# korvo_tos_program(NAME <name> SOURCE <file.s> OUTPUT <file.PRG>)
# A TOS program for a floppy: position-independent 68000 code assembled with
# korvo_m68k_program at 0, then given the program header by make_prg.cmake.
# The target <name>_prg makes OUTPUT.
function(korvo_tos_program)
  cmake_parse_arguments(P "" "NAME;SOURCE;OUTPUT" "" ${ARGN})
  korvo_m68k_program(NAME ${P_NAME} SOURCE ${P_SOURCE} ORG 0)
  set(bin ${CMAKE_BINARY_DIR}/m68k/${P_NAME}.bin)
  get_filename_component(file ${P_OUTPUT} NAME)
  add_custom_command(
    OUTPUT ${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DBIN=${bin} -DOUT=${P_OUTPUT} -P ${CMAKE_SOURCE_DIR}/cmake/make_prg.cmake
    DEPENDS ${bin} ${CMAKE_SOURCE_DIR}/cmake/make_prg.cmake
    COMMENT "Writing ${file}"
    VERBATIM)
  add_custom_target(${P_NAME}_prg DEPENDS ${P_OUTPUT})
  add_dependencies(${P_NAME}_prg m68k_${P_NAME})
endfunction()
