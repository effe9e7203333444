/*
 * Dispatches the loading, saving and packing of assets to one serializer per asset type. Two
 * tables hold the state: the factories installed by type, and the live serializers that Init
 * builds from them. Shutdown clears only the serializers, so a later Init can build them again
 * from the same factories. Neither table is locked here, so changes to them must not overlap with
 * lookups on other threads.
 */
#include "Tovin/Asset/AssetImporter.h"

#include <unordered_map>

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Asset/AssetPackFile.h"

namespace Tovin {

namespace {
    // Function-local, as the factories: an install during static initialisation may look at the table.
    std::unordered_map<AssetType, std::unique_ptr<AssetSerializer>>& Serializers()
    {
        static std::unordered_map<AssetType, std::unique_ptr<AssetSerializer>> serializers;
        return serializers;
    }

    const AssetSerializer* Find(AssetType type)
    {
        // Searches with find because operator[] would insert a null entry, which would alter the
        // serializer count and the emptiness test in SetSerializerFactory.
        auto it = Serializers().find(type);
        return it != Serializers().end() ? it->second.get() : nullptr;
    }

    // Function-local: systems install their factories during static initialisation.
    std::unordered_map<AssetType, AssetImporter::SerializerFactory>& Factories()
    {
        static std::unordered_map<AssetType, AssetImporter::SerializerFactory> factories;
        return factories;
    }

    std::unique_ptr<AssetSerializer> MakeInstalledOrPending(AssetType type)
    {
        auto it = Factories().find(type);
        // A factory installed as null counts as none, so the type falls back to the pending
        // serializer.
        if (it != Factories().end() && it->second)
            return it->second();
        return std::make_unique<PendingAssetSerializer>();
    }

    // Serialize, TryLoadData and RegisterDependencies look up through this and warn; the asset
    // pack methods use Find and report a missing serializer only through their result.
    const AssetSerializer* FindOrWarn(AssetType type)
    {
        const AssetSerializer* serializer = Find(type);
        if (!serializer)
            TV_CORE_WARN("There's currently no importer for assets of type {0}", AssetTypeToString(type));
        return serializer;
    }
}

void AssetImporter::Init()
{
    // Starting from an empty table drops entries outside the creation order, such as one set for
    // testing, and destroys the serializers of an earlier Init.
    Serializers().clear();
    // Creation order of the table. Each type's serializer is made by the area of its type, which installs
    // its factory at start-up; a type without one (or whose serializer is not built yet) stays pending.
    constexpr AssetType CreationOrder[] = {
        AssetType::Prefab, AssetType::Texture, AssetType::Mesh, AssetType::StaticMesh, AssetType::MeshSource,
        AssetType::Material, AssetType::EnvMap, AssetType::Audio, AssetType::SoundConfig,
        AssetType::SpatializationConfig, AssetType::Scene, AssetType::Font, AssetType::MeshCollider,
        AssetType::SoundGraphSound, AssetType::Animation, AssetType::AnimationGraph, AssetType::ScriptFile,
        AssetType::ConvexHull, AssetType::MujocoScene, AssetType::Motion, AssetType::MotionGraph,
        AssetType::OnnxModel, AssetType::ParquetFile,
    };
    for (AssetType type : CreationOrder)
        Serializers()[type] = MakeInstalledOrPending(type);
}

void AssetImporter::Shutdown() { Serializers().clear(); }

void AssetImporter::SetSerializerFactory(AssetType type, SerializerFactory factory)
{
    Factories()[type] = factory;
    // Before Init only the factory is recorded. Once serializers exist, the type's entry is
    // rebuilt at once and the old one destroyed, so a pointer from Find must not be kept across
    // this call.
    if (!Serializers().empty())
        Serializers()[type] = MakeInstalledOrPending(type);
}

void AssetImporter::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset)
{
    if (!FindOrWarn(metadata.Type))
        return;
    // The metadata's type only decides whether to go on; the asset's own type picks the
    // serializer. With Texture metadata and a Material asset, the Material serializer does the
    // writing. The asset is dereferenced here, so it must not be null.
    if (const AssetSerializer* serializer = Find(asset->GetAssetType()))
        serializer->Serialize(metadata, asset);
}

void AssetImporter::SerializeAsset(const Ref<Asset>& asset)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // Metadata is taken from the editor's manager only; with another kind of manager, or none, the
    // cast gives null and nothing is written.
    const auto* editor = dynamic_cast<const EditorAssetManager*>(manager.Raw());
    if (!editor)
        return;
    Serialize(editor->GetMetadata(asset->Handle), asset);
}

bool AssetImporter::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset)
{
    const AssetSerializer* serializer = FindOrWarn(metadata.Type);
    // False covers both a type without a serializer and a load that failed; only the first warns
    // here.
    return serializer && serializer->TryLoadData(metadata, asset);
}

void AssetImporter::RegisterDependencies(const AssetMetadata& metadata)
{
    if (const AssetSerializer* serializer = FindOrWarn(metadata.Type))
        serializer->RegisterDependencies(metadata);
}

bool AssetImporter::SerializeToAssetPack(AssetHandle handle, AssetType type, StreamWriter& stream, AssetSerializationInfo& info)
{
    const AssetSerializer* serializer = Find(type);
    return serializer && serializer->SerializeToAssetPack(handle, stream, info);
}

Ref<Asset> AssetImporter::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info)
{
    const AssetSerializer* serializer = Find(info.Type);
    return serializer ? serializer->DeserializeFromAssetPack(stream, info) : nullptr;
}

Ref<Asset> AssetImporter::DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo)
{
    const AssetSerializer* serializer = Find(AssetType::Scene);
    return serializer ? serializer->DeserializeSceneFromAssetPack(stream, sceneInfo) : nullptr;
}

size_t AssetImporter::GetSerializerCount() { return Serializers().size(); }

void AssetImporter::SetSerializerForTesting(AssetType type, std::unique_ptr<AssetSerializer> serializer)
{
    // A null serializer removes the type's entry, so later lookups treat the type as having no
    // importer.
    if (serializer)
        Serializers()[type] = std::move(serializer);
    else
        Serializers().erase(type);
}

} // namespace Tovin
