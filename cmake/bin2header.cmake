# Turns a flat binary into a C++ header: k_m68k_<NAME>[] and k_m68k_<NAME>_org.
file(READ ${BIN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " body "${body}")
file(WRITE ${HDR}
"// Generated from a 68000 source at build time.\n#pragma once\n#include <cstdint>\n"
"inline constexpr std::uint32_t k_m68k_${NAME}_org = ${ORG};\n"
"inline constexpr std::uint8_t k_m68k_${NAME}[${bytes} + 1] = {\n  ${body}0x00};\n"
"inline constexpr std::uint32_t k_m68k_${NAME}_size = ${bytes};\n")
