/*
 * Finds a graph asset's file from its metadata to read or replace its text, readies a loaded graph
 * for use, and records which assets it depends on. ReadFile and WriteFile both get their path from
 * FileSystemPath, so without an editor asset manager neither touches the disk.
 * RegisterDependencies collects handles, those of pins through ReadAssetHandle, before it
 * registers any.
 */
#include "Tovin/Editor/NodeGraphEditor/GraphAssetFileRoad.h"

#include <exception>
#include <vector>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/Project/Project.h"

namespace Tovin::GraphAssetFileRoad {

namespace {
    std::optional<std::filesystem::path> FileSystemPath(const AssetMetadata& metadata)
    {
        // The cast gives null for a manager of another kind, which callers then see as having no
        // path.
        auto* editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw());
        return editor ? editor->GetFileSystemPath(metadata) : std::nullopt;
    }
}

std::optional<std::string> ReadFile(const AssetMetadata& metadata, std::string& name)
{
    const std::optional<std::filesystem::path> path = FileSystemPath(metadata);
    std::optional<std::string> text = path ? ReadNonEmptyFile(*path) : std::nullopt;
    // `name` is set only on success, so a failed read leaves the caller's string as it was.
    if (text)
        name = path->filename().string();
    return text;
}

void WriteFile(const AssetMetadata& metadata, const std::string& text, std::string_view failedMessage)
{
    const std::optional<std::filesystem::path> path = FileSystemPath(metadata);
    // Reported as it stands when there is no path, since WriteFileReplacing is not called then.
    std::string error = "no such asset file";
    if (!path || !WriteFileReplacing(*path, text, error))
        TV_CONSOLE_LOG_ERROR(fmt::runtime(failedMessage), fmt::format("{} ({})", path ? path->string() : metadata.FilePath.string(), error));
}

void CompileOnLoad(NodeEditorModel& model)
{
    const GraphAssetBase& asset = model.GetGraphAsset();
    auto root = asset.Nodes.find(UUID(0));
    if (root == asset.Nodes.end() || root->second.empty())
        return;
    // The repairs change the graph, so they must come before the compile that validates it.
    model.EnsureEntryStates();
    model.InsertBoolTriggersInTransitions();
    model.CompileGraph();
}

AssetHandle ReadAssetHandle(const GraphValue::ValueView& value)
{
    const GraphValue::ValueView handle = value["Value"];
    if (!handle.IsVoid() || !value.HasObjectMember("Data"))
        return AssetHandle(uint64_t(handle.GetInt64()));
    const GraphValue::ValueView data = value["Data"];
    // Going through uint32_t keeps a negative low half from sign-extending over the high one: [-1,
    // 1] gives 0x1FFFFFFFF.
    const auto low = uint32_t(data[0u].GetInt32()), high = uint32_t(data[1u].GetInt32());
    return AssetHandle(uint64_t(low) | (uint64_t(high) << 32));
}

void RegisterDependencies(const GraphAssetBase& asset, AssetHandle target, const AssetMetadata& metadata)
{
    std::vector<AssetHandle> handles { target };
    try {
        for (const auto& [graph, nodes] : asset.Nodes)
            for (const Node* node : nodes)
                for (const Pin* pin : node->Inputs)
                    if (Utils::IsAssetHandleValue(pin->Value))
                        handles.push_back(ReadAssetHandle(pin->Value));
    } catch (const std::exception& e) {
        TV_CONSOLE_LOG_ERROR("Failed to register dependencies of '{}': {}", metadata.FilePath.string(), e.what());
        // Replaces the partial list, target included, so an error midway leaves no half-registered
        // set.
        handles = { AssetHandle(0) };
    }
    for (AssetHandle handle : handles)
        AssetManager::RegisterDependency(handle, metadata.Handle);
}

} // namespace Tovin::GraphAssetFileRoad
