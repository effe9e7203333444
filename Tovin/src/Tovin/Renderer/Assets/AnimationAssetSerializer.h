#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Renderer/AnimationAsset.h"

namespace Tovin {

// Animation documents (".tanim"; the pack stores the same text as one string record):
//   Animation:
//     AnimationSource: <mesh source handle>
//     Mesh: <mesh handle>
//     AnimationName: <clip name>
//     ExtractRootMotion: <bool>
//     RootBoneIndex: <int>
//     RootTranslationMask: [<bool>, <bool>, <bool>]
//     RootRotationMask: [<bool>, <bool>, <bool>]
//     DiscardRootMotion: <bool>
//     PlaybackSpeed: <float>
// Older documents are read too: "SkeletonSource" and "MeshSource" name a mesh source whose first mesh gives
// the skeleton, "AnimationIndex" picks the clip from the source's names, and "FilterRootMotion" with the
// float forms of the masks gives the root-motion settings. A document that fails to parse or convert is
// reported, never thrown.
class AnimationAssetSerializer : public AssetSerializer {
public:
    // An unwritable file is reported.
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    void RegisterDependencies(const AssetMetadata& metadata) const override;
    // False, with an error, when the handle names no loaded animation asset.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // The current form; a memory-only source or mesh is written as 0.
    static std::string SerializeToYAML(const Ref<AnimationAsset>& animation);
    // False when the document lacks its keys, names a source or mesh that is not available, or names no clip.
    // Throws the YAML library's error for a root that is not a map.
    static bool DeserializeFromYAML(const YAML::Node& root, Ref<AnimationAsset>& animation);
    // Parses and reads the text; a parse or conversion error is logged as
    // "Failed to deserialize animation asset '<where>': <reason>" and gives false.
    static bool DeserializeFromText(const std::string& text, const std::string& where, Ref<AnimationAsset>& animation);
    // Replaces the asset's links by ones on its source, its mesh and an older document's mesh source (0 when
    // absent).
    static void RegisterDependenciesFromYAML(const YAML::Node& root, AssetHandle handle);
    // The first Mesh asset over the source, in the manager's order; 0 when none is.
    static AssetHandle FindMeshForMeshSource(AssetHandle meshSource);
};

} // namespace Tovin
