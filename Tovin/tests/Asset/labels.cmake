# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
tovin_test_label(threads
  AssetValidationTest.cpp
  EditorAssetStressTest.cpp
  EditorAssetSystemTest.cpp
  PrefabLoadThreadsTest.cpp
  ProjectActivationTest.cpp
  RuntimeAssetManagerTest.cpp
  RuntimeAssetStressTest.cpp
  RuntimeAssetSystemTest.cpp
  RuntimeAssetTestSupport.cpp)
tovin_test_label(asan
  AnimationAssetSerializerTest.cpp
  AnimationImporterTest.cpp
  AssimpMaterialsTest.cpp
  AssimpMeshImporterTest.cpp
  ConvexHullSerializerTest.cpp
  MeshSourceSerializerTest.cpp
  ModelFixtures.cpp
  ModelImportScope.cpp
  RootMotionTest.cpp)
