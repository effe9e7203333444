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

// The Scene entry of the table. A scene's file and pack record are the scene serializer's; this decides
// which Scene receives them. Scenes are read from the pack's scene table through
// DeserializeSceneFromAssetPack; the result is a Scene, typed as its Asset base here so this layer does not
// depend on the scene model.
class SceneAssetSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    // An empty placeholder scene with the metadata's handle; its content is read when the scene is opened.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // Packs the scene as its file stores it, never an open scene's state in memory.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    // Never reached: scenes are not in the pack's asset table (fatal).
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;
    // Null when the record cannot be read.
    virtual Ref<Asset> DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo) const;
};

} // namespace Tovin
