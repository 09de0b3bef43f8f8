# Warnings and sanitizers for the project's own targets (never for third-party code).
add_library(truckyard_options INTERFACE)
target_compile_options(truckyard_options INTERFACE -Wall -Wextra -Wpedantic
  -Wnon-virtual-dtor -Woverloaded-virtual)
# Shadowed locals: GCC can warn about locals alone; Clang's nearest is the whole -Wshadow, which
# also covers a local that shadows a member. Clang also reports a template used where its
# definition is not visible (SceneObject::add<T> in a file without describe.h), which GCC links
# silently from another file's copy.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(truckyard_options INTERFACE -Wshadow=local)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(truckyard_options INTERFACE -Wshadow -Wundefined-func-template)
endif()
# GCC 12 reports false -Wrestrict overlaps in std::string code at -O3 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(truckyard_options INTERFACE -Wno-restrict)
endif()
if(TRUCKYARD_WERROR)
  target_compile_options(truckyard_options INTERFACE -Werror)
endif()

set(TRUCKYARD_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(TRUCKYARD_SANITIZE)
  target_compile_options(truckyard_options INTERFACE -fsanitize=${TRUCKYARD_SANITIZE}
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(truckyard_options INTERFACE -fsanitize=${TRUCKYARD_SANITIZE})
endif()

# A module's public headers, under their project names (engine/core/log.h). Users see them through
# a folder in the build tree that links to those headers alone, never the source tree's root, so a
# file can include only the modules its target links: an include against the layers does not
# compile. The headers are the ones directly in the module's folder (a backend in a subfolder is a
# module of its own), or the HEADERS given.
function(truckyard_public_headers target)
  cmake_parse_arguments(ARG "" "FOLDER" "HEADERS" ${ARGN})
  set(view ${PROJECT_BINARY_DIR}/include/${target})
  if(ARG_HEADERS)
    set(headers ${ARG_HEADERS})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/*.h)
  endif()
  file(REMOVE_RECURSE ${view})
  foreach(header ${headers})
    get_filename_component(dir ${view}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${view}/${header} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()

# One library per module, named after its folder (engine/physics/box2d: engine_physics_box2d),
# the current one unless FOLDER names another; with no SOURCES, a library of headers. PUBLIC_DEPS are what its public headers include; PRIVATE_DEPS what only its sources use. An
# engine library adds itself to TRUCKYARD_ENGINE_LIBS (everything, for the engine's tests and
# benchmarks) and, unless it is a BACKEND (one way of doing a module's job, chosen by the app),
# to TRUCKYARD_ENGINE_INTERFACES (what the game may use).
function(truckyard_library name)
  cmake_parse_arguments(ARG "BACKEND" "FOLDER" "SOURCES;HEADERS;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_FOLDER)
    set(folder ${ARG_FOLDER})
  else()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC truckyard_options ${ARG_PUBLIC_DEPS}
      PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE truckyard_options ${ARG_PUBLIC_DEPS})
  endif()
  truckyard_public_headers(${name} FOLDER ${folder} HEADERS ${ARG_HEADERS})
  if(name MATCHES "^engine_")
    set_property(GLOBAL APPEND PROPERTY TRUCKYARD_ENGINE_LIBS ${name})
    if(NOT ARG_BACKEND)
      set_property(GLOBAL APPEND PROPERTY TRUCKYARD_ENGINE_INTERFACES ${name})
    endif()
  endif()
endfunction()

# Fuzz builds: coverage for libFuzzer in every target of the project; the fuzz targets link the
# fuzzer's own main.
if(TRUCKYARD_FUZZ)
  target_compile_options(truckyard_options INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(truckyard_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
