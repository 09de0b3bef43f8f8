# Runs the game without --headless where no window can be shown: it must say so in one line and
# exit 1. DRIVER names SDL's video driver ("none" leaves it unset, with no display around either).
set(env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_RUNTIME_DIR --unset=SDL_VIDEODRIVER)
if(NOT DRIVER STREQUAL "none")
  list(APPEND env SDL_VIDEODRIVER=${DRIVER})
endif()
string(TIMESTAMP before "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${EXE} --quiet --data ${DATA}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "expected exit code 1, got '${code}'; stderr: ${err}")
endif()
if(NOT err STREQUAL "no display: run it on a desktop, or use --headless\n" OR NOT out STREQUAL "")
  message(FATAL_ERROR "expected only the no-display line, got stdout '${out}', stderr '${err}'")
endif()
