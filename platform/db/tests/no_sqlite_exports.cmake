# Fails when any of FILES (a list) exports a sqlite3_ symbol: the engine is
# linked in hidden, so no other SQLite in the process can bind to it.
foreach(file IN LISTS FILES)
  execute_process(COMMAND nm -D --defined-only ${file} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${file}")
  endif()
  string(REGEX MATCHALL "[^\n]*sqlite3_[^\n]*" found "${out}")
  if(found)
    list(LENGTH found n)
    list(GET found 0 first)
    message(FATAL_ERROR "${file} exports ${n} sqlite3_ symbols, such as: ${first}")
  endif()
endforeach()
