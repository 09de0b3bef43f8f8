# The executable's command line: exit codes and messages of runs that must not pass silently.
# Run with -DEXE=<truckyard> -DWORK=<a scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run(<name> <expected exit code> <text stderr must hold, or "">  <text stderr must not hold, or "">
#     args...)
function(run name code must mustNot)
  # An empty argument cannot pass through a CMake list: EMPTY stands for one.
  set(args "")
  foreach(a ${ARGN})
    if(a STREQUAL "EMPTY")
      string(APPEND args " ''")
    else()
      string(APPEND args " '${a}'")
    endif()
  endforeach()
  execute_process(COMMAND sh -c "'${EXE}'${args}" TIMEOUT 120
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT got EQUAL ${code})
    message(SEND_ERROR "${name}: expected exit code ${code}, got ${got}\n${out}${err}")
  endif()
  if(NOT must STREQUAL "")
    string(FIND "${out}${err}" "${must}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: the output does not hold '${must}':\n${out}${err}")
    endif()
  endif()
  if(NOT mustNot STREQUAL "")
    string(FIND "${out}${err}" "${mustNot}" at)
    if(NOT at EQUAL -1)
      message(SEND_ERROR "${name}: the output holds '${mustNot}':\n${out}${err}")
    endif()
  endif()
endfunction()

run("a folder given as the script" 2 "is a folder, not a scenario file" "passed"
    --headless --quiet --script ${WORK})
file(WRITE ${WORK}/not-a-folder "")
run("a file given as the assets folder" 2 "--assets needs the folder of built assets; '${WORK}/not-a-folder' is not a folder"
    "no such scene" --headless --assets ${WORK}/not-a-folder --frames 1)
run("a missing assets folder" 2 "'${WORK}/missing' does not exist" "no such scene"
    --headless --assets ${WORK}/missing --frames 1)
run("an empty data folder name" 2 "--data needs a folder name" "HOME" --data EMPTY --headless)
run("frames beyond an int" 2 "--frames needs a whole number from 0 to 2147483647" ""
    --headless --frames 2147483648)
run("frames far beyond an int" 2 "--frames needs a whole number" "" --headless --frames 4294967297)
run("an unknown start scene, quiet" 1 "[error] cannot load scene 'NoSuchScene'" ""
    --headless --quiet --scene NoSuchScene --frames 1)
run("a quiet run hides only information" 0 "" "[info]" --headless --quiet --frames 2)
file(WRITE ${WORK}/pass.scn "wait 0.1\n")
run("a scenario whose start scene is unknown" 1 "the start scene 'NoSuchScene' did not load" "passed"
    --headless --quiet --scene NoSuchScene --script ${WORK}/pass.scn)

# A data folder named on the command line is made when missing, and its settings last.
file(WRITE ${WORK}/store.scn "setting LocksStatus2 1\n")
run("settings into a new data folder" 0 "passed" "" --headless --quiet --data ${WORK}/new/data
    --script ${WORK}/store.scn)
file(WRITE ${WORK}/kept.scn "expect setting LocksStatus2 1\n")
run("settings read back from it" 0 "passed" "" --headless --quiet --data ${WORK}/new/data
    --script ${WORK}/kept.scn)
file(REMOVE_RECURSE ${WORK})
