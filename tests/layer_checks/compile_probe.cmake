# Compiles one file that includes one header with a library's own include path, and checks that
# the compiler finds it or refuses it, as the case expects.
#   cmake -DCXX=<compiler> -DINCLUDES=<dir|dir|...> -DHEADER=<name> -DEXPECT=found|refused
#         -DWORK=<scratch dir> -P compile_probe.cmake
file(MAKE_DIRECTORY ${WORK})
string(MAKE_C_IDENTIFIER "${HEADER}" stem)
set(probe ${WORK}/${stem}.cpp)
file(WRITE ${probe} "#include <${HEADER}>\n")
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags "")
foreach(dir IN LISTS dirs)
  if(dir)
    list(APPEND flags -I${dir})
  endif()
endforeach()
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${probe}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "found")
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "including <${HEADER}> should compile:\n${err}")
  endif()
elseif(code EQUAL 0)
  message(FATAL_ERROR "including <${HEADER}> compiled, but the library does not link its owner")
elseif(NOT err MATCHES "${HEADER}: No such file|'${HEADER}' file not found")
  message(FATAL_ERROR "including <${HEADER}> failed, but not for want of the header:\n${err}")
else()
  message(STATUS "refused: ${err}")
endif()
