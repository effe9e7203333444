#pragma once

#include <exception>
#include <string>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetFileRoad.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetPackRecord.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

// The serializer of one graph asset kind. On the file road it reads the graph document and compiles it
// through the kind's editor model, so a loaded asset holds a prototype whenever its graph compiles; on the
// pack road it writes and reads the compiled prototype only. TTexts names the kind, its model, its target
// handle and its messages. Holds no state; any thread.
template <typename TAsset, typename TTexts>
class GraphAssetSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override
    {
        if (!asset || asset->GetAssetType() != TAsset::GetStaticType()) {
            TV_CONSOLE_LOG_ERROR(fmt::runtime(TTexts::WriteFailed), fmt::format("{} (not a {} asset)", metadata.FilePath.string(), TTexts::Kind));
            return;
        }
        GraphAssetFileRoad::WriteFile(metadata, SerializeToYAML(asset.As<TAsset>()), TTexts::WriteFailed);
    }

    // False, with `asset` unchanged, when the file cannot be read or its document fails. A graph that does
    // not compile still loads (without a prototype, so it cannot be packed).
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override
    {
        std::string name;
        const std::optional<std::string> text = GraphAssetFileRoad::ReadFile(metadata, name);
        if (!text)
            return false;
        Ref<TAsset> loaded;
        if (!DeserializeFromYAML(*text, name, loaded))
            return false;
        loaded->Handle = metadata.Handle;
        if (!loaded->Prototype) {
            try {
                typename TTexts::Model model(loaded);
                GraphAssetFileRoad::CompileOnLoad(model);
            } catch (const std::exception& e) {
                loaded->Prototype.reset();
                TV_CONSOLE_LOG_ERROR("Failed to compile graph '{}': {}", name, e.what());
            }
        }
        asset = loaded;
        return true;
    }

    void RegisterDependencies(const AssetMetadata& metadata) const override
    {
        if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
            manager->DeregisterDependencies(metadata.Handle);
        Ref<TAsset> loaded;
        if (!DeserializeFromYAML(ReadAssetText(metadata), metadata.FilePath.filename().string(), loaded)) {
            AssetManager::RegisterDependency(0, metadata.Handle);
            return;
        }
        GraphAssetFileRoad::RegisterDependencies(*loaded, TTexts::Target(*loaded), metadata);
    }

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
        if constexpr (requires { TTexts::RestoreTarget(*asset); })
            TTexts::RestoreTarget(*asset);
        return asset;
    }
};

} // namespace Tovin
