/*
 * Converts mesh collider settings to and from one YAML text, used both as the asset's file and as
 * its pack record. Both ways of saving go through SerializeToYAML and both ways of loading through
 * DeserializeFromYAML, so a new field belongs in that pair and nowhere else. Limits on the weld
 * tolerance and area epsilon are applied on reading, while writing stores the fields as they are.
 * The file routes first pass their path through AssetFile.
 */
#include "Tovin/Physics/Assets/MeshColliderSerializer.h"

#include <algorithm>

#include <fmt/format.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Serialization/KeyTable.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// Any failure, a vector item that does not convert included, gives the fallback.
template <typename T>
T ReadOr(const YAML::Node& node, const T& fallback)
{
    // Bytes go through DecodeByte instead of the library's own conversion; a YAML exception from
    // either branch ends in the fallback.
    try {
        if constexpr (std::is_same_v<T, uint8_t>)
            return DecodeByte(node);
        else
            return node.as<T>(fallback);
    } catch (const YAML::Exception&) {
        return fallback;
    }
}

// The callers take an empty result as failure and do no file access.
std::optional<std::filesystem::path> AssetFile(const AssetMetadata& metadata)
{
    return ConfineAssetPath(Project::GetAssetDirectory(), metadata);
}

} // namespace

// The key names must match those DeserializeFromYAML looks up: a key renamed on one side only
// would not fail, it would quietly load as the default. Friction and restitution sit in a nested
// map, hence the two EndMap at the end.
std::string MeshColliderSerializer::SerializeToYAML(const Ref<MeshColliderAsset>& collider)
{
    YAML::Emitter out;
    out << YAML::BeginMap;
    out << YAML::Key << "ColliderMesh" << YAML::Value << collider->ColliderMesh;
    out << YAML::Key << "EnableVertexWelding" << YAML::Value << collider->EnableVertexWelding;
    out << YAML::Key << "VertexWeldTolerance" << YAML::Value << collider->VertexWeldTolerance;
    out << YAML::Key << "FlipNormals" << YAML::Value << collider->FlipNormals;
    out << YAML::Key << "CheckZeroAreaTriangles" << YAML::Value << collider->CheckZeroAreaTriangles;
    out << YAML::Key << "AreaTestEpsilon" << YAML::Value << collider->AreaTestEpsilon;
    out << YAML::Key << "ShiftVerticesToOrigin" << YAML::Value << collider->ShiftVerticesToOrigin;
    out << YAML::Key << "AlwaysShareShape" << YAML::Value << collider->AlwaysShareShape;
    out << YAML::Key << "CollisionComplexity" << YAML::Value << collider->CollisionComplexity;
    out << YAML::Key << "ColliderScale" << YAML::Value << collider->ColliderScale;
    out << YAML::Key << "PreviewScale" << YAML::Value << collider->PreviewScale;
    out << YAML::Key << "ColliderMaterial" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "Friction" << YAML::Value << collider->Friction;
    out << YAML::Key << "Restitution" << YAML::Value << collider->Restitution;
    out << YAML::EndMap << YAML::EndMap;
    return std::string(out.c_str(), out.size());
}

bool MeshColliderSerializer::DeserializeFromYAML(const std::string& text, const Ref<MeshColliderAsset>& collider,
                                                 std::string& error)
{
    YAML::Node root;
    try {
        // Load throws on malformed text, while empty text parses to a null node and is turned away
        // by the map test below.
        root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        error = e.what();
        return false;
    }
    if (!root.IsMap()) {
        error = "the document is not a map";
        return false;
    }
    // Nothing from here on returns false. Every field gets a value from the text or a default, so
    // nothing of the asset's earlier settings survives a successful call.
    MeshColliderAsset& asset = *collider;
    const Keys::MapKeys keys(root); // one walk of the document for all the keys
    const YAML::Node mesh = keys.Get("ColliderMesh");
    // A node that is not a scalar, or does not convert to an unsigned 64-bit number, gives 0.
    asset.ColliderMesh = mesh.IsScalar() ? ReadOr<uint64_t>(mesh, 0) : 0;
    const YAML::Node material = keys.Get("ColliderMaterial");
    // Without a material map both values take the same defaults as a map lacking the keys; neither
    // is clamped.
    asset.Friction = material.IsMap() ? ReadOr(material["Friction"], 0.1f) : 0.1f;
    asset.Restitution = material.IsMap() ? ReadOr(material["Restitution"], 0.05f) : 0.05f;
    asset.EnableVertexWelding = ReadOr(keys.Get("EnableVertexWelding"), true);
    // Written as max then min so a NaN lands on the lower bound.
    asset.VertexWeldTolerance = std::min(1.0f, std::max(0.05f, ReadOr(keys.Get("VertexWeldTolerance"), 0.1f)));
    asset.FlipNormals = ReadOr(keys.Get("FlipNormals"), false);
    asset.CheckZeroAreaTriangles = ReadOr(keys.Get("CheckZeroAreaTriangles"), false);
    const float epsilon = ReadOr(keys.Get("AreaTestEpsilon"), 0.06f);
    // The comparison is false for a NaN, so it becomes 0.06 as any smaller number does: 0.01 gives
    // 0.06, 0.2 stays.
    asset.AreaTestEpsilon = epsilon > 0.06f ? epsilon : 0.06f;
    asset.ShiftVerticesToOrigin = ReadOr(keys.Get("ShiftVerticesToOrigin"), false);
    asset.AlwaysShareShape = ReadOr(keys.Get("AlwaysShareShape"), false);
    asset.CollisionComplexity = ReadOr<uint8_t>(keys.Get("CollisionComplexity"), 0);
    // One component that does not convert discards the whole vector, so a scale is never half file
    // and half default.
    asset.ColliderScale = ReadOr(keys.Get("ColliderScale"), glm::vec3(1.0f));
    asset.PreviewScale = ReadOr(keys.Get("PreviewScale"), glm::vec3(1.0f));
    return true;
}

// The text goes to a temporary file first: a save that fails keeps the old file.
void MeshColliderSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = AssetFile(metadata);
    std::string error;
    // A missing path short-circuits the write, so path is only dereferenced when set; the message
    // then names the metadata's path instead. Failure is only logged, since the function returns
    // nothing.
    if (!path || !WriteFileReplacing(*path, SerializeToYAML(asset.As<MeshColliderAsset>()), error))
        TV_CORE_ERROR("Failed to open mesh collider file for writing: {0}",
                      path ? fmt::format("{} ({})", path->string(), error) : metadata.FilePath.string());
}

bool MeshColliderSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = AssetFile(metadata);
    // A refused path and a file that yields no text both return false without a message from here;
    // only text that does not parse is logged.
    const std::optional<std::string> text = path ? ReadNonEmptyFile(*path) : std::nullopt;
    if (!text)
        return false;
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create();
    std::string error;
    if (!DeserializeFromYAML(*text, collider, error)) {
        TV_CORE_ERROR_TAG("Serialization", "Failed to read mesh collider {0}: {1}", path->string(), error);
        return false;
    }
    // The handle is not part of the YAML, so it has to come from the metadata. The caller's asset
    // is assigned only after everything has succeeded.
    collider->Handle = metadata.Handle;
    asset = collider;
    return true;
}

bool MeshColliderSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream,
                                                  AssetSerializationInfo& info) const
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    // The type is checked before the cast below; on a mismatch neither the stream nor info has
    // been touched.
    if (!asset || asset->GetAssetType() != AssetType::MeshCollider)
        return false;
    const std::string text = SerializeToYAML(asset.As<MeshColliderAsset>());
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(text);
    // Measured from stream positions, so it covers the whole string record and not just the
    // characters of the text.
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> MeshColliderSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    stream.SetStreamPosition(info.PackedOffset);
    std::string text;
    stream.ReadString(text);
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create();
    std::string error;
    // The stream is tested first, so a short read never reaches the parser. In that case error is
    // still empty, which is why the message below supplies its own reason.
    if (!stream.IsStreamGood() || !DeserializeFromYAML(text, collider, error)) {
        TV_CORE_ERROR_TAG("Serialization", "Failed to read mesh collider {0}: {1}",
                          fmt::format("at pack offset {}", info.PackedOffset),
                          stream.IsStreamGood() ? error : std::string("the record is truncated"));
        return nullptr;
    }
    return collider;
}

} // namespace Tovin
