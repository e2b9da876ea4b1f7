# Small helpers shared by every folder's CMakeLists.

# ordavo_add_test(NAME SOURCES src... LIBS lib... [SET_ENV NAME=VALUE]
#                 [RESOURCE_LOCK NAME])
# A GoogleTest program whose cases are each registered with CTest. SET_ENV
# sets one more environment variable for every case; RESOURCE_LOCK names
# something its cases share and take in turn (CTest runs no two at once).
function(ordavo_add_test name)
  if(NOT ORDAVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "SET_ENV;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ordavo::testdisplay GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORDAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORDAVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  set(more)
  if(T_SET_ENV)
    # (a second ENVIRONMENT entry would not survive test discovery)
    string(REGEX REPLACE "^([^=]*)=(.*)$" "\\1=set:\\2" modification "${T_SET_ENV}")
    set(more ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND more RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORDAVO_UNATTENDED=1" ${more})
endfunction()

# ordavo_add_desktop_test(NAME PROGRAM FILTER VARIABLE=VALUE)
# Runs the cases of a test program that FILTER names once more under a desktop
# setting GTK reads only as it starts (a scale, a theme), in a program of
# their own; a filter that names no case fails.
function(ordavo_add_desktop_test name program filter setting)
  if(NOT ORDAVO_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${program} --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORDAVO_UNATTENDED=1;${setting}"
    FAIL_REGULAR_EXPRESSION "Running 0 tests")
endfunction()

# ordavo_add_fuzzer(NAME LIBS lib... [SOURCES extra...])
# Every fuzz target lives in fuzz/NAME_fuzzer.cpp of its folder, defines
# LLVMFuzzerTestOneInput, keeps its corpus in fuzz/corpus/NAME and is built as
# NAME_fuzzer. Built with clang and ORDAVO_LIBFUZZER it becomes a libFuzzer
# program; otherwise it is linked to a small driver that replays its corpus,
# and that replay is a test.
function(ordavo_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(target ${name}_fuzzer)
  set(sources ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}_fuzzer.cpp ${F_SOURCES})
  if(ORDAVO_LIBFUZZER)
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE ${F_LIBS})
  elseif(ORDAVO_BUILD_TESTS)
    add_executable(${target} ${sources} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_link_libraries(${target} PRIVATE ${F_LIBS})
    add_test(NAME ${target}.replay COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
endfunction()

# ordavo_add_benchmark(NAME LIBS lib... [SOURCES extra...])
# Every benchmark lives in bench/NAME_bench.cpp of its folder and is built as
# NAME_bench (Google Benchmark; configure with ORDAVO_BUILD_BENCHMARKS in a
# Release build).
function(ordavo_add_benchmark name)
  if(NOT ORDAVO_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  set(target ${name}_bench)
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/bench/${name}_bench.cpp ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# wxWidgets as two interface targets: ordavo::wxbase (no GUI: strings, config,
# file names) and ordavo::wx (GUI with HTML, web view, print and IPC).
function(ordavo_find_wx)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
  add_library(ordavo_wxbase INTERFACE)
  target_include_directories(ordavo_wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(ordavo_wxbase INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(ordavo_wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(ordavo_wxbase INTERFACE ${wxWidgets_LIBRARIES})
  add_library(ordavo::wxbase ALIAS ordavo_wxbase)

  unset(wxWidgets_LIBRARIES)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview html core net xml base)
  add_library(ordavo_wx INTERFACE)
  target_include_directories(ordavo_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(ordavo_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(ordavo_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(ordavo_wx INTERFACE ${wxWidgets_LIBRARIES})
  add_library(ordavo::wx ALIAS ordavo_wx)
endfunction()
