# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(gpu DeviceLossTest.cpp MemorySoakTest.cpp RecordingSceneTest.cpp SampleFrameTest.cpp)
