# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  AssertTest.cpp
  CoreTypesTest.cpp
  ExternalActionGateTest.cpp
  FileSystemTest.cpp
  InputTest.cpp
  LiveReferencesTest.cpp
  LocalTimestampTest.cpp
  LogTest.cpp
  NoiseTest.cpp
  ProcessHelperTest.cpp
  ProfilerTest.cpp
  RefTest.cpp
  RepeatLimiterTest.cpp
  StringUtilsTest.cpp
  ThreadTest.cpp
  TickClockTest.cpp
  TimeManagerAllocationTest.cpp
  TimeManagerTest.cpp
  TimeRunnerTest.cpp)
