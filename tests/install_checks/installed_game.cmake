# Installs the build into a staging folder the way a package would (DESTDIR, prefix /usr), checks
# that every piece lands in its standard place and starts the installed game headless from there.
#   cmake -DBUILD=<build folder> -DSTAGE=<scratch folder> -DAPP=<name> -DID=<package id> -P ...
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (exit ${code}):\n${out}${err}")
endif()

set(root ${STAGE}/usr)
set(missing "")
foreach(f bin/${APP} share/${APP}/settings.json share/${APP}/scenes/0MainScene.json
          share/${APP}/sprites/trucks/cement_mixer.png share/${APP}/sounds
          share/applications/${ID}.desktop share/metainfo/${ID}.metainfo.xml
          share/icons/hicolor/scalable/apps/${ID}.svg
          share/icons/hicolor/48x48/apps/${ID}.png share/icons/hicolor/512x512/apps/${ID}.png)
  if(NOT EXISTS ${root}/${f})
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed under ${root}: ${missing}")
endif()
# The game's folder holds its content only: no build files, no intermediate pictures.
file(GLOB_RECURSE content RELATIVE ${root}/share/${APP} ${root}/share/${APP}/*)
list(FILTER content EXCLUDE REGEX "^(settings[.]json|(scenes|prefabs|sprites)/.*[.]json|sprites/.*[.]png|sounds/[^/]*[.]wav)$")
if(content)
  message(FATAL_ERROR "share/${APP} holds more than the game's content: ${content}")
endif()
# Nothing of the build tree or the tests belongs in the install.
file(GLOB_RECURSE installed RELATIVE ${root} ${root}/*)
list(FILTER installed INCLUDE REGEX "(_tests|_bench|sound_synth|\\.a)$")
if(installed)
  message(FATAL_ERROR "build-only files were installed: ${installed}")
endif()

# Started from an unrelated folder, so only the installed layout can supply its content; a run
# that misses its content still exits 0, hence the look at the log.
execute_process(COMMAND ${root}/bin/${APP} --headless --frames 60 --screenshot ${STAGE}/start.png
                WORKING_DIRECTORY ${STAGE}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR "${out}${err}" MATCHES "\\[error\\]")
  message(FATAL_ERROR "the installed game did not start cleanly (exit ${code}):\n${out}${err}")
endif()
if(NOT EXISTS ${STAGE}/start.png)
  message(FATAL_ERROR "the installed game drew no first frame")
endif()
