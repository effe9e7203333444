# Included by tovin_add_areas (cmake/TovinTargets.cmake), whose SRC_ROOT it checks.
# The floors of the engine's areas (Tovin/src/Tovin/README.md): an area may include its own floor and the
# floors below it. The systems each have a floor of their own, in the README's order, so a system includes
# only the systems before it. Platform/Linux belongs to the base.
set(TOVIN_AREA_FLOORS
    "Core"
    "Platform RHI GraphValue Math Serialization Parquet"
    "Asset Project"
    "Scene"
    "Renderer ImGui UI"
    "Physics"
    "NodeGraph"
    "MotionGraph"
    "AnimationGraph"
    "SoundGraph"
    "Audio"
    "Recording"
    "Net"
    "Script"
    "Robotics"
    "SceneRuntime"
    "Application"
    "Editor")

# The area of a path below Tovin/src/Tovin ("Scene/Entity.h" -> Scene, "Platform/Linux/..." -> Core).
function(tovin_area_of PATH OUT_VAR)
  if(PATH MATCHES "^Platform/Linux/")
    set(${OUT_VAR} Core PARENT_SCOPE)
  else()
    string(REGEX MATCH "^[^/]+" AREA "${PATH}")
    set(${OUT_VAR} ${AREA} PARENT_SCOPE)
  endif()
endfunction()

# Stops the configure when a source of an area includes an area above its floor, unless the README lists
# that include ("- `From` -> `To`: reason") under the includes that still go up. An area folder that has
# no floor stops it too.
function(tovin_check_area_floors SRC_ROOT)
  set(FLOOR 0)
  foreach(AREAS ${TOVIN_AREA_FLOORS})
    string(REPLACE " " ";" AREAS "${AREAS}")
    foreach(AREA ${AREAS})
      set(FLOOR_OF_${AREA} ${FLOOR})
    endforeach()
    math(EXPR FLOOR "${FLOOR} + 1")
  endforeach()

  set(README ${SRC_ROOT}/Tovin/README.md)
  # Only the lines of that section: "Calls that still go up" is the link check's (Tools/LinkFloors).
  file(STRINGS ${README} LISTED REGEX "^(## |- `[A-Za-z]+` -> `[A-Za-z]+`: )")
  set(ALLOWED "")
  set(IN_SECTION FALSE)
  foreach(LINE ${LISTED})
    if(LINE MATCHES "^## ")
      string(STRIP "${LINE}" LINE)
      if(LINE STREQUAL "## Includes that still go up")
        set(IN_SECTION TRUE)
      else()
        set(IN_SECTION FALSE)
      endif()
    elseif(IN_SECTION)
      string(REGEX REPLACE "^- `([A-Za-z]+)` -> `([A-Za-z]+)`: .*" "\\1>\\2" EDGE "${LINE}")
      list(APPEND ALLOWED ${EDGE})
    endif()
  endforeach()

  file(GLOB AREA_DIRS LIST_DIRECTORIES true ${SRC_ROOT}/Tovin/*)
  foreach(AREA_DIR ${AREA_DIRS})
    get_filename_component(AREA ${AREA_DIR} NAME)
    if(IS_DIRECTORY ${AREA_DIR} AND NOT DEFINED FLOOR_OF_${AREA})
      message(FATAL_ERROR "Tovin/src/Tovin/${AREA} has no floor: give it one in cmake/AreaFloors.cmake and a line in Tovin/src/Tovin/README.md")
    endif()
  endforeach()

  file(GLOB_RECURSE FILES CONFIGURE_DEPENDS ${SRC_ROOT}/Tovin/*.cpp ${SRC_ROOT}/Tovin/*.h)
  foreach(FILE ${FILES})
    file(RELATIVE_PATH RELATIVE ${SRC_ROOT}/Tovin ${FILE})
    tovin_area_of(${RELATIVE} FROM)
    file(STRINGS ${FILE} INCLUDES REGEX "^#include \"Tovin/")
    foreach(LINE ${INCLUDES})
      string(REGEX MATCH "\"Tovin/[^\"]*\"" HEADER "${LINE}")
      string(REGEX REPLACE "^\"Tovin/|\"$" "" HEADER "${HEADER}")
      tovin_area_of(${HEADER} TO)
      if(TO STREQUAL FROM OR NOT DEFINED FLOOR_OF_${TO} OR NOT FLOOR_OF_${TO} GREATER FLOOR_OF_${FROM})
        continue()
      endif()
      if(NOT "${FROM}>${TO}" IN_LIST ALLOWED)
        message(FATAL_ERROR "Tovin/src/Tovin/${RELATIVE} (area ${FROM}) includes Tovin/${HEADER}, which is above its floor "
                            "(Tovin/src/Tovin/README.md); call up through a hook the higher area installs")
      endif()
    endforeach()
  endforeach()
endfunction()

tovin_check_area_floors(${SRC_ROOT})
