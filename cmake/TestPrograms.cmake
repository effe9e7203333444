# What the test programs cost to compile. Their sources are few but heavy: each includes the engine's
# scene, asset and script headers and instantiates their templates, and at -O2 with full debug info they
# cost several times the engine's own sources. So every program that links the test-support library
#  - carries line tables only (-g1): a failure still names its file and line, in a backtrace too;
#  - is optimised at -O1 where the engine is optimised (not in Debug trees): a test source compiles a fifth to
#    a third faster than at -O2, and the tests spend their time in the engine's code, which keeps its level;
#  - compiles its sources TV_TEST_UNIT_SIZE at a time, as one unit each (tovin_join_test_sources): a test
#    source's own code is small beside the gtest and engine headers it parses, so a unit of eight parses
#    them once instead of eight times. A source's helpers therefore carry names no other source of its
#    program uses, in an anonymous namespace or not, and a name that another source's `using namespace`
#    would make ambiguous is written qualified;
#  - reuses one precompiled header (TovinTestHeaders) of gtest, gmock and the headers of TovinPrecompiled
#    (cmake/Precompiled.cmake). Without a compiler cache it also holds the engine headers most tests include,
#    with the script components' access declared as instantiated once in the engine (ScriptComponents.g.h),
#    so no test source instantiates it again. With a cache those are left out: an edit of one of them would
#    change the header, and every test source would miss the cache.
# Called once, after every test program exists.

include(${CMAKE_CURRENT_LIST_DIR}/SourceUnits.cmake)

set(TV_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> ${TV_PRECOMPILED_HEADERS})
set(TV_TEST_ENGINE_HEADERS <Tovin/Core/Log.h> <Tovin/Scene/Scene.h> <Tovin/Asset/AssetManager.h>
    <Tovin/Project/Project.h> ${TV_INTERNAL_CALLS_DIR}/ScriptComponents.g.h)

function(tovin_lighten_test_programs)
  set(PROGRAMS "")
  foreach(DIR ${ARGN})
    get_property(TARGETS DIRECTORY ${DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(TARGET_NAME ${TARGETS})
      get_target_property(TYPE ${TARGET_NAME} TYPE)
      get_target_property(LIBRARIES ${TARGET_NAME} LINK_LIBRARIES)
      list(FILTER LIBRARIES INCLUDE REGEX "^(TovinTestSupport.*|TovinFloor[0-9]+)$")
      if(TYPE STREQUAL "EXECUTABLE" AND LIBRARIES)
        list(APPEND PROGRAMS ${TARGET_NAME})
      endif()
    endforeach()
  endforeach()
  if(NOT PROGRAMS)
    return()
  endif()
  set(HEADERS ${TV_TEST_HEADERS})
  if(NOT CCACHE_PROGRAM OR "$ENV{CCACHE_DISABLE}")
    list(APPEND HEADERS ${TV_TEST_ENGINE_HEADERS})
  endif()
  # The header is built once, in a library of its own with the support library's flags and none of a
  # program's own definitions (which the header does not read, so every program can take it).
  file(WRITE ${CMAKE_BINARY_DIR}/TovinTestHeaders.cpp "")
  add_library(TovinTestHeaders STATIC ${CMAKE_BINARY_DIR}/TovinTestHeaders.cpp)
  target_link_libraries(TovinTestHeaders PRIVATE TovinTestSupportBase GTest::gtest GTest::gmock)
  target_compile_options(TovinTestHeaders PRIVATE -g1)
  target_precompile_headers(TovinTestHeaders PRIVATE ${HEADERS})
  add_dependencies(TovinTestHeaders TovinInternalCalls)
  # The precompiled header is only taken by a unit built at its optimisation level.
  set(LEVEL $<$<NOT:$<CONFIG:Debug>>:-O1>)
  target_compile_options(TovinTestHeaders PRIVATE ${LEVEL})
  foreach(TARGET_NAME ${PROGRAMS})
    target_compile_options(${TARGET_NAME} PRIVATE -g1 ${LEVEL})
    target_precompile_headers(${TARGET_NAME} REUSE_FROM TovinTestHeaders)
    tovin_join_test_sources(${TARGET_NAME})
  endforeach()
endfunction()

set(TV_TEST_UNIT_SIZE 8)
# Sources compiled alone, relative to the repository root.
set(TV_TEST_SOURCES_ALONE "")

# tovin_join_test_sources(TARGET): the program's C++ sources, TV_TEST_UNIT_SIZE to a unit under
# build/<tree>/TestUnits/<program> (tovin_join_sources, cmake/SourceUnits.cmake).
function(tovin_join_test_sources TARGET_NAME)
  tovin_join_sources(${TARGET_NAME} ${CMAKE_BINARY_DIR}/TestUnits/${TARGET_NAME} ${TV_TEST_UNIT_SIZE} ""
                     TV_TEST_SOURCES_ALONE)
endfunction()
