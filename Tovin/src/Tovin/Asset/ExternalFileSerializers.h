#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// ONNX models and Parquet files stay files: the pack lists them with an empty payload at the writer's
// position, and nothing is written back to them.
class ExternalFileSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    // Offset at the writer's position, size 0, nothing written.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    // A pack lists no payload for these kinds: a record that claims one is a damaged pack, refused with an
    // error naming the record; no asset.
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;
};

class OnnxModelSerializer : public ExternalFileSerializer {
public:
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
};

class ParquetFileSerializer : public ExternalFileSerializer {
public:
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
};

// The asset area's own kinds in the importer's table; the start-up wiring installs them.
struct ExternalFileAssetKinds {
    static void Install();
};

// The report of a pack record of a kind that has no payload to read back.
Ref<Asset> RefuseRecordWithoutPayload(const AssetPackAssetInfo& info);

} // namespace Tovin
