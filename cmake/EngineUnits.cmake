# The sanitizer trees compile the engine's own sources TV_ENGINE_UNIT_SIZE at a time, as one unit each: at -O0
# a source's own code is small beside the headers it parses, and the two sanitizer passes spent most of their
# time parsing the same engine headers once per source. The other trees (scripts/run's and scripts/test's,
# the benchmarks', the fuzz targets') compile each source alone, so an edit there rebuilds one source and a
# name clash between two sources of one unit never reaches them. Units sit under
# build/<tree>/EngineUnits/<library>; a source listed in TV_ENGINE_SOURCES_ALONE (relative to the repository
# root) is compiled alone there too: a file-local name of it clashes with one of another source of its
# unit, or it includes a header another source of its unit has already included without its own settings.
include(${CMAKE_CURRENT_LIST_DIR}/SourceUnits.cmake)

set(TV_ENGINE_UNIT_SIZE 8)
set(TV_ENGINE_SOURCES_ALONE
    Tovin/src/Tovin/Application/GLFWWindow.cpp
    Tovin/src/Tovin/Net/Transport/TcpTransport.cpp
    Tovin/src/Tovin/Parquet/FileReader.cpp
    Tovin/src/Tovin/Physics/Bullet/BulletCharacterMotion.cpp
    Tovin/src/Tovin/Physics/Mujoco/Decomposition/ConvexDecompositionBackends.cpp
    Tovin/src/Tovin/Physics/Mujoco/MujocoSceneInstance.cpp
    Tovin/src/Tovin/RHI/Vulkan/VulkanContext.cpp
    Tovin/src/Tovin/RHI/Vulkan/VulkanDevice.cpp
    Tovin/src/Tovin/RHI/Vulkan/VulkanObjects.cpp
    Tovin/src/Tovin/RHI/Vulkan/VulkanPipelines.cpp
    Tovin/src/Tovin/Recording/Writers/FFmpegWriter.cpp
    Tovin/src/Tovin/Recording/Writers/MaskImageWriter.cpp
    Tovin/src/Tovin/Script/Calls/HubCalls.cpp
    Tovin/src/Tovin/Script/ScriptCall.cpp
    Tovin/src/Tovin/Script/ScriptExceptionReports.cpp
    Tovin/src/Tovin/SoundGraph/SoundGraphPropertyNodes.cpp
    Tovin/vendor/Kav/src/Agent/History.cpp
    Tovin/vendor/Kav/src/Agent/Request.cpp
    Tovin/vendor/Kav/src/Agent/Tools/FastApply.cpp
    Tovin/vendor/Kav/src/Agent/Tools/Generation.cpp
    Tovin/vendor/Kav/src/Services/ImageEdit.cpp
    Tovin/vendor/Kav/src/Services/TripoClient.cpp
)

# The libraries beside the areas that the sanitizer passes build too, joined the same way: the audio graph
# layer, the .NET host's native side, the editor component's libraries, the pack tools and the shader pack
# builder (the asset and renderer tests run them) and the tests' shared support. The editor's highlighting
# (KavHighlight) compiles each source alone: its tokenizers each name their own small helpers alike, and
# they parse little beyond the standard library.
set(TV_BESIDE_AREA_TARGETS TovinAudioGraph Brenn Kav KavLsp KavAgent TovinPackTools tvshaderpack)

function(tovin_join_engine_sources)
  get_property(AREA_TARGETS GLOBAL PROPERTY TOVIN_AREA_TARGETS)
  foreach(TARGET_NAME TovinCore ${AREA_TARGETS})
    tovin_join_sources(${TARGET_NAME} ${CMAKE_BINARY_DIR}/EngineUnits/${TARGET_NAME} ${TV_ENGINE_UNIT_SIZE}
                       "Tovin/src/Tovin/" TV_ENGINE_SOURCES_ALONE KEEP_OWN)
  endforeach()
  get_property(SUPPORT_FLOORS GLOBAL PROPERTY TOVIN_TEST_SUPPORT_FLOORS)
  set(BESIDE ${TV_BESIDE_AREA_TARGETS})
  foreach(FLOOR ${SUPPORT_FLOORS})
    get_property(SUPPORT GLOBAL PROPERTY TOVIN_TEST_SUPPORT_${FLOOR})
    list(APPEND BESIDE ${SUPPORT})
  endforeach()
  foreach(TARGET_NAME ${BESIDE})
    if(TARGET ${TARGET_NAME})
      tovin_join_sources(${TARGET_NAME} ${CMAKE_BINARY_DIR}/EngineUnits/${TARGET_NAME} ${TV_ENGINE_UNIT_SIZE}
                         "" TV_ENGINE_SOURCES_ALONE KEEP_OWN)
    endif()
  endforeach()
endfunction()
