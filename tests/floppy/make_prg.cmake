# Turns a flat binary of position-independent 68000 code into a TOS
# program: the 28-byte header ($601A, the text's size, no data, BSS or
# symbols), the text, and a fixup offset of 0 (nothing to relocate).
file(READ ${BIN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
# The text's size as a big-endian long, in hex digits.
math(EXPR b0 "(${size} >> 24) & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b1 "(${size} >> 16) & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b2 "(${size} >> 8) & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b3 "${size} & 255" OUTPUT_FORMAT HEXADECIMAL)
set(size_hex "")
foreach(b ${b0} ${b1} ${b2} ${b3})
  string(REPLACE "0x" "" b ${b})
  string(LENGTH "${b}" l)
  if(l EQUAL 1)
    set(b "0${b}")
  endif()
  string(APPEND size_hex ${b})
endforeach()
set(header "601a${size_hex}00000000000000000000000000000000000000000000")
string(APPEND all "${header}${hex}00000000")
# Hex digits back to bytes: file(WRITE) cannot write every byte value, so
# printf writes them from \x escapes.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${all}")
execute_process(COMMAND printf "${escaped}" OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot write ${OUT}")
endif()
