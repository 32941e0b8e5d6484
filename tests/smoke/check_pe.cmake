# korvo.exe is a 32-bit (PE32, i386) program for the Windows GUI subsystem.
# cmake -DOBJDUMP=<objdump> -DEXE=<korvo.exe> -P check_pe.cmake
execute_process(COMMAND ${OBJDUMP} -f -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${EXE}")
endif()
foreach(want
    "file format pei-i386"
    "architecture: i386"
    "Magic[ \t]+010b[ \t]+\\(PE32\\)"
    "Subsystem[ \t]+0*2[ \t]+\\(Windows GUI\\)")
  if(NOT dump MATCHES "${want}")
    message(FATAL_ERROR "${EXE}: no '${want}' in its headers:\n${dump}")
  endif()
endforeach()
message(STATUS "${EXE} is a PE32 i386 Windows GUI program")
