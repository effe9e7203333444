# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  DeviceManagerTest.cpp
  DeviceSelectionTest.cpp
  FramebufferTest.cpp
  OffscreenSwapChainTest.cpp
  RenderCommandBufferTest.cpp
  RenderCommandQueueTest.cpp
  RenderThreadTest.cpp
  RendererCachesTest.cpp
  RendererConfigTest.cpp
  RendererReleaseTest.cpp
  RendererResourcesTest.cpp
  RendererSubmitTest.cpp
  SceneCameraTest.cpp
  ShaderBuffersTest.cpp
  ShaderPackTest.cpp
  VulkanShaderTest.cpp)
tovin_test_label(asan
  MeshFactoryTest.cpp)
tovin_test_label(gpu
  CommandBufferTeardownTest.cpp
  DeviceManagerGPUTest.cpp
  OffscreenCaptureTest.cpp
  RenderTargetTest.cpp
  RendererInitTest.cpp
  ShaderPackGPUTest.cpp)
