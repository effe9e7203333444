# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(asan
  ConvexDecompositionCacheTest.cpp
  MeshCookingTest.cpp
  MeshShapesTest.cpp
  MjcfSpecTest.cpp
  MujocoControlTest.cpp
  MujocoOwnershipTest.cpp
  MujocoQueriesTest.cpp
  MujocoSceneAssetTest.cpp
  MujocoSceneInstanceTest.cpp
  MujocoSceneSerializerTest.cpp
  MujocoSyncToEntitiesTest.cpp
  MujocoTestSupport.cpp)
# The volumetric decomposition searches its planes on worker threads of its own.
tovin_test_label(threads
  ConvexDecompositionTest.cpp)
