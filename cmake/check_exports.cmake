# Lists the dynamic symbols that a shared library defines and fails unless
# they are exactly the functions it is meant to export (a linker version
# script keeps everything else local; this check sees that it does).
# -DLIBRARY: the library file; -DEXPECTED: the exported names, separated by
# blanks.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ ]+)$")
    string(REGEX REPLACE "@.*" "" name "${CMAKE_MATCH_1}")
    list(APPEND found ${name})
  endif()
endforeach()
list(SORT found)
separate_arguments(expected UNIX_COMMAND "${EXPECTED}")
list(SORT expected)
get_filename_component(library ${LIBRARY} NAME)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${library} exports\n  ${found}\nbut must export exactly\n  ${expected}")
endif()
list(LENGTH expected count)
message(STATUS "${library} exports the ${count} functions")
