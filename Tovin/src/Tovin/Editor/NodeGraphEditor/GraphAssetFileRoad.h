#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/GraphValue/Value.h"

namespace Tovin {

class GraphAssetBase;
class NodeEditorModel;

// The loose-file road of animation and motion graph assets, shared by their serializers. Paths come from the
// active editor asset manager, which confines them to the asset directory.
namespace GraphAssetFileRoad {
    // The whole file; nothing when there is no editor manager or the file cannot be read or is empty.
    std::optional<std::string> ReadFile(const AssetMetadata& metadata, std::string& name);
    // Through a temporary file renamed over the old one, so a failed save keeps it; a failure is logged on the
    // console log as `failedMessage` ("{}": the path and the reason).
    void WriteFile(const AssetMetadata& metadata, const std::string& text, std::string_view failedMessage);
    // When graph 0 has nodes: the load-time repairs, then the compile (its messages are the compiler's).
    void CompileOnLoad(NodeEditorModel& model);
    // The handle of an asset-reference object: its int64 "Value", else its "Data" pair [low, high] of an
    // unset pin. The value kit's error for anything else.
    AssetHandle ReadAssetHandle(const GraphValue::ValueView& value);
    // Registers the target and every asset named by an input pin as dependencies of `handle`; on a value the
    // handle cannot be read from, only the dependency 0 (after an error naming the file).
    void RegisterDependencies(const GraphAssetBase& asset, AssetHandle target, const AssetMetadata& metadata);
}

} // namespace Tovin
