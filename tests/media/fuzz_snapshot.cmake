# Seeds the snapshot fuzzer with a snapshot of EmuTOS after a few frames,
# then runs it briefly. New finds go to the corpus folder.
execute_process(COMMAND ${HEADLESS} --rom ${ROM} --frames 20 --snapshot-out ${WORK}/seeds/etos.snap
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE seeded)
if(NOT seeded EQUAL 0)
  message(FATAL_ERROR "no seed snapshot: korvo_headless ended with ${seeded}")
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=20 -timeout=10 -rss_limit_mb=4096 ${WORK}/corpus ${WORK}/seeds
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
  message(FATAL_ERROR "the snapshot fuzzer found a fault (${fuzzed})")
endif()
