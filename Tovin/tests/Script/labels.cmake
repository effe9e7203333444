# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  MessageQueueThreadsTest.cpp)
tovin_test_label(asan
  ApplicationCallsTest.cpp
  EntityCallsTest.cpp
  InternalCallTableTest.cpp
  MessageQueueTest.cpp
  RobotControllerCallsTest.cpp
  SceneCallsTest.cpp
  ScriptCallTest.cpp
  ScriptGlueTest.cpp
  ScriptLogTest.cpp
  ScriptStorageTest.cpp
  TransformCallsTest.cpp)
tovin_test_label(dotnet
  ContactMethodsTest.cpp
  EntityScriptTest.cpp
  GlueRuntimeTest.cpp
  MetadataTest.cpp
  ScriptInstancesTest.cpp
  ScriptRuntimeSupport.cpp
  StartupTest.cpp)
