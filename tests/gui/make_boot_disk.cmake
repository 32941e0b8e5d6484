# The floppy that the disk browser's test boots under Wine: a 720 KB FAT12
# disk made with mtools, TEST.PRG in its AUTO folder.
#   cmake -DMTOOLS=DIR -DPRG=TEST.PRG -DOUT=boot.st -P make_boot_disk.cmake
set(ENV{MTOOLS_SKIP_CHECK} 1)
file(REMOVE ${OUT})
foreach(step "mformat;-C;-i;${OUT};-f;720;::" "mmd;-i;${OUT};::AUTO" "mcopy;-i;${OUT};${PRG};::AUTO/TEST.PRG")
  list(POP_FRONT step tool)
  execute_process(COMMAND ${MTOOLS}/${tool} ${step} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "${tool} failed (${rc})")
  endif()
endforeach()
