# korvo_lzo: the LZO library that packs the blocks of snapshot files.
# Code includes <lzo/lzo1x.h> in both trees.
#
# Native tree: Debian's liblzo2.
# Windows tree: LZO 2.10 compiled with the cross compiler from Debian's lzo2
# source package, which `apt-get source` fetches into this build folder once
# (the folder is the cache; delete it to fetch again).

if(NOT KORVO_WINDOWS)
  add_library(korvo_lzo INTERFACE)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(LZO2 QUIET IMPORTED_TARGET lzo2)
  endif()
  if(LZO2_FOUND)
    target_link_libraries(korvo_lzo INTERFACE PkgConfig::LZO2)
  else()
    find_library(KORVO_LZO2_LIBRARY lzo2)
    find_path(KORVO_LZO2_INCLUDE lzo/lzo1x.h)
    if(NOT KORVO_LZO2_LIBRARY OR NOT KORVO_LZO2_INCLUDE)
      message(FATAL_ERROR "liblzo2 not found: install liblzo2-dev (scripts/setup.sh does)")
    endif()
    target_include_directories(korvo_lzo INTERFACE ${KORVO_LZO2_INCLUDE})
    target_link_libraries(korvo_lzo INTERFACE ${KORVO_LZO2_LIBRARY})
  endif()
  return()
endif()

set(KORVO_LZO_VERSION 2.10)
set(lzo_cache ${CMAKE_BINARY_DIR}/_deps/lzo2)
set(lzo_dir ${lzo_cache}/lzo2-${KORVO_LZO_VERSION})

if(NOT EXISTS ${lzo_dir}/src/lzo1x_1.c)
  find_program(KORVO_APT_GET apt-get REQUIRED)
  file(REMOVE_RECURSE ${lzo_cache})
  file(MAKE_DIRECTORY ${lzo_cache})
  message(STATUS "Fetching Debian's lzo2 sources into ${lzo_cache}")
  execute_process(
    COMMAND ${KORVO_APT_GET} source -qq --only-source lzo2
    WORKING_DIRECTORY ${lzo_cache}
    RESULT_VARIABLE fetch_result
    OUTPUT_VARIABLE fetch_output
    ERROR_VARIABLE fetch_output)
  if(NOT fetch_result EQUAL 0 OR NOT EXISTS ${lzo_dir}/src/lzo1x_1.c)
    message(FATAL_ERROR
      "Could not fetch LZO ${KORVO_LZO_VERSION} with 'apt-get source lzo2' (needs dpkg-dev and "
      "a deb-src entry; scripts/setup.sh adds both):\n${fetch_output}")
  endif()
endif()

file(STRINGS ${lzo_dir}/include/lzo/lzoconf.h lzo_version_line
     REGEX "^#define LZO_VERSION_STRING")
if(NOT lzo_version_line MATCHES "\"${KORVO_LZO_VERSION}\"")
  message(FATAL_ERROR "${lzo_dir} is not LZO ${KORVO_LZO_VERSION}: ${lzo_version_line}")
endif()

file(GLOB lzo_sources ${lzo_dir}/src/*.c)
add_library(korvo_lzo STATIC ${lzo_sources})
target_include_directories(korvo_lzo SYSTEM PUBLIC ${lzo_dir}/include)
target_include_directories(korvo_lzo PRIVATE ${lzo_dir}/src)
# Third-party code: built as it comes, without our warnings.
target_compile_options(korvo_lzo PRIVATE -w)
