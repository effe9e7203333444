# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake).
tovin_test_label(threads
  PipelineTest.cpp)
