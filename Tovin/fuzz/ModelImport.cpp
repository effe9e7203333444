// Model file bytes (glTF, binary glTF, OBJ, STL, FBX, COLLADA): read by the model library from memory, then
// converted into a mesh source with its materials, skeleton and clips; the memory-only assets are dropped again.
// The library's readers crash on some damaged files (the import reads a new file in a child first, which this
// target leaves out): the runs go to child processes, so a crash inside the library is written to the
// artifacts and the run goes on; each one found is looked at for a frame of ours.
// fuzz flags: -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1
#include <fstream>
#include <iterator>
#include <vector>

#include "Asset/ModelFixtures.h"
#include "Support/FuzzAssets.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Renderer/Assets/AnimationImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Renderer/Assets/AssimpSceneReading.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshSource.h"

namespace Tovin::Fuzzing {

namespace {

void DropMaterials(const MeshSource& source)
{
    for (AssetHandle handle : source.GetMaterials()) {
        if (Ref<MaterialAsset> material = AssetManager::GetAsset<MaterialAsset>(handle)) {
            for (AssetHandle texture : {material->GetAlbedoMapHandle(), material->GetNormalMapHandle(),
                                        material->GetMetalnessMapHandle(), material->GetRoughnessMapHandle()})
                if (texture != 0)
                    AssetManager::RemoveAsset(texture);
        }
        AssetManager::RemoveAsset(handle);
    }
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

void Setup()
{
    UseShadersAndMemoryAssets();
    InstallAssimpLogStream();
}

void Run(std::span<const uint8_t> input)
{
    Assimp::Importer importer;
    const aiScene* scene = ReadModelMemory(importer, input.data(), input.size(), "");
    if (!scene)
        return;
    // File textures are looked for in the scratch folder, which holds none.
    Ref<MeshSource> source = AssimpMeshImporter(ScratchDirectory() / "model.glb").ConvertScene(*scene);
    if (const Skeleton* skeleton = source->GetSkeleton()) {
        const bool masks[3] = {true, false, true};
        for (unsigned a = 0; a < scene->mNumAnimations; a++)
            AnimationImporter::ImportAnimation(scene, a, skeleton, true, 0, masks, masks, false);
    }
    DropMaterials(*source);
}

void WriteSeeds(SeedWriter& seeds)
{
    Setup();
    using namespace Testing;
    const std::filesystem::path scratch = ScratchDirectory();
    WriteGltf(scratch / "skinned.gltf", SkinnedTriangleGltf());
    WriteGlb(scratch / "skinned.glb", SkinnedTriangleGltf());
    WriteGltf(scratch / "points.gltf", PointsGltf());
    WriteGltf(scratch / "unbound.gltf", UnboundSkinGltf());
    WriteGlb(scratch / "unbound.glb", UnboundSkinGltf());
    WriteGlb(scratch / "textured.glb", TexturedTriangleGltf(PngBytes(2, 1, {50, 60, 70, 80, 0, 0, 0, 255})));
    auto cube = CubeScene();
    ExportScene(*cube, "stl", scratch / "cube.stl");
    ExportScene(*cube, "fbxa", scratch / "cube.fbx");
    ExportScene(*cube, "collada", scratch / "cube.dae");
    for (const char* name : {"skinned.gltf", "skinned.glb", "points.gltf", "unbound.gltf", "unbound.glb", "textured.glb",
                             "cube.stl", "cube.fbx", "cube.dae"})
        seeds.Add(name, ReadBytes(scratch / name));
    seeds.AddFixture("SandboxProject/Assets/Meshes/Cube.obj");
}

} // namespace Tovin::Fuzzing
