#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin {

// Mesh documents (".tmesh"; the pack stores the same text as one string record):
//   Mesh:
//     MeshSource: <handle>
//     SubmeshIndices: [<index>, ...]
// Read also: "MeshAsset" (an older name of the source key, which wins when both are present) and
// "GenerateColliders" (default false). A document that fails to parse or convert is reported, never thrown.
class MeshSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    void RegisterDependencies(const AssetMetadata& metadata) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // An empty list when the mesh uses as many submeshes as its (fetchable) source has; a memory-only source
    // is written as 0, since no document can name it.
    static std::string SerializeToYAML(const Ref<Mesh>& mesh);
    // False without "Mesh" or without a source key. Throws the YAML library's error for values that do not
    // convert and for a root that is not a map.
    static bool DeserializeFromYAML(const YAML::Node& root, Ref<Mesh>& mesh);
    // Replaces the asset's dependency links by one on "Mesh"/"MeshSource" (0 when absent or not a number).
    static void RegisterDependenciesFromYAML(const YAML::Node& root, AssetHandle handle);
    // Parses and reads the text; a parse or conversion error is logged as
    // "Failed to deserialize mesh '<where>': <reason>" and gives false.
    static bool DeserializeFromText(const std::string& text, const std::string& where, Ref<Mesh>& mesh);
};

// Static mesh documents (".tsmesh"): the mesh document, the list always written as it stands, and
// "GenerateColliders" defaulting to true.
class StaticMeshSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    void RegisterDependencies(const AssetMetadata& metadata) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    static std::string SerializeToYAML(const Ref<StaticMesh>& mesh);
    static bool DeserializeFromYAML(const YAML::Node& root, Ref<StaticMesh>& mesh);
    static bool DeserializeFromText(const std::string& text, const std::string& where, Ref<StaticMesh>& mesh);
};

} // namespace Tovin
