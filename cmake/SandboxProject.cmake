# The sample project, built from its text sources: a copy in <build>/SandboxProject (the sources stay
# untouched) with its project file and asset pack written by tvpack. Reruns when a source or tvpack changes.
# tvpack works in a directory of its own, so its logs stay out of the player's.
file(GLOB_RECURSE SANDBOX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/SandboxProject/*)
set(SANDBOX_COPY ${CMAKE_BINARY_DIR}/SandboxProject)
set(SANDBOX_STAMP ${CMAKE_BINARY_DIR}/SandboxProject.stamp)
set(SANDBOX_TOOL_DIR ${CMAKE_BINARY_DIR}/SandboxProject.tvpack)
file(MAKE_DIRECTORY ${SANDBOX_TOOL_DIR})
add_custom_command(OUTPUT ${SANDBOX_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SANDBOX_COPY}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/SandboxProject ${SANDBOX_COPY}
  COMMAND $<TARGET_FILE:tvpack> project ${SANDBOX_COPY} --start-scene Scenes/Sandbox.tscene --settings ProjectSettings.yaml
  COMMAND $<TARGET_FILE:tvpack> build ${SANDBOX_COPY} --build-version 7
  COMMAND ${CMAKE_COMMAND} -E touch ${SANDBOX_STAMP}
  WORKING_DIRECTORY ${SANDBOX_TOOL_DIR}
  DEPENDS ${SANDBOX_SOURCES} tvpack TovinShaderPack
  COMMENT "Building the sample project in ${SANDBOX_COPY}"
  VERBATIM)
add_custom_target(SandboxProject ALL DEPENDS ${SANDBOX_STAMP})
