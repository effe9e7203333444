#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin {

// Mesh documents (".tmesh" for Mesh, ".tsmesh" for StaticMesh; the pack stores the same text as one string
// record):
//   Mesh:
//     MeshSource: <handle>
//     SubmeshIndices: [<index>, ...]
// Read also: "MeshAsset" (an older name of the source key, which wins when both are present) and
// "GenerateColliders" (default false for Mesh, true for StaticMesh; never written). A document that fails to
// parse or convert is reported, never thrown. Built for Mesh and StaticMesh only.
template <typename T>
class MeshDocumentSerializer : public AssetSerializer {
public:
    // Mesh logs "Serializing to <path>" first; both report a file that cannot be written.
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    void RegisterDependencies(const AssetMetadata& metadata) const override;
    // False, with an error, when the handle names no loaded asset of the type.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // A Mesh that uses as many submeshes as its (fetchable) source has writes an empty list, which reads back
    // as all of them; a StaticMesh writes its list as it stands. A memory-only source is written as 0, since
    // no document can name it.
    static std::string SerializeToYAML(const Ref<T>& mesh);
    // False without "Mesh" or without a source key. Throws the YAML library's error for values that do not
    // convert and for a root that is not a map.
    static bool DeserializeFromYAML(const YAML::Node& root, Ref<T>& mesh);
    // Parses and reads the text; a parse or conversion error is logged as
    // "Failed to deserialize mesh '<where>': <reason>" and gives false.
    static bool DeserializeFromText(const std::string& text, const std::string& where, Ref<T>& mesh);
};

class MeshSerializer : public MeshDocumentSerializer<Mesh> {
public:
    // Replaces the asset's dependency links by one on "Mesh"/"MeshSource" (0 when absent or not a number);
    // both mesh serializers use it.
    static void RegisterDependenciesFromYAML(const YAML::Node& root, AssetHandle handle);
};

class StaticMeshSerializer : public MeshDocumentSerializer<StaticMesh> {};

} // namespace Tovin
