#pragma once

#include <cstdint>
#include <string>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

struct AssetMetadata;
struct AssetPackAssetInfo;
struct AssetPackSceneInfo;
class StreamReader;
class StreamWriter;

// Where a serializer's pack record starts and how long it is; becomes the asset's index record.
struct AssetSerializationInfo {
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

// Reads and writes the data of one asset type. Serializers keep no per-call state: the main thread and an
// asset thread use the same object at the same time.
class AssetSerializer {
public:
    virtual ~AssetSerializer() = default;

    // Writes the asset back to its file (editor).
    virtual void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const = 0;
    // True with the new asset in `asset` on success.
    virtual bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const = 0;
    // Default: the asset depends on nothing.
    virtual void RegisterDependencies(const AssetMetadata& metadata) const;
    // Appends the record at the writer's position and reports its extent in `info`.
    virtual bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const = 0;
    // `stream` is a fresh reader on the pack file; the serializer seeks to info.PackedOffset itself.
    virtual Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const = 0;
    // A scene of the pack's scene table; only the Scene entry reads them (Scene/Serialization/SceneAssetSerializer.h).
    // Null by default, and when the record cannot be read.
    virtual Ref<Asset> DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo) const { return nullptr; }

    // The whole text of the asset's file under the active project's asset directory; empty when the file
    // cannot be read or its path leaves the asset directory.
    static std::string ReadAssetText(const AssetMetadata& metadata);
};

// Holds the place of a type whose serializer is not built yet: loads fail, pack reads give null, nothing is
// written.
class PendingAssetSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override { return false; }
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override { return false; }
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override { return nullptr; }
};

} // namespace Tovin
