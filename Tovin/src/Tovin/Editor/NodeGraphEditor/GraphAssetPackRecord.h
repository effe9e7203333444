#pragma once

#include <string_view>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/NodeGraph/GraphAsset.h"

namespace Tovin {

struct AssetPackAssetInfo;

// The pack record of an animation or motion graph asset is its prototype record and nothing else.
namespace GraphAssetPackRecord {
    // Null asset: "Asset {handle} is not a loaded {kind} asset"; no prototype: `notCompiledMessage`. Both
    // log an error on the console log, write nothing and give false.
    bool Write(const GraphAssetBase* asset, AssetHandle handle, std::string_view kind, std::string_view notCompiledMessage,
               StreamWriter& stream, AssetSerializationInfo& info);
    // Reads the record inside its entry only (offset and size from the index) into the asset's new
    // prototype. False, after logging `failedMessage` on the console log, when the record does not read.
    bool Read(StreamReader& stream, const AssetPackAssetInfo& info, GraphAssetBase& asset, std::string_view failedMessage);
}

// The serializer of one graph asset kind on the pack road: the compiled prototype only. TTexts names the
// kind and gives its two messages. The file road (reading, compiling and writing the graph document) comes
// with the graph compiler; until then loading from a file fails.
template <typename TAsset, typename TTexts>
class GraphAssetSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override { return false; }

    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override
    {
        // The type is checked here: the facade's cast is not.
        Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
        const auto* graph = asset && asset->GetAssetType() == TAsset::GetStaticType() ? static_cast<const TAsset*>(asset.Raw()) : nullptr;
        return GraphAssetPackRecord::Write(graph, handle, TTexts::Kind, TTexts::NotCompiled, stream, info);
    }

    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override
    {
        Ref<TAsset> asset = Ref<TAsset>::Create();
        if (!GraphAssetPackRecord::Read(stream, info, *asset, TTexts::ReadFailed))
            return nullptr;
        return asset;
    }
};

} // namespace Tovin
