# The sample project, built from its text sources: a copy in <build>/SandboxProject (the sources stay
# untouched) with its policy model (made from its text form), its sounds, images, project file, asset pack and
# sound bank written by tvpack, and its caption font. Reruns when a source or tvpack changes: tvpack links the engine, so it is relinked
# at every engine edit, but the sample waits for its bytes to change (equal objects link to equal bytes),
# which its fingerprint shows.
# tvpack works in a directory of its own, so its logs stay out of the player's. The caption's font comes from the
# distribution's fonts-dejavu-core (scripts/setup).
find_file(TV_SAMPLE_FONT DejaVuSerif-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
file(GLOB_RECURSE SANDBOX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/SandboxProject/*)
list(FILTER SANDBOX_SOURCES EXCLUDE REGEX "/(obj|bin)/")
set(SANDBOX_COPY ${CMAKE_BINARY_DIR}/SandboxProject)
set(SANDBOX_STAMP ${CMAKE_BINARY_DIR}/SandboxProject.stamp)
set(SANDBOX_TOOL_DIR ${CMAKE_BINARY_DIR}/SandboxProject.tvpack)
file(MAKE_DIRECTORY ${SANDBOX_TOOL_DIR})

# The sample's C# scripts, built from the source tree (artifacts under the build tree) against the core
# script assembly; the assembly is the pack's app binary.
get_filename_component(SANDBOX_SCRIPTS_DIR ${SANDBOX_APP_BINARY} DIRECTORY)
brenn_add_dotnet_project(SandboxScripts ${CMAKE_SOURCE_DIR}/SandboxProject/Scripts/Sandbox.csproj ${SANDBOX_SCRIPTS_DIR}
                         PROPERTIES "TovinScriptCoreDir=${TV_SCRIPT_CORE_DIR}" DEPENDS ${TV_SCRIPT_CORE_STAMP})
add_dependencies(SandboxScripts TovinScriptCore)

# Packing with the app binary starts the script runtime inside tvpack, so scenes are written with their
# scripts known. Sanitized builds pack without it: the .NET runtime does not run under the sanitizers.
set(SANDBOX_BUILD_ARGS --build-version 7)
set(SANDBOX_BUILD_DEPENDS "")
if(NOT TV_SANITIZE)
  list(APPEND SANDBOX_BUILD_ARGS --app-binary ${SANDBOX_APP_BINARY})
  set(SANDBOX_BUILD_DEPENDS ${CMAKE_BINARY_DIR}/dotnet/SandboxScripts.stamp)
endif()

# A byproduct, so that Ninja looks at its time again after the command (restat).
set(TVPACK_FINGERPRINT ${CMAKE_BINARY_DIR}/tvpack.sha256)
add_custom_command(OUTPUT ${TVPACK_FINGERPRINT}.stamp BYPRODUCTS ${TVPACK_FINGERPRINT}
  COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:tvpack> -DOUT=${TVPACK_FINGERPRINT} -P ${CMAKE_SOURCE_DIR}/cmake/Fingerprint.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${TVPACK_FINGERPRINT}.stamp
  DEPENDS tvpack
  VERBATIM)

add_custom_command(OUTPUT ${SANDBOX_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SANDBOX_COPY}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/SandboxProject ${SANDBOX_COPY}
  COMMAND /usr/bin/python3 ${TV_ONNXTEXT} text ${SANDBOX_COPY}/Assets/Policies/Arm/hold.onnxtxt ${SANDBOX_COPY}/Assets/Policies/Arm/hold.onnx
  COMMAND $<TARGET_FILE:tvpack> tones ${SANDBOX_COPY}/Assets/Audio/Tones.yaml ${SANDBOX_COPY}/Assets/Audio
  COMMAND $<TARGET_FILE:tvpack> images ${SANDBOX_COPY}/Assets/Images.yaml ${SANDBOX_COPY}/Assets
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SANDBOX_COPY}/Assets/Fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${TV_SAMPLE_FONT} ${SANDBOX_COPY}/Assets/Fonts/DejaVuSerif-Bold.ttf
  COMMAND $<TARGET_FILE:tvpack> motion ${SANDBOX_COPY}/Assets/Motions/Motions.yaml ${SANDBOX_COPY}/Assets/Motions
  COMMAND $<TARGET_FILE:tvpack> project ${SANDBOX_COPY} --start-scene Scenes/Sandbox.tscene --settings ProjectSettings.yaml
  COMMAND $<TARGET_FILE:tvpack> build ${SANDBOX_COPY} ${SANDBOX_BUILD_ARGS}
  COMMAND ${CMAKE_COMMAND} -E touch ${SANDBOX_STAMP}
  WORKING_DIRECTORY ${SANDBOX_TOOL_DIR}
  DEPENDS ${SANDBOX_SOURCES} ${TV_ONNXTEXT} ${TVPACK_FINGERPRINT} ${TV_SAMPLE_FONT} TovinShaderPack ${SANDBOX_BUILD_DEPENDS}
  COMMENT "Building the sample project in ${SANDBOX_COPY}"
  VERBATIM)
add_custom_target(SandboxProject ALL DEPENDS ${SANDBOX_STAMP} ${TVPACK_FINGERPRINT}.stamp)
if(NOT TV_SANITIZE)
  add_dependencies(SandboxProject SandboxScripts TvpackScripting)
endif()
