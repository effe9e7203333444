#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// Motion assets stand for their source files: loading makes the asset without opening the file, and the
// asset pack carries nothing for them.
class MotionAssetSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    // Always true: a MotionAsset named after the file's last path component, with the metadata's handle.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // Writes nothing and leaves `info` as it was; true.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override { return true; }
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override { return nullptr; }
};

} // namespace Tovin
