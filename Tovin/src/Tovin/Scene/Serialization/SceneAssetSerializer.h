#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// The Scene entry of the asset importer's table. A scene's file and pack record are the scene serializer's;
// this decides which Scene receives them. Scenes are read from the pack's scene table through
// DeserializeSceneFromAssetPack; the result is a Scene, typed as its Asset base for the importer.
class SceneAssetSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    // An empty placeholder scene with the metadata's handle; its content is read when the scene is opened.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // Packs the scene as its file stores it, never an open scene's state in memory.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    // Scenes are not in the pack's asset table: a record asked for through it is refused with an error (null).
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;
    // Null when the record cannot be read.
    Ref<Asset> DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo) const override;
};

} // namespace Tovin
