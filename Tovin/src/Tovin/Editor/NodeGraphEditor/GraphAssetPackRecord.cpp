/*
 * Stores a graph asset's compiled prototype in a pack stream and restores it from there. Write
 * reports the range it filled through `info`, and Read takes such a range from the pack index.
 */
#include "Tovin/Editor/NodeGraphEditor/GraphAssetPackRecord.h"

#include "Tovin/Core/Log.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

bool GraphAssetPackRecord::Write(const GraphAssetBase* asset, AssetHandle handle, std::string_view kind,
                                 std::string_view notCompiledMessage, StreamWriter& stream, AssetSerializationInfo& info)
{
    if (!asset) {
        TV_CONSOLE_LOG_ERROR("Asset {} is not a loaded {} asset", uint64_t(handle), kind);
        return false;
    }
    if (!asset->Prototype) {
        TV_CONSOLE_LOG_ERROR("{}", notCompiledMessage);
        return false;
    }
    // Taken before serializing, so that Size is the distance the stream moved: from 100 to 340
    // gives 240.
    info.Offset = stream.GetStreamPosition();
    GraphPrototypeSerializer::Serialize(stream, *asset->Prototype);
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

bool GraphAssetPackRecord::Read(StreamReader& stream, const AssetPackAssetInfo& info, GraphAssetBase& asset,
                                std::string_view failedMessage)
{
    BoundedStreamReader record(stream, info.PackedOffset, info.PackedSize);
    // The deserializer fills an existing object, so one is created first; on failure it is
    // dropped, and the asset is left without a prototype.
    asset.Prototype = GraphPrototype::Create();
    if (!GraphPrototypeSerializer::Deserialize(record, *asset.Prototype)) {
        asset.Prototype.reset();
        TV_CONSOLE_LOG_ERROR("{}", failedMessage);
        return false;
    }
    return true;
}

} // namespace Tovin
