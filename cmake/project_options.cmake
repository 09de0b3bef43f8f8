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

# One library per engine folder, linked in layer order.
function(truckyard_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC truckyard_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(name MATCHES "^engine_")
    set_property(GLOBAL APPEND PROPERTY TRUCKYARD_ENGINE_LIBS ${name})
  endif()
endfunction()

# Fuzz builds: coverage for libFuzzer in every target of the project; the fuzz targets link the
# fuzzer's own main.
if(TRUCKYARD_FUZZ)
  target_compile_options(truckyard_options INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(truckyard_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
