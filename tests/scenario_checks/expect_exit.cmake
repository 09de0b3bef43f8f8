# Runs a scenario that must fail in a particular way: its exit code and the line it names.
execute_process(COMMAND ${EXE} --headless --quiet --script ${SCRIPT}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT code EQUAL ${EXPECTED})
  message(FATAL_ERROR "expected exit code ${EXPECTED}, got ${code}")
endif()
if(NOT out MATCHES "^line [0-9]+: ")
  message(FATAL_ERROR "the report does not start with the failing line number")
endif()
