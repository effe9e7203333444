# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  ApplicationEventsTest.cpp
  ApplicationLoopTest.cpp
  ApplicationRendererTest.cpp
  ApplicationSettingsTest.cpp
  ApplicationStartupTest.cpp
  ApplicationTestSupport.cpp
  EditorAssetEventsTest.cpp
  EventsTest.cpp
  LayerAndSplashTest.cpp
  ProcessLifetimeTest.cpp
  SceneEventsTest.cpp
  SelectionManagerTest.cpp
  WindowTest.cpp)
tovin_test_label(gpu
  GLFWWindowTest.cpp)
