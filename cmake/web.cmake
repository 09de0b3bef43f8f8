# The web build (emscripten): no threads (the picture decoding and the advertising network's
# worker have single-thread paths), C++ exceptions caught as on the desktop, and the libraries
# from scripts/build-web-deps.sh, found through the preset's CMAKE_FIND_ROOT_PATH.
add_compile_definitions(TRUCKYARD_SINGLE_THREAD=1)
add_compile_options(-fexceptions)
# <coroutine> for a C++ library that has only <experimental/coroutine>.
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# nlohmann-json's CMake files sit beside the other libraries; its headers are the same on both.
list(APPEND CMAKE_PREFIX_PATH ${CMAKE_FIND_ROOT_PATH})

# The static SDL libraries come as "-static" targets; the engine links the plain names.
foreach(pkg SDL2 SDL2_mixer SDL2_image SDL2_ttf)
  find_package(${pkg} REQUIRED)
  if(NOT TARGET ${pkg}::${pkg} AND TARGET ${pkg}::${pkg}-static)
    add_library(${pkg}::${pkg} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${pkg}::${pkg} INTERFACE ${pkg}::${pkg}-static)
  endif()
endforeach()
