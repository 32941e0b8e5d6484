# Makes small archives with Info-ZIP's zip and Python's zipfile for the zip
# reader's tests.
# cmake -DZIP=<zip program> -DPYTHON=<python3> -DOUT=<folder> -P make_zip_fixtures.cmake
# The contents follow formulas that the tests repeat.
set(in ${OUT}/in)
file(REMOVE_RECURSE ${in})
file(MAKE_DIRECTORY ${in}/dir/sub)

set(text "")
foreach(i RANGE 1 3000)
  string(APPEND text "Korvo line ${i} of some text\n")
endforeach()
set(numbers "")
foreach(i RANGE 1 2000)
  math(EXPR square "${i} * ${i}")
  string(APPEND numbers "${i} squared is ${square}\n")
endforeach()
file(WRITE ${in}/text.txt "${text}")
file(WRITE ${in}/numbers.txt "${numbers}")
file(WRITE ${in}/dir/sub/inner.txt "${numbers}")

foreach(archive plain stored descriptor encrypted folders stdin stdin_plain zip64 python_pipe)
  file(REMOVE ${OUT}/${archive}.zip)
endforeach()

function(run)
  execute_process(${ARGN} WORKING_DIRECTORY ${in} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zip failed (${rc}): ${ARGN}")
  endif()
endfunction()

run(COMMAND ${ZIP} -q ${OUT}/plain.zip text.txt numbers.txt)
run(COMMAND ${ZIP} -q -0 ${OUT}/stored.zip text.txt)
# Written to a pipe, zip cannot go back to fill in the sizes: they follow
# the data in a data descriptor.
run(COMMAND ${ZIP} -q - text.txt COMMAND cat OUTPUT_FILE ${OUT}/descriptor.zip)
run(COMMAND ${ZIP} -q -P secret ${OUT}/encrypted.zip text.txt)
run(COMMAND ${ZIP} -q -r ${OUT}/folders.zip dir)
# A member read from standard input is named "-"; not knowing its size, zip
# gives it zip64 sizes unless told not to (-fz-).
run(COMMAND cat text.txt COMMAND ${ZIP} -q ${OUT}/stdin.zip -)
run(COMMAND cat text.txt COMMAND ${ZIP} -q -fz- ${OUT}/stdin_plain.zip -)
# Forced zip64: the sizes in the local headers are $FFFFFFFF, the real ones
# in zip64 extra fields.
run(COMMAND ${ZIP} -q -fz ${OUT}/zip64.zip text.txt numbers.txt)
# Python's zipfile writing into a pipe: data descriptors, one member
# deflated and one stored.
run(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip_to_pipe.py text.txt stored:numbers.txt COMMAND cat
    OUTPUT_FILE ${OUT}/python_pipe.zip)
