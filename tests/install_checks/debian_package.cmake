# Builds the Debian package of the build with cpack, checks its control fields and starts the
# game from the unpacked package.
#   cmake -DBUILD=<build folder> -DSTAGE=<scratch folder> -DAPP=<name> -P debian_package.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${STAGE}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${STAGE}/*.deb)
list(LENGTH debs count)
if(NOT code EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages (exit ${code}):\n${out}${err}")
endif()

execute_process(COMMAND dpkg-deb --field ${debs} Package Section Depends
                OUTPUT_VARIABLE fields RESULT_VARIABLE code)
foreach(expected "Package: ${APP}" "Section: games" "libsdl2-2.0-0" "libsdl2-mixer" "libsqlite3"
                 "fonts-dejavu-core")
  string(FIND "${fields}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package's control fields lack '${expected}':\n${fields}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --extract ${debs} ${STAGE}/root RESULT_VARIABLE code)
execute_process(COMMAND ${STAGE}/root/usr/bin/${APP} --headless --frames 60
                WORKING_DIRECTORY ${STAGE}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR "${out}${err}" MATCHES "\\[error\\]")
  message(FATAL_ERROR "the packaged game did not start cleanly (exit ${code}):\n${out}${err}")
endif()
