# The standard library, fmt and glm headers that most sources include, precompiled once per tree: parsing them
# is about a third of what an engine source costs to compile. Only headers from outside the repository go in,
# so an edit of an engine header rebuilds no more than before. The header is built in a library of its own
# with the flags every engine library has (those of TovinDeps) and reused by every C++ library and program of
# the engine, the player and the tools (the test programs reuse their own, cmake/TestPrograms.cmake). A
# program whose flags do not match compiles the headers as text instead (GCC's -Winvalid-pch says so).
# The compiler cache stores the header and the objects that use it (CMakeLists.txt sets the sloppiness it
# needs for that).
set(TV_PRECOMPILED_HEADERS <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <filesystem> <functional>
    <map> <memory> <mutex> <optional> <set> <span> <string> <string_view> <thread> <unordered_map>
    <unordered_set> <variant> <vector> <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)

# Unoptimised, fmt compiles its own code with "#pragma GCC optimize" between push_options and pop_options; from
# a precompiled header GCC does not take the pop back, and what follows is compiled optimised (Eigen's
# prefetch then fails to build). Those builds leave fmt's pragmas out.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options("-DFMT_GCC_PRAGMA(arg)=")
endif()

file(WRITE ${CMAKE_BINARY_DIR}/TovinPrecompiled.cpp "")
add_library(TovinPrecompiled STATIC ${CMAKE_BINARY_DIR}/TovinPrecompiled.cpp)
target_link_libraries(TovinPrecompiled PRIVATE TovinDeps)
target_precompile_headers(TovinPrecompiled PRIVATE ${TV_PRECOMPILED_HEADERS})

# tovin_reuse_precompiled_headers(DIR...): every library and program of those directories but the test programs
# and those with a precompiled header of their own reuses TovinPrecompiled's. Called once, after they exist.
function(tovin_reuse_precompiled_headers)
  foreach(DIR ${ARGN})
    get_property(TARGETS DIRECTORY ${DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(TARGET_NAME ${TARGETS})
      get_target_property(TYPE ${TARGET_NAME} TYPE)
      if(NOT TYPE MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR TARGET_NAME STREQUAL "TovinPrecompiled")
        continue()
      endif()
      get_target_property(LIBRARIES ${TARGET_NAME} LINK_LIBRARIES)
      list(FILTER LIBRARIES INCLUDE REGEX "^(TovinTestSupport.*|TovinFloor[0-9]+)$")
      get_target_property(OWN ${TARGET_NAME} PRECOMPILE_HEADERS)
      get_target_property(REUSED ${TARGET_NAME} PRECOMPILE_HEADERS_REUSE_FROM)
      if(LIBRARIES OR OWN OR REUSED)
        continue()
      endif()
      target_precompile_headers(${TARGET_NAME} REUSE_FROM TovinPrecompiled)
      # A source with math options of its own predefines other macros than the header was built with.
      get_target_property(SOURCES ${TARGET_NAME} SOURCES)
      foreach(SOURCE ${SOURCES})
        get_source_file_property(OPTIONS ${SOURCE} TARGET_DIRECTORY ${TARGET_NAME} COMPILE_OPTIONS)
        if(OPTIONS MATCHES "-f(no-)?(math-errno|trapping-math|fast-math)")
          set_source_files_properties(${SOURCE} TARGET_DIRECTORY ${TARGET_NAME} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
