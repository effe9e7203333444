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
# of its sources (Platform without its Linux layer; TovinApplication from Application/). The link plan is the
# include plan: each area library links the areas of the floors below its own and the others of its floor
# (cmake/AreaFloors.cmake), and the calls that still go up (Tovin/src/Tovin/README.md, which the link floor
# test holds to) add their links, so the linker meets every library before the ones it calls. Executables
# link all of them through the Tovin interface target; a test program that uses nothing above its area's
# floor links that floor's libraries instead (TovinFloor<N>).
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
  tovin_link_area_floors("${AREA_TARGETS}")
  # Libraries outside the areas that use the base (TOVIN_GROUP_LIBRARIES: the .NET host) link it.
  foreach(TARGET_NAME ${TOVIN_GROUP_LIBRARIES})
    target_link_libraries(${TARGET_NAME} PUBLIC TovinCore)
  endforeach()
  list(APPEND AREA_TARGETS ${TOVIN_GROUP_LIBRARIES})
  add_library(Tovin INTERFACE)
  target_include_directories(Tovin INTERFACE ${SRC_ROOT})
  target_link_libraries(Tovin INTERFACE ${AREA_TARGETS} TovinCore TovinDeps)
  # Every program of the engine installs the systems' scene parts at start-up.
  target_sources(Tovin INTERFACE $<TARGET_OBJECTS:TovinSceneStartUp> $<TARGET_OBJECTS:TovinEditorStartUp>)
  tovin_add_floor_groups("${AREA_TARGETS}")
  set_property(GLOBAL PROPERTY TOVIN_AREA_TARGETS ${AREA_TARGETS})
endfunction()

# The link-level twin of the include floor check (Tools/LinkFloors/check_link_floors.py): a test that runs nm
# over every area library of this tree and fails on a call from an area to one above its floor that
# Tovin/src/Tovin/README.md does not name under "Calls that still go up". A fixture of two small libraries,
# the lower calling the higher, shows that it finds such a call.
function(tovin_add_link_floor_check)
  set(CHECK ${CMAKE_SOURCE_DIR}/Tools/LinkFloors/check_link_floors.py)
  set(README ${CMAKE_SOURCE_DIR}/Tovin/src/Tovin/README.md)
  get_property(AREA_TARGETS GLOBAL PROPERTY TOVIN_AREA_TARGETS)
  set(LIBRARIES "")
  foreach(TARGET_NAME TovinCore TovinAudioGraph ${AREA_TARGETS})
    string(REGEX REPLACE "^Tovin" "" AREA "${TARGET_NAME}")
    if(TARGET_NAME STREQUAL "TovinShaderPackFormat")
      set(AREA Renderer)
    elseif(TARGET_NAME STREQUAL "TovinAudioGraph")
      set(AREA Audio)
    endif()
    get_property(FLOOR GLOBAL PROPERTY TOVIN_FLOOR_OF_${AREA})
    if(NOT "${FLOOR}" STREQUAL "")
      list(APPEND LIBRARIES "${AREA}:${FLOOR}:$<TARGET_FILE:${TARGET_NAME}>")
    endif()
  endforeach()
  add_test(NAME LinkFloors.NoCallGoesUpUnlisted COMMAND ${Python3_EXECUTABLE} ${CHECK} --readme ${README} ${LIBRARIES})
  set(FIXTURE ${CMAKE_SOURCE_DIR}/Tools/LinkFloors/fixture)
  add_library(TovinLinkFloorsLower STATIC ${FIXTURE}/Lower.cpp)
  add_library(TovinLinkFloorsHigher STATIC ${FIXTURE}/Higher.cpp)
  add_test(NAME LinkFloors.APlantedUpwardCallFails
           COMMAND ${Python3_EXECUTABLE} ${CHECK} --readme ${README} "Lower:0:$<TARGET_FILE:TovinLinkFloorsLower>"
                   "Higher:1:$<TARGET_FILE:TovinLinkFloorsHigher>")
  # The planted call is reported with its symbol and the check fails.
  set_tests_properties(LinkFloors.APlantedUpwardCallFails PROPERTIES
                       PASS_REGULAR_EXPRESSION "Lower \\(floor 0\\) -> Higher \\(floor 1\\), not listed: 1 symbols\n    HigherFloorValue\\(\\)")
endfunction()

# The highest floor whose programs link without the systems' start-up. From the scene up a program needs it:
# the systems fill the scene's hooks and block rows and the importer's serializers there, and it installs
# every system, so a program above this floor links the whole engine.
set(TV_FLOOR_LINK_TOP 2)

# The floor of each area (cmake/AreaFloors.cmake, where each system has a floor of its own) as the global
# property TOVIN_FLOOR_OF_<Area>, and the highest as TOVIN_TOP_FLOOR.
function(tovin_set_area_floors)
  set(FLOOR 0)
  foreach(AREAS ${TOVIN_AREA_FLOORS})
    string(REPLACE " " ";" AREAS "${AREAS}")
    foreach(AREA ${AREAS})
      set_property(GLOBAL PROPERTY TOVIN_FLOOR_OF_${AREA} ${FLOOR})
    endforeach()
    set(TOP_FLOOR ${FLOOR})
    math(EXPR FLOOR "${FLOOR} + 1")
  endforeach()
  set_property(GLOBAL PROPERTY TOVIN_TOP_FLOOR ${TOP_FLOOR})
endfunction()

# Each area library links the area libraries below its floor and the others of its floor, and the callee of
# every call the README lists under "Calls that still go up". Libraries an area builds on its own (the shader
# pack format, the audio graph layer) link only what they use.
function(tovin_link_area_floors AREA_TARGETS)
  tovin_set_area_floors()
  foreach(TARGET_NAME ${AREA_TARGETS})
    string(REGEX REPLACE "^Tovin" "" AREA "${TARGET_NAME}")
    get_property(FLOOR_OF_${TARGET_NAME} GLOBAL PROPERTY TOVIN_FLOOR_OF_${AREA})
  endforeach()
  foreach(TARGET_NAME ${AREA_TARGETS})
    if("${FLOOR_OF_${TARGET_NAME}}" STREQUAL "")
      continue()
    endif()
    set(BELOW "")
    foreach(OTHER ${AREA_TARGETS})
      if(NOT OTHER STREQUAL TARGET_NAME AND NOT "${FLOOR_OF_${OTHER}}" STREQUAL ""
         AND NOT FLOOR_OF_${OTHER} GREATER FLOOR_OF_${TARGET_NAME})
        list(APPEND BELOW ${OTHER})
      endif()
    endforeach()
    target_link_libraries(${TARGET_NAME} PUBLIC ${BELOW})
  endforeach()
  file(STRINGS ${CMAKE_SOURCE_DIR}/Tovin/src/Tovin/README.md LINES REGEX "^(## |- `[A-Za-z]+` -> `[A-Za-z]+`: )")
  set(IN_SECTION FALSE)
  foreach(LINE ${LINES})
    if(LINE MATCHES "^## ")
      string(STRIP "${LINE}" LINE)
      set(IN_SECTION FALSE)
      if(LINE STREQUAL "## Calls that still go up")
        set(IN_SECTION TRUE)
      endif()
    elseif(IN_SECTION AND LINE MATCHES "^- `([A-Za-z]+)` -> `([A-Za-z]+)`: ")
      target_link_libraries(Tovin${CMAKE_MATCH_1} PUBLIC Tovin${CMAKE_MATCH_2})
    endif()
  endforeach()
endfunction()

# TovinFloor<N> (N up to TV_FLOOR_LINK_TOP): the libraries of the areas on floor N and below, over the base,
# for a program that uses nothing above floor N. Unlike Tovin it leaves out the systems' start-up, which
# needs every system. The shader pack format library sits on the renderer's floor.
function(tovin_add_floor_groups AREA_TARGETS)
  get_property(TOP_FLOOR GLOBAL PROPERTY TOVIN_TOP_FLOOR)
  foreach(TARGET_NAME ${AREA_TARGETS})
    string(REGEX REPLACE "^Tovin" "" AREA "${TARGET_NAME}")
    if(TARGET_NAME STREQUAL "TovinShaderPackFormat")
      set(AREA Renderer)
    endif()
    get_property(AREA_FLOOR GLOBAL PROPERTY TOVIN_FLOOR_OF_${AREA})
    if("${AREA_FLOOR}" STREQUAL "")
      continue() # the libraries outside the areas only join the whole engine's group
    endif()
    foreach(N RANGE ${AREA_FLOOR} ${TOP_FLOOR})
      list(APPEND FLOOR_${N} ${TARGET_NAME})
    endforeach()
  endforeach()
  foreach(N RANGE 1 ${TV_FLOOR_LINK_TOP})
    add_library(TovinFloor${N} INTERFACE)
    target_link_libraries(TovinFloor${N} INTERFACE ${FLOOR_${N}} TovinCore TovinDeps)
  endforeach()
  add_library(TovinFloor0 INTERFACE)
  target_link_libraries(TovinFloor0 INTERFACE TovinCore)
endfunction()

# The systems' start-up (SceneRuntime/SceneSystems.cpp) runs from a static initializer, so it is linked into
# each program as an object of its own rather than left in the archive, where nothing would pull it in. It
# hands the script host the generated internal-call table, which is compiled with it.
function(tovin_area_SceneRuntime TARGET_NAME)
  set(START_UP ${CMAKE_CURRENT_SOURCE_DIR}/src/Tovin/SceneRuntime/SceneSystems.cpp)
  get_target_property(SOURCES ${TARGET_NAME} SOURCES)
  list(REMOVE_ITEM SOURCES ${START_UP})
  set_property(TARGET ${TARGET_NAME} PROPERTY SOURCES ${SOURCES})
  # The generated internal-call table names the call bodies of every system: it is wiring, built here.
  add_library(TovinSceneStartUp OBJECT ${START_UP} ${TV_INTERNAL_CALLS_TABLE})
  target_link_libraries(TovinSceneStartUp PRIVATE TovinCore)
  target_include_directories(TovinSceneStartUp PRIVATE ${TV_INTERNAL_CALLS_DIR})
  add_dependencies(TovinSceneStartUp TovinInternalCalls)
endfunction()

# The editor's part of the start-up (Editor/EditorStartUp.cpp, the node-graph editor's asset serializers) is an
# object of its own for the same reason.
function(tovin_area_Editor TARGET_NAME)
  set(START_UP ${CMAKE_CURRENT_SOURCE_DIR}/src/Tovin/Editor/EditorStartUp.cpp)
  get_target_property(SOURCES ${TARGET_NAME} SOURCES)
  list(REMOVE_ITEM SOURCES ${START_UP})
  set_property(TARGET ${TARGET_NAME} PROPERTY SOURCES ${SOURCES})
  add_library(TovinEditorStartUp OBJECT ${START_UP})
  target_link_libraries(TovinEditorStartUp PRIVATE TovinCore)
endfunction()

# The script engine sits on the .NET host library; the internal-call table and stubs are generated.
function(tovin_area_Script TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC Brenn)
  target_sources(${TARGET_NAME} PRIVATE ${TV_INTERNAL_CALLS_SOURCES})
  target_include_directories(${TARGET_NAME} PRIVATE ${TV_INTERNAL_CALLS_DIR})
  add_dependencies(${TARGET_NAME} TovinInternalCalls)
endfunction()

# The online services: HTTPS over libcurl, the sign-in's SHA-256 and random bytes from OpenSSL, the hub's
# replies through simdjson.
function(tovin_area_Net TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC CURL::libcurl OpenSSL::Crypto simdjson::simdjson)
endfunction()

# Policies and robot agents: ONNX Runtime sessions, simdjson for the policy files, and the script calls they
# give bodies to.
function(tovin_area_Robotics TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC onnxruntime::onnxruntime simdjson::simdjson)
  target_include_directories(${TARGET_NAME} PRIVATE ${TV_INTERNAL_CALLS_DIR})
  add_dependencies(${TARGET_NAME} TovinInternalCalls)
endfunction()

# ONNX models written at build time into OUT_DIR: each .onnxtxt text of SOURCE_DIR as <name>.onnx, and the
# seeded MLP mlp_45_256_256_12.onnx (Tools/onnxtext, under the distribution's python3 and its onnx package;
# the same bytes every build). TARGET depends on them.
set(TV_ONNXTEXT ${CMAKE_SOURCE_DIR}/Tools/onnxtext/onnxtext.py)
function(tovin_onnx_models TARGET_NAME SOURCE_DIR OUT_DIR)
  file(GLOB TEXTS CONFIGURE_DEPENDS ${SOURCE_DIR}/*.onnxtxt)
  set(OUTPUTS "")
  foreach(TEXT ${TEXTS})
    get_filename_component(NAME ${TEXT} NAME_WE)
    add_custom_command(OUTPUT ${OUT_DIR}/${NAME}.onnx
      COMMAND ${CMAKE_COMMAND} -E make_directory ${OUT_DIR}
      COMMAND /usr/bin/python3 ${TV_ONNXTEXT} text ${TEXT} ${OUT_DIR}/${NAME}.onnx
      DEPENDS ${TEXT} ${TV_ONNXTEXT} VERBATIM)
    list(APPEND OUTPUTS ${OUT_DIR}/${NAME}.onnx)
  endforeach()
  add_custom_command(OUTPUT ${OUT_DIR}/mlp_45_256_256_12.onnx
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OUT_DIR}
    COMMAND /usr/bin/python3 ${TV_ONNXTEXT} mlp 7 45,256,256,12 ${OUT_DIR}/mlp_45_256_256_12.onnx
    DEPENDS ${TV_ONNXTEXT} VERBATIM)
  list(APPEND OUTPUTS ${OUT_DIR}/mlp_45_256_256_12.onnx)
  add_custom_target(${TARGET_NAME}Models DEPENDS ${OUTPUTS})
  add_dependencies(${TARGET_NAME} ${TARGET_NAME}Models)
endfunction()

# The robotics tests that run sessions (label onnx) find their models in TV_TEST_MODEL_DIR; the others call
# the policy command bodies.
function(tovin_tests_Robotics TARGET_NAME AREA_DIR LABEL)
  tovin_use_internal_calls(${TARGET_NAME})
  if(LABEL STREQUAL "onnx")
    set(MODEL_DIR ${CMAKE_BINARY_DIR}/test-models/Robotics)
    tovin_onnx_models(${TARGET_NAME} ${AREA_DIR}/data ${MODEL_DIR})
    target_compile_definitions(${TARGET_NAME} PRIVATE TV_TEST_MODEL_DIR="${MODEL_DIR}")
  endif()
endfunction()

# Where tests write files meant to be looked at after the run (images, reports): TV_TEST_OUTPUT_DIR.
set(TV_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-output)

# The labels a test file may carry, listed per file in its folder's labels.cmake: threads (run again under
# the thread sanitizer), asan (the address and undefined-behaviour pass), reader (reads what it wrote
# through the independent Parquet reader), gpu (one GPU test at a time, on the lavapipe driver), dotnet
# (starts the .NET runtime; left out of sanitizer runs), onnx (runs ONNX Runtime sessions on the test models),
# sox (reads what the engine wrote with the sox tool;
# skipped where it is not installed), clangd (talks to the clangd language server; skipped where it is not
# installed). Building TovinTestsLabel_<label> builds the
# programs of that label and only what they link (scripts/test -L). The label whole is no file's: every
# test program also runs as one CTest entry "<program>.whole", all its tests in one process, so a test that
# passes only in a process of its own (state another test left behind) fails there.
set(TV_TEST_LABELS threads asan reader gpu dotnet sox onnx clangd whole)
# Programs that do not pass whole yet, and why; they get no whole entry until that is mended.
# TovinTestsApplicationGpu: every second window of the process gets no swap chain on the virtual display.
# TovinTestsRendererGpu: the ambient-occlusion comparison darkens open ground after the other renderer tests.
set(TV_NOT_WHOLE_YET TovinTestsApplicationGpu TovinTestsRendererGpu)

# The CTest properties of a test program's tests, for its label (empty for none); an optional third
# argument is the CTest label to give instead. Tests without the gpu label run their windows on the recording
# null device; dotnet tests find the runtime through DOTNET_ROOT.
function(tovin_test_properties OUT_VAR LABEL)
  file(MAKE_DIRECTORY ${TV_TEST_OUTPUT_DIR})
  set(PROPS TIMEOUT 120 ENVIRONMENT "TV_TEST_OUTPUT_DIR=${TV_TEST_OUTPUT_DIR}")
  set(CTEST_LABEL ${LABEL})
  if(ARGC GREATER 2)
    set(CTEST_LABEL ${ARGV2})
  endif()
  # gtest_discover_tests cannot pass a list of labels through: a program carries one label at most.
  if(CTEST_LABEL)
    list(APPEND PROPS LABELS ${CTEST_LABEL})
  endif()
  if(LABEL STREQUAL "gpu")
    list(APPEND PROPS RESOURCE_LOCK gpu)
    if(TV_LAVAPIPE_ICD)
      list(APPEND PROPS ENVIRONMENT_MODIFICATION "VK_ICD_FILENAMES=set:${TV_LAVAPIPE_ICD}")
    endif()
  else()
    list(APPEND PROPS ENVIRONMENT_MODIFICATION "TV_GPU=set:null")
  endif()
  if(LABEL STREQUAL "dotnet")
    list(APPEND PROPS ENVIRONMENT_MODIFICATION "DOTNET_ROOT=set:${TV_DOTNET_ROOT}")
  endif()
  set(${OUT_VAR} ${PROPS} PARENT_SCOPE)
endfunction()

# In a folder's labels.cmake: tovin_test_label(LABEL FILE...) gives the files (relative to the folder) that
# label.
macro(tovin_test_label LABEL)
  if(NOT "${LABEL}" IN_LIST TV_TEST_LABELS)
    message(FATAL_ERROR "${LABELS_FILE}: unknown test label '${LABEL}' (known: ${TV_TEST_LABELS})")
  endif()
  list(APPEND LABEL_FILES_${LABEL} ${ARGN})
endmacro()

# The C# projects of a dotnet program's folder, built for it into TV_DOTNET_FIXTURE_DIR; the program also
# finds Brenn.Managed beside the player.
function(tovin_test_dotnet_fixtures TARGET_NAME NAME DIR)
  set(FIXTURE_DIR ${CMAKE_BINARY_DIR}/dotnet/tests/${NAME})
  file(GLOB_RECURSE FIXTURE_PROJECTS CONFIGURE_DEPENDS ${DIR}/*.csproj)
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
endfunction()

# One test program, each of its tests registered with CTest on its own. The folder's hook
# tovin_tests_<NAME>(TARGET DIR LABEL), where there is one, adds what the program needs beyond that.
function(tovin_add_test_program TARGET_NAME NAME DIR LABEL SOURCES LINK)
  add_executable(${TARGET_NAME} ${SOURCES})
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_TEST_DATA_DIR="${DIR}/data")
  if(LABEL STREQUAL "dotnet")
    tovin_test_dotnet_fixtures(${TARGET_NAME} ${NAME} ${DIR})
  endif()
  if(COMMAND tovin_tests_${NAME})
    cmake_language(CALL tovin_tests_${NAME} ${TARGET_NAME} ${DIR} "${LABEL}")
  endif()
  if(LINK STREQUAL "FLOOR_OF;${NAME}")
    tovin_test_floor_link(LINK ${TARGET_NAME} ${NAME})
  endif()
  target_link_libraries(${TARGET_NAME} PRIVATE ${LINK} GTest::gtest GTest::gmock)
  if(LABEL)
    add_dependencies(TovinTestsLabel_${LABEL} ${TARGET_NAME})
  endif()
  tovin_test_properties(TEST_PROPERTIES "${LABEL}")
  gtest_discover_tests(${TARGET_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ${TEST_PROPERTIES})
  # The whole program in one process, with its label's environment and locks but the label whole alone, so
  # a label's pass (the sanitizers' threads and asan) does not run it twice. It runs beside the program's
  # single tests, so it writes its files into an output folder of its own.
  if(NOT TARGET_NAME IN_LIST TV_NOT_WHOLE_YET)
    add_dependencies(TovinTestsLabel_whole ${TARGET_NAME})
    add_test(NAME ${TARGET_NAME}.whole COMMAND ${TARGET_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    tovin_test_properties(WHOLE_PROPERTIES "${LABEL}" whole)
    set(WHOLE_OUTPUT_DIR ${TV_TEST_OUTPUT_DIR}/whole/${TARGET_NAME})
    file(MAKE_DIRECTORY ${WHOLE_OUTPUT_DIR})
    set_tests_properties(${TARGET_NAME}.whole PROPERTIES ${WHOLE_PROPERTIES} TIMEOUT 900)
    set_property(TEST ${TARGET_NAME}.whole APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "TV_TEST_OUTPUT_DIR=set:${WHOLE_OUTPUT_DIR}")
  endif()
endfunction()

# tovin_test_floor_link(OUT_VAR TARGET AREA): what a test program of AREA links. If its sources and the
# support they include use nothing above the area's floor, and that floor links on its own
# (TV_FLOOR_LINK_TOP), that floor's group (TovinFloor<N>) after the support of those floors; otherwise
# TovinTestSupport and the whole engine.
function(tovin_test_floor_link OUT_VAR TARGET_NAME AREA)
  get_property(AREA_FLOOR GLOBAL PROPERTY TOVIN_FLOOR_OF_${AREA})
  set(LINK "")
  if("${AREA_FLOOR}" STREQUAL "" AND TARGET ${AREA})
    # A library outside the areas (the .NET host Brenn, the editor component's libraries) is tested over the base.
    set(LINK ${AREA})
    set(AREA_FLOOR 0)
  endif()
  get_target_property(SOURCES ${TARGET_NAME} SOURCES)
  tovin_floor_of_files(NEEDED ${SOURCES})
  if("${AREA_FLOOR}" STREQUAL "" OR NEEDED GREATER AREA_FLOOR OR AREA_FLOOR GREATER TV_FLOOR_LINK_TOP)
    set(${OUT_VAR} TovinTestSupport PARENT_SCOPE)
    return()
  endif()
  set(SUPPORTS "")
  get_property(SUPPORT_FLOORS GLOBAL PROPERTY TOVIN_TEST_SUPPORT_FLOORS)
  foreach(FLOOR ${SUPPORT_FLOORS}) # from the top down, so each comes before what it uses
    if(NOT FLOOR GREATER NEEDED)
      get_property(SUPPORT GLOBAL PROPERTY TOVIN_TEST_SUPPORT_${FLOOR})
      list(APPEND SUPPORTS ${SUPPORT})
    endif()
  endforeach()
  set(${OUT_VAR} ${SUPPORTS} ${LINK} TovinFloor${AREA_FLOOR} PARENT_SCOPE)
endfunction()

# tovin_add_test_programs(NAME DIR LINK...): the test programs of one test folder. The files its
# labels.cmake gives a label form the program TovinTests<NAME><Label> (TovinTestsRHIGpu), every other
# source file of the folder the program TovinTests<NAME>; each links LINK, or with LINK "FLOOR_OF NAME"
# what tovin_test_floor_link gives it.
function(tovin_add_test_programs NAME DIR)
  file(GLOB_RECURSE UNLABELLED CONFIGURE_DEPENDS ${DIR}/*.cpp)
  set(LABELS_FILE ${DIR}/labels.cmake)
  if(EXISTS ${LABELS_FILE})
    include(${LABELS_FILE})
  endif()
  foreach(LABEL ${TV_TEST_LABELS})
    set(FILES "")
    foreach(FILE ${LABEL_FILES_${LABEL}})
      if(NOT ${DIR}/${FILE} IN_LIST UNLABELLED)
        message(FATAL_ERROR "${LABELS_FILE} gives ${FILE} the label ${LABEL}, but the folder has no such source "
                            "file or another label has it")
      endif()
      list(REMOVE_ITEM UNLABELLED ${DIR}/${FILE})
      list(APPEND FILES ${DIR}/${FILE})
    endforeach()
    if(FILES)
      string(SUBSTRING ${LABEL} 0 1 FIRST)
      string(TOUPPER ${FIRST} FIRST)
      string(SUBSTRING ${LABEL} 1 -1 REST)
      tovin_add_test_program(TovinTests${NAME}${FIRST}${REST} ${NAME} ${DIR} ${LABEL} "${FILES}" "${ARGN}")
    endif()
  endforeach()
  if(UNLABELLED)
    tovin_add_test_program(TovinTests${NAME} ${NAME} ${DIR} "" "${UNLABELLED}" "${ARGN}")
  endif()
endfunction()

# tovin_floor_of_files(OUT_VAR FILE...): the highest floor the files include, following the test-side
# headers they include ("Support/...", or a header of their own folder) to what those include.
function(tovin_floor_of_files OUT_VAR)
  set(FLOOR 0)
  set(SEEN "")
  set(PENDING ${ARGN})
  while(PENDING)
    list(POP_FRONT PENDING FILE)
    if(FILE IN_LIST SEEN)
      continue()
    endif()
    list(APPEND SEEN ${FILE})
    get_filename_component(FILE_DIR ${FILE} DIRECTORY)
    file(STRINGS ${FILE} INCLUDES REGEX "^#include \"")
    foreach(LINE ${INCLUDES})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" HEADER "${LINE}")
      if(HEADER MATCHES "^Tovin/")
        string(REGEX REPLACE "^Tovin/" "" HEADER "${HEADER}")
        tovin_area_of(${HEADER} AREA)
        get_property(AREA_FLOOR GLOBAL PROPERTY TOVIN_FLOOR_OF_${AREA})
        if(NOT "${AREA_FLOOR}" STREQUAL "" AND AREA_FLOOR GREATER FLOOR)
          set(FLOOR ${AREA_FLOOR})
        endif()
        continue()
      endif()
      foreach(BASE ${FILE_DIR} ${TV_TESTS_ROOT})
        if(EXISTS ${BASE}/${HEADER})
          get_filename_component(FOUND ${BASE}/${HEADER} ABSOLUTE)
          list(APPEND PENDING ${FOUND})
          # A support header's definitions are in the source beside it.
          string(REGEX REPLACE "\\.h$" ".cpp" SOURCE ${FOUND})
          if(FOUND MATCHES "/Support/" AND EXISTS ${SOURCE})
            list(APPEND PENDING ${SOURCE})
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${OUT_VAR} ${FLOOR} PARENT_SCOPE)
endfunction()

# The test programs of every folder below Tovin/tests, which tests the source area of the same name
# (Tovin/tests/Scene tests Tovin/src/Tovin/Scene; Tovin/tests/Brenn the .NET host library of vendor/Brenn,
# Tovin/tests/Kav the editor component's library Kav of vendor/Kav).
function(tovin_add_tests TESTS_ROOT)
  foreach(LABEL ${TV_TEST_LABELS})
    add_custom_target(TovinTestsLabel_${LABEL})
  endforeach()
  file(GLOB AREA_DIRS LIST_DIRECTORIES true ${TESTS_ROOT}/*)
  foreach(AREA_DIR ${AREA_DIRS})
    get_filename_component(AREA ${AREA_DIR} NAME)
    if(NOT IS_DIRECTORY ${AREA_DIR} OR AREA STREQUAL "Support")
      continue()
    endif()
    # A folder per label or per kind of test would keep a file away from its area's programs. A folder that
    # names a library of Tovin/vendor (Brenn, Kav, KavHighlight, ...) tests that library over the base.
    set(VENDOR_LIBRARY FALSE)
    if(TARGET ${AREA})
      get_target_property(LIBRARY_DIR ${AREA} SOURCE_DIR)
      file(REAL_PATH ${TESTS_ROOT}/../vendor VENDOR_ROOT)
      string(FIND "${LIBRARY_DIR}/" "${VENDOR_ROOT}/" AT)
      if(AT EQUAL 0)
        set(VENDOR_LIBRARY TRUE)
      endif()
    endif()
    if(NOT IS_DIRECTORY ${TESTS_ROOT}/../src/Tovin/${AREA} AND NOT VENDOR_LIBRARY)
      message(FATAL_ERROR "Tovin/tests/${AREA} matches no source area in Tovin/src/Tovin and no library of "
                          "Tovin/vendor: a test goes to the folder of the area it tests, its label in that "
                          "folder's labels.cmake")
    endif()
    if(AREA STREQUAL "Core")
      tovin_add_test_programs(${AREA} ${AREA_DIR} TovinCore TovinTestSupportBase)
    elseif(AREA STREQUAL "GraphValue")
      # The graph value kit is tested alone: its library, the test main and the random values.
      tovin_add_test_programs(${AREA} ${AREA_DIR} TovinGraphValue TovinTestSupportBase)
    else()
      tovin_add_test_programs(${AREA} ${AREA_DIR} FLOOR_OF ${AREA})
    endif()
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

# tovin_add_test_shader_pack(TARGET SOURCE_DIR): the runtime's shader pack with the programs SOURCE_DIR's
# Manifest.txt names added, built by tvshaderpack as the runtime's pack is; the program finds it at
# TV_TEST_SHADER_PACK_PATH.
function(tovin_add_test_shader_pack TARGET_NAME SOURCE_DIR)
  set(WORK_DIR ${CMAKE_CURRENT_BINARY_DIR}/${TARGET_NAME}-shader-pack)
  set(PACK ${WORK_DIR}/TestShaderPack.tsp)
  file(GLOB_RECURSE RUNTIME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/Shaders/*)
  file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${SOURCE_DIR}/*)
  add_custom_command(OUTPUT ${PACK}
    COMMAND ${CMAKE_COMMAND} -DRUNTIME_DIR=${CMAKE_SOURCE_DIR}/Resources/Shaders -DTEST_DIR=${SOURCE_DIR}
            -DOUT_DIR=${WORK_DIR}/sources -P ${CMAKE_SOURCE_DIR}/cmake/TestShaderSources.cmake
    COMMAND tvshaderpack build ${WORK_DIR}/sources/Manifest.txt ${PACK}
    DEPENDS ${RUNTIME_SOURCES} ${TEST_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/TestShaderSources.cmake tvshaderpack
    COMMENT "Building the shader pack of ${TARGET_NAME}"
    VERBATIM)
  add_custom_target(${TARGET_NAME}ShaderPack DEPENDS ${PACK})
  add_dependencies(${TARGET_NAME} ${TARGET_NAME}ShaderPack)
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_TEST_SHADER_PACK_PATH="${PACK}")
endfunction()

# The renderer's GPU tests run the shader pack's programs, and programs of their own, on the RHI GPU tests'
# lavapipe fixture.
function(tovin_tests_Renderer TARGET_NAME AREA_DIR LABEL)
  if(LABEL STREQUAL "gpu")
    target_sources(${TARGET_NAME} PRIVATE ${AREA_DIR}/../RHI/GpuFixture.cpp)
    target_compile_definitions(${TARGET_NAME} PRIVATE TV_TEST_SHADER_DIR="")
    target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
    tovin_add_test_shader_pack(${TARGET_NAME} ${AREA_DIR}/shaders)
  endif()
endfunction()

# tovin_take_sources(TARGET REGEX OUT_VAR): the target's sources whose paths match REGEX, taken out of it (for a
# sub-folder that is a library of its own).
function(tovin_take_sources TARGET_NAME REGEX OUT_VAR)
  get_target_property(SOURCES ${TARGET_NAME} SOURCES)
  set(TAKEN ${SOURCES})
  list(FILTER TAKEN INCLUDE REGEX "${REGEX}")
  list(FILTER SOURCES EXCLUDE REGEX "${REGEX}")
  set_property(TARGET ${TARGET_NAME} PROPERTY SOURCES ${SOURCES})
  set(${OUT_VAR} ${TAKEN} PARENT_SCOPE)
endfunction()

# The shader pack's layout, writer and reader (Renderer/ShaderPackFormat) are a library of their own under the
# renderer, over the base and the serialization readers only: the pack builder links them without the engine.
function(tovin_area_Renderer TARGET_NAME)
  tovin_take_sources(${TARGET_NAME} "/Renderer/ShaderPackFormat/" FORMAT_SOURCES)
  add_library(TovinShaderPackFormat STATIC ${FORMAT_SOURCES})
  target_include_directories(TovinShaderPackFormat PUBLIC ${SRC_ROOT})
  target_link_libraries(TovinShaderPackFormat PUBLIC TovinCore)
  set(AREA_TARGETS ${AREA_TARGETS} TovinShaderPackFormat PARENT_SCOPE)
  target_link_libraries(${TARGET_NAME} PUBLIC TovinShaderPackFormat)
  # The model and clip import (Renderer/Assets) reads models with assimp.
  target_link_libraries(${TARGET_NAME} PRIVATE assimp::assimp)
  # Captured frames are deflated with zlib (Renderer/FramePng).
  target_link_libraries(${TARGET_NAME} PRIVATE ZLIB::ZLIB)
  # It first gives a glTF's skins the inverse binds the library would crash without (Renderer/Assets/
  # GltfInverseBinds), parsed with simdjson: a library of its own, so the parser's definitions stay out of the
  # renderer's other sources.
  tovin_take_sources(${TARGET_NAME} "/Renderer/Assets/GltfInverseBinds" BINDS_SOURCES)
  add_library(TovinGltfInverseBinds STATIC ${BINDS_SOURCES})
  target_include_directories(TovinGltfInverseBinds PUBLIC ${SRC_ROOT})
  target_link_libraries(TovinGltfInverseBinds PUBLIC TovinCore PRIVATE simdjson::simdjson)
  target_link_libraries(${TARGET_NAME} PRIVATE TovinGltfInverseBinds)
  # Font atlases: glyph outlines and signed distances from FreeType.
  target_link_libraries(${TARGET_NAME} PRIVATE Freetype::Freetype)
  # The anti-aliasing lookup tables (Tovin/vendor/smaa), embedded at build time after a size check.
  set(SMAA_DIR ${CMAKE_SOURCE_DIR}/Tovin/vendor/smaa)
  set(SMAA_TABLES ${CMAKE_BINARY_DIR}/generated/SMAA/SMAATables.g.cpp)
  add_custom_command(OUTPUT ${SMAA_TABLES}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SMAA_TABLES} -DNAMESPACE=Tovin::SMAATables
            -DHEADER=Tovin/Renderer/SceneRenderer/SMAATables.h
            -DINPUTS=Area=${SMAA_DIR}/AreaTex.bin=179200,Search=${SMAA_DIR}/SearchTex.bin=1024
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake
    DEPENDS ${SMAA_DIR}/AreaTex.bin ${SMAA_DIR}/SearchTex.bin ${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake
    COMMENT "Embedding the SMAA lookup tables"
    VERBATIM)
  target_sources(${TARGET_NAME} PRIVATE ${SMAA_TABLES})
  # The vertex packer's frame loop is branch-free so that it runs several vertices per instruction. The
  # compiler only does so when a square root need not set errno and both sides of a select may be computed;
  # the packed values are the same either way.
  set_source_files_properties(${SRC_ROOT}/Tovin/Renderer/RenderVertex.cpp TARGET_DIRECTORY ${TARGET_NAME}
                              PROPERTIES COMPILE_OPTIONS "-fno-math-errno;-fno-trapping-math")
endfunction()

# Vulkan structures are filled the C way ({sType} then field by field).
function(tovin_area_RHI TARGET_NAME)
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
endfunction()
# The GPU tests draw with shaders of their own.
function(tovin_tests_RHI TARGET_NAME AREA_DIR LABEL)
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
  if(LABEL STREQUAL "gpu")
    tovin_add_shaders(${TARGET_NAME} ${AREA_DIR}/shaders TV_TEST_SHADER_DIR)
  endif()
endfunction()

# The sox program's file plays through the audio folder's engine and sound-file helpers, which the threads
# program holds; the unlabelled program's files use the engine.
function(tovin_tests_Audio TARGET_NAME AREA_DIR LABEL)
  if(LABEL STREQUAL "sox")
    target_sources(${TARGET_NAME} PRIVATE ${AREA_DIR}/AudioFiles.cpp ${AREA_DIR}/AudioTestGraph.cpp)
  elseif(LABEL STREQUAL "")
    target_sources(${TARGET_NAME} PRIVATE ${AREA_DIR}/AudioTestGraph.cpp)
  endif()
endfunction()

# The graph value tests' random values.
function(tovin_tests_GraphValue TARGET_NAME AREA_DIR LABEL)
  target_sources(${TARGET_NAME} PRIVATE ${AREA_DIR}/../Support/GraphValueFixtures.cpp)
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
  tovin_take_sources(${TARGET_NAME} "/Tovin/Audio/Graph/" GRAPH_SOURCES)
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
  # The spatializer's per-source math (square roots, divisions, selects) runs inline only when a square root
  # need not set errno and both sides of a select may be computed; the gains are the same either way.
  file(GLOB SPATIAL_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/Tovin/Audio/Spatial/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/src/Tovin/Audio/DSP/Spatializer*.cpp)
  set_source_files_properties(${SPATIAL_SOURCES} TARGET_DIRECTORY ${TARGET_NAME}
                              PROPERTIES COMPILE_OPTIONS "-fno-math-errno;-fno-trapping-math")
endfunction()

function(tovin_area_Application TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC glfw)
endfunction()
# The window tests open their windows on a virtual X server of their own, each test under xvfb-run.
function(tovin_tests_Application TARGET_NAME AREA_DIR LABEL)
  if(LABEL STREQUAL "gpu")
    set_target_properties(${TARGET_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "xvfb-run;-a")
  endif()
endfunction()

# The overlay UI draws with Dear ImGui; its platform backend runs on the window's GLFW.
function(tovin_area_ImGui TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC PkgConfig::IMGUI glfw)
endfunction()
function(tovin_area_UI TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC PkgConfig::IMGUI)
endfunction()

function(tovin_area_Platform TARGET_NAME)
  target_compile_options(${TARGET_NAME} PRIVATE -Wno-missing-field-initializers)
endfunction()

# The host's threaded tests start the host over a fake hostfxr library instead of the .NET runtime, so
# they run under the thread sanitizer; TV_FAKE_HOSTFXR is its path.
function(tovin_tests_Brenn TARGET_NAME AREA_DIR LABEL)
  if(NOT LABEL STREQUAL "threads")
    return()
  endif()
  add_library(${TARGET_NAME}FakeHostFXR SHARED ${AREA_DIR}/FakeHostFXR.c)
  add_dependencies(${TARGET_NAME} ${TARGET_NAME}FakeHostFXR)
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_FAKE_HOSTFXR="$<TARGET_FILE:${TARGET_NAME}FakeHostFXR>")
endfunction()

# A program that calls the internal calls directly includes their generated declarations.
function(tovin_use_internal_calls TARGET_NAME)
  target_include_directories(${TARGET_NAME} PRIVATE ${TV_INTERNAL_CALLS_DIR})
  add_dependencies(${TARGET_NAME} TovinInternalCalls)
endfunction()

# The animation graph tests call the animation component's script calls.
function(tovin_tests_AnimationGraph TARGET_NAME AREA_DIR LABEL)
  tovin_use_internal_calls(${TARGET_NAME})
endfunction()

# So does the editor's test of a compiled state machine in a playing scene.
function(tovin_tests_Editor TARGET_NAME AREA_DIR LABEL)
  tovin_use_internal_calls(${TARGET_NAME})
endfunction()

# The internal-call tests read the signature list and the generated files, and run the generator on lists
# of their own; they compile the field bodies of those lists with the build's own command for them.
function(tovin_tests_Script TARGET_NAME AREA_DIR LABEL)
  tovin_use_internal_calls(${TARGET_NAME})
  target_compile_definitions(${TARGET_NAME} PRIVATE TV_INTERNAL_CALLS_LIST="${TV_INTERNAL_CALLS_LIST}"
                             TV_INTERNAL_CALLS_DIR="${TV_INTERNAL_CALLS_DIR}"
                             TV_INTERNAL_CALLS_GENERATOR="${TV_INTERNAL_CALLS_GENERATOR}"
                             TV_PYTHON="${Python3_EXECUTABLE}"
                             TV_COMPILE_COMMANDS="${CMAKE_BINARY_DIR}/compile_commands.json")
  if(LABEL STREQUAL "dotnet")
    tovin_script_core_variants(${TARGET_NAME})
    # The robot scripts run the robotics tests' batch model.
    set(MODEL_DIR ${CMAKE_BINARY_DIR}/test-models/Script)
    tovin_onnx_models(${TARGET_NAME} ${CMAKE_SOURCE_DIR}/Tovin/tests/Robotics/data ${MODEL_DIR})
    target_compile_definitions(${TARGET_NAME} PRIVATE TV_TEST_MODEL_DIR="${MODEL_DIR}")
  endif()
endfunction()

# The script tests on the .NET runtime also get two core script assemblies that each lack one component
# class, for the registration's failure cases: TV_CORE_VARIANTS_DIR/WithoutText and /WithoutRigidBody.
function(tovin_script_core_variants TARGET_NAME)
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
