# The engine's base: logging, buffers, time, ids, events, input, threads, files, hashing and the Linux layer
# under them (Core/ plus Platform/Linux). It includes nothing from a higher area and links on its own (the
# Core tests link nothing else); every area library links it. The application (Application/) is an area
# above the others.
function(tovin_add_core SRC_ROOT)
  set(CORE_DIR ${SRC_ROOT}/Tovin/Core)
  file(GLOB_RECURSE BASE_FILES CONFIGURE_DEPENDS ${CORE_DIR}/*.cpp ${CORE_DIR}/*.h
       ${SRC_ROOT}/Tovin/Platform/Linux/*.cpp ${SRC_ROOT}/Tovin/Platform/Linux/*.h)
  # The base stays below every other area: a base file that includes a higher area's header stops the configure.
  foreach(FILE ${BASE_FILES})
    file(STRINGS ${FILE} INCLUDES REGEX "^#include \"Tovin/")
    foreach(LINE ${INCLUDES})
      string(REGEX MATCH "\"Tovin/[^\"]*\"" HEADER "${LINE}")
      string(REPLACE "\"" "" HEADER "${HEADER}")
      if(NOT HEADER MATCHES "^Tovin/(Core|Platform/Linux)/")
        file(RELATIVE_PATH SHOWN ${CMAKE_SOURCE_DIR} ${FILE})
        message(FATAL_ERROR "${SHOWN} belongs to the engine's base but includes ${HEADER}, which is above it")
      endif()
    endforeach()
  endforeach()
  set(BASE_SOURCES ${BASE_FILES})
  list(FILTER BASE_SOURCES INCLUDE REGEX "\\.cpp$")
  add_library(TovinCore STATIC ${BASE_SOURCES})
  target_include_directories(TovinCore PUBLIC ${SRC_ROOT})
  target_link_libraries(TovinCore PUBLIC TovinDeps)
endfunction()

# Every other folder below Tovin/src/Tovin is one static library (TovinScene, TovinAsset, ...), built from all
# of its sources (Platform without its Linux layer; TovinApplication from Application/). Some areas still
# call each other both ways (the pairs Tovin/src/Tovin/README.md lists, and the scene's members the systems
# define), so executables link them as one rescanned group through the Tovin interface target, with the
# base after it.
function(tovin_add_areas SRC_ROOT)
  include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/AreaFloors.cmake) # stops the configure on an include above its floor
  tovin_add_core(${SRC_ROOT})
  file(GLOB AREA_DIRS LIST_DIRECTORIES true ${SRC_ROOT}/Tovin/*)
  set(AREA_TARGETS "")
  foreach(AREA_DIR ${AREA_DIRS})
    if(NOT IS_DIRECTORY ${AREA_DIR})
      continue()
    endif()
    get_filename_component(AREA ${AREA_DIR} NAME)
    if(AREA STREQUAL "Core")
      continue()
    endif()
    file(GLOB_RECURSE AREA_SOURCES CONFIGURE_DEPENDS ${AREA_DIR}/*.cpp)
    list(FILTER AREA_SOURCES EXCLUDE REGEX "/Tovin/Platform/Linux/")
    if(NOT AREA_SOURCES)
      continue()
    endif()
    set(TARGET_NAME Tovin${AREA})
    add_library(${TARGET_NAME} STATIC ${AREA_SOURCES})
    target_include_directories(${TARGET_NAME} PUBLIC ${SRC_ROOT})
    target_link_libraries(${TARGET_NAME} PUBLIC TovinCore)
    if(COMMAND tovin_area_${AREA})
      cmake_language(CALL tovin_area_${AREA} ${TARGET_NAME})
    endif()
    list(APPEND AREA_TARGETS ${TARGET_NAME})
  endforeach()
  # Libraries outside the areas that call into them (TOVIN_GROUP_LIBRARIES) join the group.
  list(APPEND AREA_TARGETS ${TOVIN_GROUP_LIBRARIES})
  add_library(Tovin INTERFACE)
  target_include_directories(Tovin INTERFACE ${SRC_ROOT})
  list(JOIN AREA_TARGETS "," AREA_LIST)
  target_link_libraries(Tovin INTERFACE "$<LINK_GROUP:RESCAN,${AREA_LIST}>" TovinCore TovinDeps)
  # Every program of the engine installs the systems' scene parts at start-up.
  target_sources(Tovin INTERFACE $<TARGET_OBJECTS:TovinSceneStartUp>)
endfunction()

# The systems' start-up (SceneRuntime/SceneSystems.cpp) runs from a static initializer, so it is linked into
# each program as an object of its own rather than left in the archive, where nothing would pull it in.
function(tovin_area_SceneRuntime TARGET_NAME)
  set(START_UP ${CMAKE_CURRENT_SOURCE_DIR}/src/Tovin/SceneRuntime/SceneSystems.cpp)
  get_target_property(SOURCES ${TARGET_NAME} SOURCES)
  list(REMOVE_ITEM SOURCES ${START_UP})
  set_property(TARGET ${TARGET_NAME} PROPERTY SOURCES ${SOURCES})
  add_library(TovinSceneStartUp OBJECT ${START_UP})
  target_link_libraries(TovinSceneStartUp PRIVATE TovinCore)
endfunction()

# The script engine sits on the .NET host library; the internal-call table and stubs are generated.
function(tovin_area_Script TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC Brenn)
  target_sources(${TARGET_NAME} PRIVATE ${TV_INTERNAL_CALLS_SOURCES})
  target_include_directories(${TARGET_NAME} PRIVATE ${TV_INTERNAL_CALLS_DIR})
  add_dependencies(${TARGET_NAME} TovinInternalCalls)
endfunction()

# Where tests write files meant to be looked at after the run (images, reports): TV_TEST_OUTPUT_DIR.
set(TV_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-output)

# The CTest properties every test program's tests get (TEST_PROPERTIES), plus the labels its folder's
# markers ask for: ".threads" (or a name ending in Threads) -> threads, ".asan" -> asan (the sanitizer
# pass), ".reader" -> reader, ".gpu" -> gpu (one GPU test at a time, on the lavapipe driver); the tests of
# every other folder get TV_GPU=null.
function(tovin_test_properties OUT_VAR DIR)
  file(MAKE_DIRECTORY ${TV_TEST_OUTPUT_DIR})
  set(PROPS TIMEOUT 120 ENVIRONMENT "TV_TEST_OUTPUT_DIR=${TV_TEST_OUTPUT_DIR}")
  set(LABEL_LIST "")
  get_filename_component(NAME ${DIR} NAME)
  if(NAME MATCHES "Threads$" OR EXISTS ${DIR}/.threads)
    list(APPEND LABEL_LIST threads)
  endif()
  if(EXISTS ${DIR}/.asan)
    list(APPEND LABEL_LIST asan)
  endif()
  # A ".reader" folder's tests read the files they wrote through the independent Parquet reader.
  if(EXISTS ${DIR}/.reader)
    list(APPEND LABEL_LIST reader)
  endif()
  if(EXISTS ${DIR}/.gpu)
    list(APPEND LABEL_LIST gpu)
    list(APPEND PROPS RESOURCE_LOCK gpu)
    if(TV_LAVAPIPE_ICD)
      list(APPEND PROPS ENVIRONMENT_MODIFICATION "VK_ICD_FILENAMES=set:${TV_LAVAPIPE_ICD}")
    endif()
  else()
    # Everything else runs its windows on the recording null device.
    list(APPEND PROPS ENVIRONMENT_MODIFICATION "TV_GPU=set:null")
  endif()
  # A folder carries one marker: gtest_discover_tests cannot pass a list of labels through.
  if(LABEL_LIST)
    list(GET LABEL_LIST 0 FIRST_LABEL)
    list(APPEND PROPS LABELS ${FIRST_LABEL})
  endif()
  set(${OUT_VAR} ${PROPS} PARENT_SCOPE)
endfunction()

# One test program per folder below Tovin/tests, each test registered with CTest on its own.
function(tovin_add_tests TESTS_ROOT)
  file(GLOB AREA_DIRS LIST_DIRECTORIES true ${TESTS_ROOT}/*)
  foreach(AREA_DIR ${AREA_DIRS})
    if(NOT IS_DIRECTORY ${AREA_DIR})
      continue()
    endif()
    get_filename_component(AREA ${AREA_DIR} NAME)
    if(AREA STREQUAL "Support")
      continue()
    endif()
    file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS ${AREA_DIR}/*.cpp)
    if(NOT TEST_SOURCES)
      continue()
    endif()
    set(TARGET_NAME TovinTests${AREA})
    add_executable(${TARGET_NAME} ${TEST_SOURCES})
    if(AREA STREQUAL "Core")
      target_link_libraries(${TARGET_NAME} PRIVATE TovinCore GTest::gtest GTest::gmock TovinTestSupportBase)
    elseif(AREA STREQUAL "GraphValue")
      # The graph value kit is tested alone: its library, the test main and the random values.
      target_sources(${TARGET_NAME} PRIVATE ${TESTS_ROOT}/Support/GraphValueFixtures.cpp)
      target_link_libraries(${TARGET_NAME} PRIVATE TovinGraphValue GTest::gtest GTest::gmock TovinTestSupportBase)
    elseif(AREA STREQUAL "Audio")
      # The audio nodes are tested on the audio graph layer and the engine's base alone.
      target_sources(${TARGET_NAME} PRIVATE ${TESTS_ROOT}/Support/AudioAnalysis.cpp)
      target_link_libraries(${TARGET_NAME} PRIVATE TovinAudio TovinAudioGraph GTest::gtest GTest::gmock TovinTestSupportBase)
    else()
      target_link_libraries(${TARGET_NAME} PRIVATE Tovin GTest::gtest GTest::gmock TovinTestSupport)
    endif()
    target_compile_definitions(${TARGET_NAME} PRIVATE TV_TEST_DATA_DIR="${AREA_DIR}/data")
    if(COMMAND tovin_tests_${AREA})
      cmake_language(CALL tovin_tests_${AREA} ${TARGET_NAME} ${AREA_DIR})
    endif()
    tovin_test_properties(TEST_PROPERTIES ${AREA_DIR})
    # A ".dotnet" marker: the tests start the .NET runtime (label dotnet, left out of sanitizer runs).
    # They find Brenn.Managed beside the player and the C# projects of their folder built for them.
    if(EXISTS ${AREA_DIR}/.dotnet)
      list(APPEND TEST_PROPERTIES LABELS dotnet ENVIRONMENT_MODIFICATION "DOTNET_ROOT=set:${TV_DOTNET_ROOT}")
      set(FIXTURE_DIR ${CMAKE_BINARY_DIR}/dotnet/tests/${AREA})
      file(GLOB_RECURSE FIXTURE_PROJECTS CONFIGURE_DEPENDS ${AREA_DIR}/*.csproj)
      foreach(FIXTURE_PROJECT ${FIXTURE_PROJECTS})
        get_filename_component(FIXTURE_NAME ${FIXTURE_PROJECT} NAME_WE)
        string(REPLACE "." "" FIXTURE_TARGET "${TARGET_NAME}${FIXTURE_NAME}")
        brenn_add_dotnet_project(${FIXTURE_TARGET} ${FIXTURE_PROJECT} ${FIXTURE_DIR}
                                 PROPERTIES "TovinScriptCoreDir=${TV_SCRIPT_CORE_DIR}" DEPENDS ${TV_SCRIPT_CORE_STAMP})
        add_dependencies(${FIXTURE_TARGET} TovinScriptCore)
        add_dependencies(${TARGET_NAME} ${FIXTURE_TARGET})
      endforeach()
      add_dependencies(${TARGET_NAME} BrennManaged)
      target_compile_definitions(${TARGET_NAME} PRIVATE TV_DOTNET_FIXTURE_DIR="${FIXTURE_DIR}"
                                 TV_BRENN_MANAGED_DIR="$<TARGET_FILE_DIR:MirelRuntime>/DotNet"
                                 TV_PROGRAM_DIR="$<TARGET_FILE_DIR:MirelRuntime>")
    endif()
    gtest_discover_tests(${TARGET_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                         PROPERTIES ${TEST_PROPERTIES})
  endforeach()
endfunction()

# tovin_add_shaders(TARGET SOURCE_DIR DEFINE): the GLSL files of SOURCE_DIR, compiled to SPIR-V at build
# time; the program finds the .spv files in the directory that the definition DEFINE names.
function(tovin_add_shaders TARGET_NAME SOURCE_DIR DEFINE)
  file(GLOB SHADER_SOURCES CONFIGURE_DEPENDS ${SOURCE_DIR}/*)
  set(SHADER_DIR ${CMAKE_CURRENT_BINARY_DIR}/${TARGET_NAME}-shaders)
  set(OUTPUTS "")
  foreach(SOURCE ${SHADER_SOURCES})
    get_filename_component(FILE_NAME ${SOURCE} NAME)
    set(OUTPUT ${SHADER_DIR}/${FILE_NAME}.spv)
    add_custom_command(OUTPUT ${OUTPUT} COMMAND ${CMAKE_COMMAND} -E make_directory ${SHADER_DIR}
                       COMMAND ${TV_GLSLC} --target-env=vulkan1.3 -o ${OUTPUT} ${SOURCE} DEPENDS ${SOURCE} VERBATIM)
    list(APPEND OUTPUTS ${OUTPUT})
  endforeach()
  add_custom_target(${TARGET_NAME}Shaders DEPENDS ${OUTPUTS})
  add_dependencies(${TARGET_NAME} ${TARGET_NAME}Shaders)
  target_compile_definitions(${TARGET_NAME} PRIVATE ${DEFINE}="${SHADER_DIR}")
endfunction()

# The GPU tests' shaders.
function(tovin_tests_RHIGPU TARGET_NAME AREA_DIR)
  tovin_add_shaders(${TARGET_NAME} ${AREA_DIR}/shaders TV_TEST_SHADER_DIR)
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
endfunction()

# The renderer's GPU tests run the shader pack's programs on the RHI GPU tests' lavapipe fixture.
function(tovin_tests_RendererGPU TARGET_NAME AREA_DIR)
  target_sources(${TARGET_NAME} PRIVATE ${AREA_DIR}/../RHIGPU/GpuFixture.cpp)
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_TEST_SHADER_DIR="")
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
endfunction()

# Vulkan structures are filled the C way ({sType} then field by field).
function(tovin_area_RHI TARGET_NAME)
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
endfunction()
function(tovin_tests_RHI TARGET_NAME AREA_DIR)
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
endfunction()

# The graph value kit includes nothing above the standard library, so it is fuzzed and tested on its own.
function(tovin_area_GraphValue TARGET_NAME)
  get_target_property(SOURCES ${TARGET_NAME} SOURCES)
  file(GLOB HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/src/Tovin/GraphValue/*.h)
  foreach(FILE ${SOURCES} ${HEADERS})
    file(STRINGS ${FILE} INCLUDES REGEX "^#include \"")
    foreach(LINE ${INCLUDES})
      if(NOT LINE MATCHES "^#include \"Tovin/GraphValue/")
        file(RELATIVE_PATH SHOWN ${CMAKE_SOURCE_DIR} ${FILE})
        message(FATAL_ERROR "${SHOWN} belongs to the graph value kit but includes ${LINE}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The audio graph layer (Audio/Graph) is a library of its own on the engine's base alone: nodes, devices,
# decoding and resampling, with no other area below it. The rest of Audio links it.
pkg_check_modules(TV_AUDIO_LIBS REQUIRED IMPORTED_TARGET sndfile samplerate alsa)
function(tovin_area_Audio TARGET_NAME)
  get_target_property(SOURCES ${TARGET_NAME} SOURCES)
  set(GRAPH_SOURCES ${SOURCES})
  list(FILTER GRAPH_SOURCES INCLUDE REGEX "/Tovin/Audio/Graph/")
  list(FILTER SOURCES EXCLUDE REGEX "/Tovin/Audio/Graph/")
  set_property(TARGET ${TARGET_NAME} PROPERTY SOURCES ${SOURCES})
  file(GLOB GRAPH_HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/src/Tovin/Audio/Graph/*.h)
  foreach(FILE ${GRAPH_SOURCES} ${GRAPH_HEADERS})
    file(STRINGS ${FILE} INCLUDES REGEX "^#include \"Tovin/")
    foreach(LINE ${INCLUDES})
      if(NOT LINE MATCHES "^#include \"Tovin/(Core|Audio/Graph)/")
        file(RELATIVE_PATH SHOWN ${CMAKE_SOURCE_DIR} ${FILE})
        message(FATAL_ERROR "${SHOWN} belongs to the audio graph layer but includes ${LINE}")
      endif()
    endforeach()
  endforeach()
  add_library(TovinAudioGraph STATIC ${GRAPH_SOURCES})
  target_include_directories(TovinAudioGraph PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(TovinAudioGraph PUBLIC TovinCore PkgConfig::TV_AUDIO_LIBS)
  target_link_libraries(${TARGET_NAME} PUBLIC TovinAudioGraph)
endfunction()

function(tovin_area_Platform TARGET_NAME)
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
endfunction()

# The threaded host tests start the host over a fake hostfxr library instead of the .NET runtime, so
# they run under the thread sanitizer; TV_FAKE_HOSTFXR is its path.
function(tovin_tests_HostThreads TARGET_NAME AREA_DIR)
  add_library(${TARGET_NAME}FakeHostFXR SHARED ${AREA_DIR}/FakeHostFXR.c)
  add_dependencies(${TARGET_NAME} ${TARGET_NAME}FakeHostFXR)
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_FAKE_HOSTFXR="$<TARGET_FILE:${TARGET_NAME}FakeHostFXR>")
endfunction()

# A program that calls the internal calls directly includes their generated declarations.
function(tovin_use_internal_calls TARGET_NAME)
  target_include_directories(${TARGET_NAME} PRIVATE ${TV_INTERNAL_CALLS_DIR})
  add_dependencies(${TARGET_NAME} TovinInternalCalls)
endfunction()

# The internal-call tests read the signature list and the generated files, and run the generator on lists
# of their own.
function(tovin_tests_Script TARGET_NAME AREA_DIR)
  tovin_use_internal_calls(${TARGET_NAME})
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_INTERNAL_CALLS_LIST="${TV_INTERNAL_CALLS_LIST}"
                             TV_INTERNAL_CALLS_DIR="${TV_INTERNAL_CALLS_DIR}"
                             TV_INTERNAL_CALLS_GENERATOR="${TV_INTERNAL_CALLS_GENERATOR}"
                             TV_PYTHON="${Python3_EXECUTABLE}")
endfunction()

# Two core script assemblies that each lack one component class, for the registration's failure cases:
# TV_CORE_VARIANTS_DIR/WithoutText and /WithoutRigidBody.
function(tovin_tests_ScriptRuntime TARGET_NAME AREA_DIR)
  tovin_use_internal_calls(${TARGET_NAME})
  set(VARIANTS_DIR ${CMAKE_BINARY_DIR}/dotnet/core-variants)
  foreach(VARIANT Text RigidBody)
    string(TOUPPER ${VARIANT} DEFINE)
    brenn_add_dotnet_project(${TARGET_NAME}CoreWithout${VARIANT} ${CMAKE_SOURCE_DIR}/Tovin/ScriptCore/Tovin-ScriptCore.csproj
                             ${VARIANTS_DIR}/Without${VARIANT}
                             PROPERTIES "TovinInternalCallsFile=${TV_INTERNAL_CALLS_DIR}/InternalCalls.g.cs"
                                        "DefineConstants=TV_CORE_WITHOUT_${DEFINE}"
                             DEPENDS ${TV_INTERNAL_CALLS_DIR}/InternalCalls.g.cs)
    add_dependencies(${TARGET_NAME}CoreWithout${VARIANT} TovinInternalCalls)
    add_dependencies(${TARGET_NAME} ${TARGET_NAME}CoreWithout${VARIANT})
  endforeach()
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_CORE_VARIANTS_DIR="${VARIANTS_DIR}")
endfunction()
