# The tools on command lines they must refuse and on an output they cannot
# write: each row runs one tool and expects its exit status and a message on
# standard error. Rows are "STDOUT|STATUS|MESSAGE|COMMAND": STDOUT is "-" for
# a captured output or a file to write it to (/dev/full: the write fails),
# MESSAGE a regular expression. Rows of a tool that is not built (an empty
# -DICRTRAIN or -DCLASSTRAIN) are left out.
# -DCRFTOOL -DPAGEREAD -DICRTRAIN -DCLASSTRAIN: the tools; -DSOURCE: the source
# tree; -DWORK: a folder for the files the rows need.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/empty)
set(ENV{ORDAVO_HOME} ${WORK}/home)
set(ENV{ORDAVO_PROFILE} ${WORK}/home/profile.conf)
set(ENV{ORDAVO_DB_PASSWORD} secret)
set(form ${SOURCE}/tools/crftool/tests/data/sample.crf)
set(digits ${SOURCE}/tools/icrtrain/tests/data/shipped/digit)
set(sets ${SOURCE}/data/charSets)
execute_process(COMMAND ${CRFTOOL} createdb ${form} ${WORK}/sample.mdb RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "createdb failed with ${rc}: ${err}")
endif()

set(unwritable "cannot write the output")
set(rows
  "/dev/full|1|${unwritable}|${CRFTOOL} dump ${form}"
  "/dev/full|1|${unwritable}|${CRFTOOL} records ${WORK}/sample.mdb"
  "/dev/full|1|${unwritable}|${CRFTOOL} cells ${form} 1 300"
  # The page cannot be read either, so the status is 1 in any case.
  "/dev/full|1|${unwritable}|${PAGEREAD} --home ${WORK}/home ${WORK}/missing.tif"
  # A program folder whose name the program's text cannot hold is not used
  # under another name.
  "-|1|pageread: .*cannot keep|${PAGEREAD} --home ${WORK}/日本 ${WORK}/missing.tif"
  "-|1|cannot keep|env ORDAVO_HOME=${WORK}/日本 XDG_DATA_HOME=${WORK}/中国 ${CRFTOOL} createdb ${form}"
)
# A bad number is refused before any work: the folders named do not exist.
set(none ${WORK}/none)
if(ICRTRAIN)
  list(APPEND rows
    "/dev/full|1|${unwritable}|${ICRTRAIN} evaluate ${sets} 2 ${digits}"
    "-|2|icrtrain: bad --epochs: ten|${ICRTRAIN} train digit ${WORK}/out ${none} --epochs ten"
    "-|2|icrtrain: bad --epochs: 0|${ICRTRAIN} train digit ${WORK}/out ${none} --epochs 0"
    "-|2|icrtrain: bad --epochs: -5|${ICRTRAIN} train digit ${WORK}/out ${none} --epochs -5"
    "-|2|icrtrain: bad --features: 2000|${ICRTRAIN} train digit ${WORK}/out ${none} --features 2000"
    "-|2|icrtrain: bad --rate: fast|${ICRTRAIN} train digit ${WORK}/out ${none} --rate fast"
    "-|2|icrtrain: bad --hollow: 1.5|${ICRTRAIN} train digit ${WORK}/out ${none} --hollow 1.5"
    "-|2|icrtrain: bad --seed: x|${ICRTRAIN} train digit ${WORK}/out ${none} --seed x"
    "-|2|icrtrain: bad --read: some|${ICRTRAIN} loso digit ${none} ${none} --read some"
    "-|2|icrtrain: bad --dpi: 0|${ICRTRAIN} evaluate ${sets} 2 ${none} --dpi 0"
    "-|2|icrtrain: bad --engine: 3|${ICRTRAIN} evaluate ${sets} 2 ${none} --engine 3"
    "-|2|icrtrain: bad mode: 2x|${ICRTRAIN} evaluate ${sets} 2x ${none}"
    # A sheet that cannot be written whole fails, naming the file.
    "-|1|icrtrain: /dev/full: No space left on device|${ICRTRAIN} preview ${digits} /dev/full"
    # A folder without images gives no sheet (checked below: nothing written).
    "-|1|icrtrain: no images in|${ICRTRAIN} preview ${WORK}/empty ${WORK}/unwritten.pbm"
    "-|2|icrtrain: bad --threads: 0|${ICRTRAIN} gendata --mnist ${none} --out ${WORK}/gen --threads 0"
    "-|2|icrtrain: bad --count: many|${ICRTRAIN} formid --font ${none} --out ${WORK}/formid --count many"
    # A misspelt option is refused, never run with the default in its place.
    "-|2|icrtrain: unknown option --engin|${ICRTRAIN} evaluate ${sets} 2 ${digits} --engin 4"
    "-|2|icrtrain: unknown option --deacy|${ICRTRAIN} train digit ${WORK}/out ${none} --deacy 0.001"
    "-|2|icrtrain: unknown option --read|${ICRTRAIN} train digit ${WORK}/out ${none} --read 10"
    "-|2|icrtrain: unknown option --thread|${ICRTRAIN} gendata --mnist ${none} --out ${WORK}/gen --thread 2"
  )
endif()
if(CLASSTRAIN)
  list(APPEND rows
    "/dev/full|1|${unwritable}|${CLASSTRAIN} evaluate ${sets} 2 ${digits}"
    "-|2|classtrain: bad --mask: abc|${CLASSTRAIN} build T ${WORK}/out ${none} --mask abc"
    "-|2|classtrain: bad --records: 0|${CLASSTRAIN} build T ${WORK}/out ${none} --mask 2 --records 0"
    "-|2|classtrain: bad --records: 1,x|${CLASSTRAIN} sweep T ${none} --mask 2 --query 2 --records 1,x"
    "-|2|classtrain: bad --dpi: 0|${CLASSTRAIN} evaluate ${sets} 2 ${none} --dpi 0"
    "-|2|classtrain: bad --engine: 3|${CLASSTRAIN} evaluate ${sets} 2 ${none} --engine 3"
    "-|2|classtrain: bad mode: two|${CLASSTRAIN} evaluate ${sets} two ${none}"
    "-|2|classtrain: bad --train: -1|${CLASSTRAIN} extra --out ${WORK}/extra --train -1"
    # No sample to build from (a folder without any, or labels it does not
    # hold) leaves the sets as they were (checked below: nothing written).
    "-|1|classtrain: no samples to build T|${CLASSTRAIN} build T ${WORK}/unwritten ${WORK}/empty --mask 2"
    "-|1|classtrain: no samples to build T|${CLASSTRAIN} build T ${WORK}/unwritten ${digits} --mask 2 --labels AB"
    "-|1|classtrain: no samples to measure T|${CLASSTRAIN} sweep T ${WORK}/empty --mask 2 --query 2"
    # Every fifth sample of a label is held out for the measure: a pool of
    # fewer than five of each holds none out, and there is nothing to measure.
    "-|1|classtrain: no held-out samples to measure T|${CLASSTRAIN} sweep T ${digits} --mask 2 --query 2 --pool 4"
    # Masks may be written in hexadecimal.
    "-|0|^$|${CLASSTRAIN} build T ${WORK}/out ${digits} --mask 0x2 --pool 10 --records 1"
  )
endif()

set(failed "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 output)
  list(GET fields 1 expected)
  list(GET fields 2 pattern)
  list(GET fields 3 command)
  separate_arguments(args UNIX_COMMAND "${command}")
  if(output STREQUAL "-")
    execute_process(COMMAND ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND ${args} RESULT_VARIABLE rc OUTPUT_FILE ${output} ERROR_VARIABLE err)
  endif()
  if(NOT rc STREQUAL expected OR NOT err MATCHES "${pattern}")
    string(APPEND failed "\n${command} (stdout ${output}): status ${rc}, expected ${expected} and \"${pattern}\"; "
                         "standard error: ${err}")
  endif()
endforeach()
foreach(unwritten IN ITEMS ${WORK}/unwritten ${WORK}/unwritten.pbm)
  if(EXISTS ${unwritten})
    string(APPEND failed "\na refused command wrote ${unwritten}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
