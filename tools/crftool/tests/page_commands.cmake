# "crftool cells" lists the writable rectangles of a printed page, one line
# each ("item kind index left top right bottom"); a page the form does not
# have is refused. "crftool render" writes the page as a PNG with a display
# and ends with status 2 without one.
execute_process(COMMAND ${TOOL} cells ${INPUT} 1 300 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "(^|\n)Code barcode 0 [0-9]+ [0-9]+ [0-9]+ [0-9]+\n"
   OR NOT out MATCHES "(^|\n)Photo image 0 [0-9]+ [0-9]+ [0-9]+ [0-9]+\n")
  message(FATAL_ERROR "cells printed \"${out}\" (${rc} ${err})")
endif()
execute_process(COMMAND ${TOOL} cells ${INPUT} 9 300 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "not a page of the form")
  message(FATAL_ERROR "cells of a page the form does not have: ${rc} ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        ${TOOL} render ${INPUT} 1 300 ${OUTPUT}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "needs a display")
  message(FATAL_ERROR "render without a display: ${rc} ${err}")
endif()
if(DEFINED ENV{DISPLAY})
  file(REMOVE ${OUTPUT})
  execute_process(COMMAND ${TOOL} render ${INPUT} 1 300 ${OUTPUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${OUTPUT})
    message(FATAL_ERROR "render wrote no page: ${rc} ${err}")
  endif()
endif()
