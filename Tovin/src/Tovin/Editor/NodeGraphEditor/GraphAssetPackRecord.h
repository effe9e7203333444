#pragma once

#include <string_view>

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

} // namespace Tovin
