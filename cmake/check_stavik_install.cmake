# Installs the stavik component into a fresh prefix and builds and runs a
# small C program against it with pkg-config alone, as a consumer of the
# library would. Prints "SKIPPED: reason" when pkg-config or a C compiler is
# missing.
# -DBUILD_DIR: the build tree; -DWORK: a folder of its own, emptied first;
# -DLIBDIR: the library folder under the prefix; -DCC, -DCC_FLAGS: the C
# compiler and any flags the library's build needs of its callers
# (sanitizers); -DSOURCE: the program; -DSEED: the page it reads;
# -DEXPECTED: a line it must print.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG)
  message("SKIPPED: pkg-config is not installed")
  return()
endif()
if(NOT CC OR NOT EXISTS "${CC}")
  message("SKIPPED: no C compiler")
  return()
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component stavik --prefix "${prefix}")
foreach(f include/stavik.h ${LIBDIR}/libstavik.so ${LIBDIR}/pkgconfig/stavik.pc)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()

set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
run("pkg-config" "${PKG_CONFIG}" --cflags --libs stavik)
separate_arguments(flags UNIX_COMMAND "${out}")
separate_arguments(extra UNIX_COMMAND "${CC_FLAGS}")
run("compiling the program" "${CC}" ${extra} "${SOURCE}" -o "${WORK}/consumer" ${flags})

set(ENV{LD_LIBRARY_PATH} "${prefix}/${LIBDIR}")
run("the program" "${WORK}/consumer" "${SEED}" "${WORK}/page.tif")
string(FIND "${out}" "${EXPECTED}\n" at)
if(at LESS 0)
  message(FATAL_ERROR "the program printed\n${out}\nwithout \"${EXPECTED}\"")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "installed and read: ${EXPECTED}")
