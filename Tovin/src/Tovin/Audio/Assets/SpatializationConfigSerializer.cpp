/*
 * Moves a SpatializationConfig between memory and its two stored forms, a YAML text for the asset
 * file and a fixed-size binary record for the asset pack. SerializeToYAML and DeserializeFromYAML
 * handle the text, and Serialize and TryLoadData add the file access around them. The pack side
 * goes through SerializationUtils::StreamMembers in both directions, so writer and reader must
 * agree on member order and record size.
 */
#include "Tovin/Audio/Assets/SpatializationConfigSerializer.h"

#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetFileText.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/SerializationUtils.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

std::string SpatializationConfigSerializer::SerializeToYAML(const SpatializationConfig& config)
{
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "SpatializationConfig" << YAML::Value;
    SerializationUtils::SerializeMembers(out, config);
    out << YAML::EndMap;
    return std::string(out.c_str(), out.size());
}

bool SpatializationConfigSerializer::DeserializeFromYAML(const std::string& text, SpatializationConfig& config,
                                                         const std::string& source)
{
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR("Failed to read SpatializationConfig '{}': {}", source, e.what());
        return false;
    }
    YAML::Node block;
    if (root.IsMap()) {
        block = root["SpatializationConfig"];
        if (!block.IsDefined())
            return false;
    } else if (root.IsDefined() && !root.IsNull() && root.Tag() == "SpatializationConfig") {
        block = root;
    } else {
        return false;
    }
    // A key with nothing after it, as in "SpatializationConfig:", gives a defined but null block.
    // It is refused like a missing one, and the config keeps its values.
    if (block.IsNull())
        return false;
    return SerializationUtils::DeserializeMembers(block, config);
}

void SpatializationConfigSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    if (asset)
        WriteAssetFileText(metadata, SerializeToYAML(*asset.As<SpatializationConfig>()), "SpatializationConfig");
}

bool SpatializationConfigSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    return LoadAssetFileText<SpatializationConfig>(metadata, asset, [] { return Ref<SpatializationConfig>::Create(); }, &DeserializeFromYAML);
}

bool SpatializationConfigSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream,
                                                          AssetSerializationInfo& info) const
{
    // Fetched as a plain Asset, so that a handle of another type is turned away by the type test
    // before the cast and before anything is written.
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != AssetType::SpatializationConfig)
        return false;
    info.Offset = stream.GetStreamPosition();
    SerializationUtils::StreamMembers(stream, *asset.As<SpatializationConfig>());
    // A record begun at stream position 1000 ends at 1054, giving Offset 1000 and Size 54, the
    // length DeserializeFromAssetPack insists on.
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> SpatializationConfigSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    // A record of another length would read its neighbour's bytes as values.
    if (info.PackedSize != SerializationUtils::SpatializationRecordSize) {
        TV_CORE_ERROR_TAG("AssetPack", "Damaged SpatializationConfig pack record at offset {}: {} bytes, {} expected",
                          info.PackedOffset, info.PackedSize, SerializationUtils::SpatializationRecordSize);
        return nullptr;
    }
    stream.SetStreamPosition(info.PackedOffset);
    Ref<SpatializationConfig> config = Ref<SpatializationConfig>::Create();
    SerializationUtils::StreamMembers(stream, *config);
    // Tested after the reads, because the size test above says nothing about the pack's own
    // length. With a record at offset 1000 in a pack of 1020 bytes, only 20 of the 54 can be read,
    // and the half-filled config is dropped.
    if (!stream.IsStreamGood()) {
        TV_CORE_ERROR_TAG("AssetPack", "Damaged SpatializationConfig pack record at offset {}: the pack ends inside it",
                          info.PackedOffset);
        return nullptr;
    }
    return config;
}

} // namespace Tovin
