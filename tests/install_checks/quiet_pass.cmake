# Runs a validator that must succeed without a word: desktop-file-validate reports warnings and
# hints on its output but exits 0 for them.
#   cmake -DTOOL=<program> -DFILE=<file> -P quiet_pass.cmake
if(NOT TOOL)
  message(FATAL_ERROR "the validator is not installed; scripts/ensure-deps.sh installs it")
endif()
execute_process(COMMAND ${TOOL} ${FILE} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "${TOOL} ${FILE} (exit ${code}):\n${out}${err}")
endif()
