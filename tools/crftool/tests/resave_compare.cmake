# Runs "crftool resave" from INPUT to OUTPUT and checks that the bytes are equal.
execute_process(COMMAND ${TOOL} resave ${INPUT} ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "crftool resave failed with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${INPUT} ${OUTPUT} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "resaving ${INPUT} changed its bytes; see ${OUTPUT}")
endif()
