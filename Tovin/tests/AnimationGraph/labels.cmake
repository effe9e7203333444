# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  AnimationEventQueueTest.cpp)
tovin_test_label(asan
  AnimationGraphTest.cpp
  AnimationFactoryTest.cpp
  AnimationClipTest.cpp
  AnimationBlendSpaceTest.cpp
  AnimationBlendTest.cpp
  AnimationMathNodesTest.cpp
  AnimationStateMachineTest.cpp
  AnimationIKTest.cpp)
