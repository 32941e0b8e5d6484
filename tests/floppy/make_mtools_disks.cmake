# The blank FAT12 floppies of the geometry tests, formatted by mtools in the
# ST's own formats: 80 tracks of 9 sectors on one side (360 KB) and on two
# (720 KB). The tests zero their boot sectors' BPB and tag every sector.
#   cmake -DMFORMAT=mformat -DOUT=DIR -P make_mtools_disks.cmake
set(ENV{MTOOLS_SKIP_CHECK} 1)
foreach(disk "360;1" "720;2")
  list(GET disk 0 size)
  list(GET disk 1 sides)
  set(image ${OUT}/mtools_${size}k.st)
  file(REMOVE ${image})
  execute_process(COMMAND ${MFORMAT} -C -i ${image} -t 80 -h ${sides} -s 9 :: RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE ${image})
    message(FATAL_ERROR "mformat failed (${rc}) for ${image}")
  endif()
endforeach()
