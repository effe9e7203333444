# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  AudioCommandRegistryTest.cpp
  AudioEventsManagerTest.cpp
  AudioFiles.cpp
  AudioTestGraph.cpp
  AudioThreadTest.cpp
  EffectBusTest.cpp
  EventRegistryTest.cpp
  GraphTest.cpp
  PassFiltersTest.cpp
  ReverbTest.cpp
  SoundTest.cpp)
tovin_test_label(sox
  SoundCaptureTest.cpp)
tovin_test_label(asan
  AudioFileInfoTest.cpp
  SoundBankTest.cpp)
