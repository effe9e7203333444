# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  AudioCommandRegistryTest.cpp
  AudioEngineFixture.cpp
  AudioEventsManagerTest.cpp
  AudioFiles.cpp
  AudioTestGraph.cpp
  AudioThreadTest.cpp
  EffectBusTest.cpp
  EventRegistryTest.cpp
  GraphTest.cpp
  MiniAudioEngineTest.cpp
  PassFiltersTest.cpp
  ReverbTest.cpp
  SceneAudioTest.cpp
  SoundGraphSoundTest.cpp
  SoundPlaybackTest.cpp
  SoundTest.cpp
  SourceManagerTest.cpp
  SpatializerTest.cpp)
tovin_test_label(sox
  SoundCaptureTest.cpp
  SpatialCaptureTest.cpp)
tovin_test_label(asan
  AudioFileInfoTest.cpp
  SoundBankTest.cpp)
