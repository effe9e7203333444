/*
 * Gives ONNX model and Parquet files a handle in the asset system without reading their contents.
 * Loading creates an empty asset object, packing records a position with size 0, and reading such
 * a record back from a pack is refused. Install connects both serializers to the importer's table.
 */
#include "Tovin/Asset/ExternalFileSerializers.h"

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/ExternalFileAssets.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {
    template <typename T>
    bool LoadHandleOnly(const AssetMetadata& metadata, Ref<Asset>& asset)
    {
        // The file is neither opened nor checked here, so the load succeeds even when it is
        // missing.
        Ref<T> file = Ref<T>::Create();
        file->Handle = metadata.Handle;
        asset = file;
        return true;
    }
}

bool ExternalFileSerializer::SerializeToAssetPack(AssetHandle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    info.Offset = stream.GetStreamPosition();
    info.Size = 0;
    return true;
}

Ref<Asset> ExternalFileSerializer::DeserializeFromAssetPack(StreamReader&, const AssetPackAssetInfo& info) const
{
    return RefuseRecordWithoutPayload(info);
}

Ref<Asset> RefuseRecordWithoutPayload(const AssetPackAssetInfo& info)
{
    TV_CORE_ERROR_TAG("AssetManager", "The asset pack's record at byte {} ({} bytes) is of type {}, which the pack carries no payload for: the pack is damaged",
                      info.PackedOffset, info.PackedSize, AssetTypeToString(info.Type));
    return nullptr;
}

bool OnnxModelSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    return LoadHandleOnly<OnnxModelAsset>(metadata, asset);
}

bool ParquetFileSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    return LoadHandleOnly<ParquetFileAsset>(metadata, asset);
}

void ExternalFileAssetKinds::Install()
{
    // The type given here must match the one the serializer's asset class reports, as OnnxModel
    // does for OnnxModelAsset.
    AssetImporter::SetSerializerFactory(AssetType::OnnxModel, &AssetImporter::MakeSerializer<OnnxModelSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::ParquetFile, &AssetImporter::MakeSerializer<ParquetFileSerializer>);
}

} // namespace Tovin
