# Third-party libraries, all from the distribution's packages (scripts/setup installs them).
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(yaml-cpp REQUIRED)
# Scene files are compared byte for byte with texts this emitter wrote; another release formats differently.
if(NOT yaml-cpp_VERSION VERSION_GREATER_EQUAL 0.7 OR yaml-cpp_VERSION VERSION_GREATER_EQUAL 0.8)
  message(FATAL_ERROR "yaml-cpp 0.7.x is required (found ${yaml-cpp_VERSION})")
endif()
find_package(glm REQUIRED)
# The window: the distribution's GLFW (3.3), without the title-bar extensions of some builds.
find_package(glfw3 3.3 REQUIRED)
# Font atlases (the renderer's text): FreeType 2.12, whose distance-field renderer takes a spread property.
find_package(Freetype 2.12 REQUIRED)
# Scenes' 2D physics; the body user data layout and the step results follow this release.
find_package(box2d 2.4.1 CONFIG REQUIRED)
if(NOT box2d_VERSION VERSION_GREATER_EQUAL 2.4 OR box2d_VERSION VERSION_GREATER_EQUAL 2.5)
  message(FATAL_ERROR "box2d 2.4.x is required (found ${box2d_VERSION})")
endif()
# The distribution's MuJoCo package config names an include folder that is not installed; find it by hand.
find_path(MUJOCO_INCLUDE_DIR mujoco/mujoco.h REQUIRED)
find_library(MUJOCO_LIBRARY mujoco REQUIRED)
# Scenes compile through the engine's own MJCF document layer, written for this release's XML loader and
# model layout (no model-editing API).
file(STRINGS ${MUJOCO_INCLUDE_DIR}/mujoco/mujoco.h MUJOCO_VERSION_LINE REGEX "#define mjVERSION_HEADER")
if(NOT MUJOCO_VERSION_LINE MATCHES "mjVERSION_HEADER 222$")
  message(FATAL_ERROR "MuJoCo 2.2.2 headers are required (found: ${MUJOCO_VERSION_LINE})")
endif()
# The MJCF document layer reads and rewrites scene XML with tinyxml2.
find_path(TINYXML2_INCLUDE_DIR tinyxml2.h REQUIRED)
find_library(TINYXML2_LIBRARY tinyxml2 REQUIRED)

# Rigid bodies: Bullet 3.24 in single precision (the physics layer passes floats straight through).
find_package(PkgConfig REQUIRED)
# The overlay UI: the distribution's Dear ImGui 1.86, a static library with its GLFW backend.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui=1.86)
# The editor component's settings documents (and the tests' rows of the independent Parquet reader).
find_package(nlohmann_json REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet=3.24)
if(BULLET_CFLAGS MATCHES "BT_USE_DOUBLE_PRECISION")
  message(FATAL_ERROR "Bullet 3.24 in single precision is required (found a double-precision build)")
endif()
# Convex decomposition of MuJoCo mesh colliders: the Bullet kit's HACD (libbullet-extras-dev) for the
# threshold-driven backend, and the reentrant qhull for the hulls of the volumetric one.
find_path(HACD_INCLUDE_DIR HACD/hacdHACD.h PATH_SUFFIXES bullet REQUIRED)
find_library(HACD_LIBRARY HACD REQUIRED)
pkg_check_modules(QHULL_R REQUIRED IMPORTED_TARGET qhull_r)
function(tovin_area_Physics TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC PkgConfig::BULLET PRIVATE ${HACD_LIBRARY} PkgConfig::QHULL_R)
  target_include_directories(${TARGET_NAME} PRIVATE ${HACD_INCLUDE_DIR})
endfunction()

# The shader pack builder (a build tool, never linked into the player): shaderc's combined library over the
# distribution's glslang (its CMake config needs glslang-tools), and SPIRV-Cross's C API for the reflection.
# libshaderc.so alone leaves glslang's symbols undefined.
find_library(TV_SHADERC_COMBINED libshaderc_combined.a REQUIRED)
find_package(glslang REQUIRED)
find_package(spirv_cross_c_shared REQUIRED)

# Model import (the editor's asset manager and tvpack only): the distribution's assimp 5.2.5, whose CMake
# config reports 5.2.4. Its headers stay inside the renderer's importer sources (Renderer/Assets), whose
# library links it (cmake/TovinTargets.cmake).
find_package(assimp 5.2 REQUIRED)
# The importer tests build assimp scenes by hand and write their model fixtures with its exporter.
function(tovin_tests_Asset TARGET_NAME AREA_DIR LABEL)
  target_link_libraries(${TARGET_NAME} PRIVATE assimp::assimp)
endfunction()

# Vulkan: headers only. The loader is opened at run time, so nothing links libvulkan; every file that
# includes vulkan.hpp (RHI/Vulkan and Platform/Vulkan sources only) shares the one dynamic dispatcher.
find_path(VULKAN_INCLUDE_DIR vulkan/vulkan.hpp REQUIRED)

add_library(TovinDeps INTERFACE)
target_link_libraries(TovinDeps INTERFACE Threads::Threads fmt::fmt spdlog::spdlog yaml-cpp glm::glm box2d::box2d ${MUJOCO_LIBRARY} ${TINYXML2_LIBRARY} ${CMAKE_DL_LIBS})
target_include_directories(TovinDeps INTERFACE ${MUJOCO_INCLUDE_DIR} ${TINYXML2_INCLUDE_DIR})
target_compile_definitions(TovinDeps INTERFACE GLM_FORCE_DEPTH_ZERO_TO_ONE GLM_ENABLE_EXPERIMENTAL
                                               VULKAN_HPP_DISPATCH_LOADER_DYNAMIC=1 VK_NO_PROTOTYPES)
target_include_directories(TovinDeps INTERFACE ${VULKAN_INCLUDE_DIR})

# The Parquet writer's codecs: gzip (zlib), snappy and zstd.
find_package(ZLIB REQUIRED)
find_package(Snappy REQUIRED)
find_package(zstd REQUIRED)
function(tovin_area_Parquet TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PUBLIC ZLIB::ZLIB Snappy::snappy zstd::libzstd_shared)
endfunction()

if(TV_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TV_BUILD_TESTS OR TV_BUILD_BENCHMARKS)
  # GPU tests and benchmarks run on Mesa's CPU Vulkan driver; its ICD file is handed to them in
  # VK_ICD_FILENAMES (the tests' properties, scripts/bench).
  find_file(TV_LAVAPIPE_ICD lvp_icd.${CMAKE_SYSTEM_PROCESSOR}.json PATHS /usr/share/vulkan/icd.d NO_DEFAULT_PATH)
  find_program(TV_GLSLC glslc REQUIRED)
endif()
if(TV_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# The limb IK's solver: Eigen's dense matrices and singular value decomposition, private to the motion graph
# area so that no other area's headers reach it.
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
function(tovin_area_MotionGraph TARGET_NAME)
  target_link_libraries(${TARGET_NAME} PRIVATE Eigen3::Eigen)
endfunction()

# Policy descriptors and model configurations: simdjson's on-demand parser.
find_package(simdjson 3.0 REQUIRED)

# The online services: libcurl (the OpenSSL build) for HTTPS, OpenSSL's digests and random bytes for the
# sign-in, simdjson for the hub's replies.
find_package(CURL 7.88 REQUIRED)
find_package(OpenSSL 3.0 REQUIRED)

# Policy inference: ONNX Runtime 1.31.1, restored by scripts/setup from its NuGet package into the global
# packages folder. Its library's SONAME is libonnxruntime.so.1, a file the package does not hold, so the
# build copies it under that name with a .so link beside it and points the build RPATH there.
set(TV_ONNXRUNTIME_VERSION 1.31.1)
if(DEFINED ENV{NUGET_PACKAGES})
  set(TV_NUGET_PACKAGES $ENV{NUGET_PACKAGES})
else()
  set(TV_NUGET_PACKAGES $ENV{HOME}/.nuget/packages)
endif()
set(TV_ONNXRUNTIME_DIR ${TV_NUGET_PACKAGES}/microsoft.ml.onnxruntime/${TV_ONNXRUNTIME_VERSION})
set(TV_ONNXRUNTIME_HEADER ${TV_ONNXRUNTIME_DIR}/build/native/include/onnxruntime_c_api.h)
set(TV_ONNXRUNTIME_PACKAGE_LIBRARY ${TV_ONNXRUNTIME_DIR}/runtimes/linux-x64/native/libonnxruntime.so)
if(NOT EXISTS ${TV_ONNXRUNTIME_HEADER} OR NOT EXISTS ${TV_ONNXRUNTIME_PACKAGE_LIBRARY})
  message(FATAL_ERROR "ONNX Runtime ${TV_ONNXRUNTIME_VERSION} not found under ${TV_ONNXRUNTIME_DIR}; run scripts/setup")
endif()
set(TV_ONNXRUNTIME_LIBRARY_DIR ${CMAKE_BINARY_DIR}/onnxruntime/lib)
file(MAKE_DIRECTORY ${TV_ONNXRUNTIME_LIBRARY_DIR})
file(COPY_FILE ${TV_ONNXRUNTIME_PACKAGE_LIBRARY} ${TV_ONNXRUNTIME_LIBRARY_DIR}/libonnxruntime.so.1 ONLY_IF_DIFFERENT)
file(CREATE_LINK libonnxruntime.so.1 ${TV_ONNXRUNTIME_LIBRARY_DIR}/libonnxruntime.so SYMBOLIC)
add_library(onnxruntime::onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime::onnxruntime PROPERTIES
  IMPORTED_LOCATION ${TV_ONNXRUNTIME_LIBRARY_DIR}/libonnxruntime.so.1
  IMPORTED_SONAME libonnxruntime.so.1
  INTERFACE_INCLUDE_DIRECTORIES ${TV_ONNXRUNTIME_DIR}/build/native/include)
