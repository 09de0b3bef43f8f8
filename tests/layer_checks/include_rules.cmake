# The include check on small trees, against the project's real table: each case writes one file
# with one include (and the header it names), runs the check and compares the verdict.
#   cmake -DCHECK=<check_includes.cmake> -DTABLE=<architecture.md> -DWORK=<scratch dir> -P ...
# A case is "file|include line|expected", expected being ok or the text the report must contain.
set(cases
  "engine/core/log.cpp|#include \"game/shell/scene_flow.h\"|engine/core/log.cpp:2: includes game/shell/scene_flow.h, but engine/core may not use game"
  "engine/render/painter.cpp|#include \"app/options.h\"|engine/render may not use app"
  "game/shell/menu.cpp|#include \"app/options.h\"|game/shell may not use app"
  "game/ads/video.cpp|#include \"game/shell/selection_manager.h\"|game/ads may not use game/shell"
  "game/effects/hint.cpp|#include \"game/ads/mob_ads_network.h\"|game/effects may not use game/ads"
  "game/services.cpp|#include \"game/shell/scene_flow.h\"|game/services may not use game/shell"
  "game/shell/menu.cpp|#include \"game/work/drive_kit.h\"|game/shell may not use game/work"
  "game/work/roller.cpp|#include \"game/preparation/washing_manager.h\"|game/work may not use game/preparation"
  "game/sound_table.cpp|#include \"game/services.h\"|folder 'game/sound_table' has no row"
  "game/work/roller.cpp|#include \"game/shell/scene_flow.h\"|ok"
  "game/minigames/crane.cpp|#include \"game/ads/mob_ads_network.h\"|ok"
  "game/ads/video.cpp|#include \"game/stored_keys.h\"|ok"
  "game/register_game.cpp|#include \"game/work/drive_kit.h\"|ok"
  "engine/tween/easing.cpp|#include \"engine/render/painter.h\"|engine/tween may not use engine/render"
  "engine/core/log.cpp|#include \"../../game/ads/ad.h\"|includes ../../game/ads/ad.h, but engine/core may not use game"
  "engine/core/log.cpp|#  include <game/ads/ad.h>|engine/core may not use game"
  "engine/widgets/knob.cpp|#include \"engine/core/log.h\"|folder 'engine/widgets' has no row"
  "tests/engine/ui/button_test.cpp|#include \"game/shell/menu.h\"|tests/engine may not use game"
  "engine/automation/runner.cpp|#include \"engine/ui/canvas.h\"|ok"
  "engine/ui/button.h|#include \"engine/ui/canvas.h\"|ok"
  "engine/ui/button.h|#include \"canvas.h\"|ok"
  "app/main.cpp|#include \"engine/physics/collider.h\"|ok"
  "tests/game/menu_test.cpp|#include \"app/options.h\"|ok"
  "engine/core/log.cpp|#include <SDL.h>|engine/core may not use SDL"
  "game/shell/menu.cpp|#include <SDL.h>|game/shell may not use SDL"
  "game/work/roller.cpp|#include <SDL2/SDL_mixer.h>|game/work may not use SDL"
  "engine/physics/collider.cpp|#include <box2d/box2d.h>|engine/physics may not use Box2D"
  "engine/platform/settings.cpp|#include <sqlite3.h>|engine/platform may not use SQLite"
  "engine/render/sdl/painter.cpp|#include <SDL.h>|ok"
  "engine/physics/bullet/world.cpp|#include <LinearMath/btVector3.h>|ok"
  "game/services.cpp|#include \"engine/physics/box2d/box2d_world.h\"|game/services may not use engine/physics/box2d"
  "engine/physics/bullet/world.cpp|#include \"engine/physics/box2d/box2d_world.h\"|engine/physics/bullet may not use engine/physics/box2d"
  "engine/physics/box2d/world.cpp|#include \"engine/physics/collider.h\"|ok"
  "app/main.cpp|#include \"engine/platform/sqlite/sqlite_settings.h\"|ok")

set(failed "")
set(n 0)
foreach(case IN LISTS cases)
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 directive)
  list(GET parts 2 expected)
  set(root ${WORK}/case${n})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "// one include\n${directive}\n")
  # The named header exists, beside the file for a relative name, except the system one.
  string(REGEX REPLACE ".*[<\"]([^>\"]+)[>\"].*" "\\1" header "${directive}")
  get_filename_component(dir ${root}/${file} DIRECTORY)
  if(header MATCHES "^[.][.]/" OR NOT header MATCHES "/")
    if(NOT header STREQUAL "SDL.h")
      file(WRITE ${dir}/${header} "")
    endif()
  else()
    file(WRITE ${root}/${header} "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DTABLE=${TABLE} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "ok")
    if(NOT code EQUAL 0)
      list(APPEND failed "${file} with '${directive}' should pass:\n${err}")
    endif()
  else()
    string(FIND "${err}" "${expected}" at)
    if(code EQUAL 0 OR at EQUAL -1)
      list(APPEND failed "${file} with '${directive}' should report '${expected}', got:\n${err}")
    endif()
  endif()
endforeach()

if(failed)
  list(JOIN failed "\n" report)
  message(FATAL_ERROR "${report}")
endif()
