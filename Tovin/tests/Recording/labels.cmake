# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(asan
  ParquetBatchTest.cpp)
tovin_test_label(threads
  FFmpegPipeTest.cpp
  FFmpegWriterTest.cpp
  GrpcStepCaptureTest.cpp
  MaskImageWriterTest.cpp
  ParquetWriterTest.cpp)
tovin_test_label(reader
  DatasetMetadataTest.cpp
  RecordingDataTest.cpp
  RecordingKillTest.cpp
  VideoDatasetTest.cpp)
tovin_test_label(gpu
  FFmpegWriterGpuTest.cpp
  GrpcCapturePoolGpuTest.cpp)
