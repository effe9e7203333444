/*
 * Maps file extensions to asset types through one constant table, which the lookup function
 * searches by exact text.
 */
#include "Tovin/Asset/AssetExtensions.h"

namespace Tovin {

// Several extensions may share a type, as .png, .jpg and .jpeg all give Texture, so a type does
// not lead back to a single extension. Each key must appear once: the map keeps just one entry for
// a repeated key.
const AssetExtensionMap AssetExtensions = {
    { ".tscene", AssetType::Scene },
    { ".tmesh", AssetType::Mesh },
    { ".tsmesh", AssetType::StaticMesh },
    { ".tmaterial", AssetType::Material },
    { ".tanim", AssetType::Animation },
    { ".tanimgraph", AssetType::AnimationGraph },
    { ".tmograph", AssetType::MotionGraph },
    { ".tprefab", AssetType::Prefab },
    { ".tsoundc", AssetType::SoundConfig },
    { ".tspatconfig", AssetType::SpatializationConfig },
    { ".tchull", AssetType::ConvexHull },
    { ".cs", AssetType::ScriptFile },
    { ".fbx", AssetType::MeshSource },
    { ".gltf", AssetType::MeshSource },
    { ".glb", AssetType::MeshSource },
    { ".obj", AssetType::MeshSource },
    { ".dae", AssetType::MeshSource },
    { ".vrm", AssetType::MeshSource },
    { ".stl", AssetType::MeshSource },
    { ".json", AssetType::Motion },
    { ".png", AssetType::Texture },
    { ".jpg", AssetType::Texture },
    { ".jpeg", AssetType::Texture },
    { ".hdr", AssetType::EnvMap },
    { ".wav", AssetType::Audio },
    { ".ogg", AssetType::Audio },
    { ".ttf", AssetType::Font },
    { ".ttc", AssetType::Font },
    { ".otf", AssetType::Font },
    { ".tmc", AssetType::MeshCollider },
    { ".sound_graph", AssetType::SoundGraphSound },
    { ".xml", AssetType::MujocoScene },
    { ".onnx", AssetType::OnnxModel },
    { ".parquet", AssetType::ParquetFile },
    { ".parq", AssetType::ParquetFile },
    { ".pq", AssetType::ParquetFile },
};

AssetType GetAssetTypeForExtension(std::string_view lowerCaseExtension)
{
    // The map is keyed by std::string, so the view is copied into one for the search. Case and the
    // dot both matter: ".png" finds Texture, while ".PNG" and "png" give None.
    auto it = AssetExtensions.find(std::string(lowerCaseExtension));
    return it != AssetExtensions.end() ? it->second : AssetType::None;
}

} // namespace Tovin
