#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Ref.h"

struct aiScene;
struct aiNode;
struct aiString;

namespace Tovin {

class Animation;
class MeshSource;
class Skeleton;

// Turns a model file (".fbx", ".gltf", ".glb", ".obj", ".dae", ".stl", ".vrm") into a mesh source; on demand
// it reads the file again and builds one compressed clip for a given skeleton. Each call reads the file with
// an importer of its own and keeps nothing. The first importer of the process routes the model library's
// log into the engine log (tag "Assimp"). Any thread, through the asset manager's memory-only table.
class AssimpMeshImporter {
public:
    // With the model's asset handle, the textures its materials name get handles made from it: FNV-1a 64 of
    // "<model handle>:<texture path as the model names it>" (embedded ones "*<index>"), so every import of the
    // model, and so every pack built from it, gives them the same handles. Without one they get new handles.
    explicit AssimpMeshImporter(std::filesystem::path path, AssetHandle model = 0);

    // The file's source, complete with GPU buffers and its memory-only materials and textures; null (logged)
    // when the file cannot be read. The handle stays 0.
    Ref<MeshSource> ImportToMeshSource();
    // The conversion of a scene already read: skeleton, geometry, nodes, bounds, bone influences, materials
    // and buffers. Textures the scene names as files are looked up beside GetPath().
    Ref<MeshSource> ConvertScene(const aiScene& scene);

    // True when the file holds a clip of that name: `animation` then holds the new clip (null when none could
    // be built; a clip held before is destroyed). False when the file cannot be read or has no such clip;
    // `animation` is then unchanged.
    bool ImportAnimation(std::string_view animationName, const Skeleton* skeleton, bool extractRootMotion,
                         uint32_t rootBoneIndex, const bool* rootTranslationMask, const bool* rootRotationMask,
                         bool discardRootMotion, std::unique_ptr<Animation>& animation);

    const std::filesystem::path& GetPath() const { return m_Path; }

private:
    void TraverseNodes(const Ref<MeshSource>& source, const aiNode* node, uint32_t nodeIndex,
                       const glm::mat4& parentTransform, uint32_t depth);
    void ImportBoneInfluences(const aiScene& scene, MeshSource& source) const;
    void ImportMaterials(const aiScene& scene, MeshSource& source);
    AssetHandle LoadMaterialTexture(const aiScene& scene, const aiString& texturePath);
    AssetHandle LoadRoughnessTexture(const aiScene& scene, const aiString& texturePath, bool invert);
    // The file a texture path names, beside the model; a path that would leave the project's assets (or,
    // without a project, the model's folder) is replaced by its file name beside the model, with a warning.
    std::filesystem::path ResolveTextureFile(const std::string& texturePath) const;

    // The handle of a texture the model names (0: a new one), and the one already made by this import.
    AssetHandle TextureHandle(const std::string& key) const;
    AssetHandle FindImported(AssetHandle handle) const;

    std::filesystem::path m_Path;
    AssetHandle m_Model = 0;
    std::vector<AssetHandle> m_Imported;
};

} // namespace Tovin
