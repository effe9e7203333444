#include "Tovin/Asset/AssetImporter.h"

#include <unordered_map>

#include "Tovin/Asset/AnimationAssetSerializer.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/AudioFileSourceSerializer.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/MaterialAssetSerializer.h"
#include "Tovin/Asset/MeshColliderSerializer.h"
#include "Tovin/Asset/MeshSerializer.h"
#include "Tovin/Asset/MeshSourceSerializer.h"
#include "Tovin/Asset/MujocoSceneSerializer.h"
#include "Tovin/Asset/PrefabSerializer.h"
#include "Tovin/Asset/SoundConfigSerializer.h"
#include "Tovin/Asset/SpatializationConfigSerializer.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphAssetSerializer.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionAssetSerializer.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphAssetSerializer.h"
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
        if (it != Factories().end() && it->second)
            return it->second();
        return std::make_unique<PendingAssetSerializer>();
    }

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
    Serializers().clear();
    // Creation order of the table; each type gets its real serializer as it is built.
    Serializers()[AssetType::Prefab] = std::make_unique<PrefabSerializer>();
    Serializers()[AssetType::Texture] = std::make_unique<PendingAssetSerializer>();
    Serializers()[AssetType::Mesh] = std::make_unique<MeshSerializer>();
    Serializers()[AssetType::StaticMesh] = std::make_unique<StaticMeshSerializer>();
    Serializers()[AssetType::MeshSource] = std::make_unique<MeshSourceSerializer>();
    Serializers()[AssetType::Material] = std::make_unique<MaterialAssetSerializer>();
    Serializers()[AssetType::EnvMap] = std::make_unique<PendingAssetSerializer>();
    Serializers()[AssetType::Audio] = std::make_unique<AudioFileSourceSerializer>();
    Serializers()[AssetType::SoundConfig] = std::make_unique<SoundConfigSerializer>();
    Serializers()[AssetType::SpatializationConfig] = std::make_unique<SpatializationConfigSerializer>();
    Serializers()[AssetType::Scene] = std::make_unique<SceneAssetSerializer>();
    Serializers()[AssetType::Font] = std::make_unique<PendingAssetSerializer>();
    Serializers()[AssetType::MeshCollider] = std::make_unique<MeshColliderSerializer>();
    Serializers()[AssetType::SoundGraphSound] = MakeInstalledOrPending(AssetType::SoundGraphSound);
    Serializers()[AssetType::Animation] = std::make_unique<AnimationAssetSerializer>();
    Serializers()[AssetType::AnimationGraph] = std::make_unique<AnimationGraphAssetSerializer>();
    for (AssetType type : { AssetType::ScriptFile, AssetType::ConvexHull })
        Serializers()[type] = std::make_unique<PendingAssetSerializer>();
    Serializers()[AssetType::MujocoScene] = std::make_unique<MujocoSceneSerializer>();
    Serializers()[AssetType::Motion] = std::make_unique<MotionAssetSerializer>();
    Serializers()[AssetType::MotionGraph] = std::make_unique<MotionGraphAssetSerializer>();
    for (AssetType type : { AssetType::OnnxModel, AssetType::ParquetFile })
        Serializers()[type] = std::make_unique<PendingAssetSerializer>();
}

void AssetImporter::Shutdown() { Serializers().clear(); }

void AssetImporter::SetSerializerFactory(AssetType type, SerializerFactory factory)
{
    Factories()[type] = factory;
    if (!Serializers().empty())
        Serializers()[type] = MakeInstalledOrPending(type);
}

void AssetImporter::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset)
{
    if (!FindOrWarn(metadata.Type))
        return;
    if (const AssetSerializer* serializer = Find(asset->GetAssetType()))
        serializer->Serialize(metadata, asset);
}

void AssetImporter::SerializeAsset(const Ref<Asset>& asset)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    const auto* editor = dynamic_cast<const EditorAssetManager*>(manager.Raw());
    if (!editor)
        return;
    Serialize(editor->GetMetadata(asset->Handle), asset);
}

bool AssetImporter::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset)
{
    const AssetSerializer* serializer = FindOrWarn(metadata.Type);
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
    const auto* serializer = dynamic_cast<const SceneAssetSerializer*>(Find(AssetType::Scene));
    return serializer ? serializer->DeserializeSceneFromAssetPack(stream, sceneInfo) : nullptr;
}

size_t AssetImporter::GetSerializerCount() { return Serializers().size(); }

void AssetImporter::SetSerializerForTesting(AssetType type, std::unique_ptr<AssetSerializer> serializer)
{
    if (serializer)
        Serializers()[type] = std::move(serializer);
    else
        Serializers().erase(type);
}

} // namespace Tovin
