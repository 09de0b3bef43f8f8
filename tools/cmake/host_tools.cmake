# A cross build (the web page) runs png_pack and sound_synth on the build machine: the whole
# project is configured there once more, natively, with nothing in it but the tools, and the two
# executables stand here as imported targets of the same names.
include(ExternalProject)
set(host_dir ${CMAKE_BINARY_DIR}/host-tools)
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTRUCKYARD_TESTS=OFF -DTRUCKYARD_BENCH=OFF
    -DTRUCKYARD_ENGINE_DIRS=tween
    -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target png_pack sound_synth
  BUILD_BYPRODUCTS ${host_dir}/tools/png_pack/png_pack ${host_dir}/tools/sound_synth/sound_synth
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
foreach(tool png_pack sound_synth)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES
    IMPORTED_LOCATION ${host_dir}/tools/${tool}/${tool}
    CROSSCOMPILING_EMULATOR "")
endforeach()
