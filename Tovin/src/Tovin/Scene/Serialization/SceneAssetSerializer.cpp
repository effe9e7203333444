/*
 * Connects the asset importer to the scene serializer by choosing the Scene that each operation
 * reads or writes. Saving writes the given scene to its asset path, while packing loads that file
 * into a temporary scene and writes this one to the pack. Loading an asset reads no file, and a
 * scene from the pack is filled at once.
 */
#include "Tovin/Scene/Serialization/SceneAssetSerializer.h"

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Asset/AssetPackFile.h"

namespace Tovin {

namespace {

// Gives NullAssetMetadata when the project's asset manager is not the editor's.
AssetMetadata GetEditorMetadata(AssetHandle handle)
{
    const auto* editor = dynamic_cast<const EditorAssetManager*>(Project::GetAssetManager().Raw());
    return editor ? editor->GetMetadata(handle) : NullAssetMetadata;
}

} // namespace

void SceneAssetSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    // Without a confined path nothing is written, and no error is logged here.
    if (const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata))
        SceneSerializer(asset.As<Scene>()).Serialize(*path);
}

bool SceneAssetSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    Ref<Scene> scene = Ref<Scene>::Create("SceneAsset", false, false);
    scene->Handle = metadata.Handle;
    asset = scene;
    return true;
}

bool SceneAssetSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    const AssetMetadata metadata = GetEditorMetadata(handle);
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    if (!path)
        return false;
    // Lives only for this call, so packing leaves open scenes as they are.
    Ref<Scene> scene = Ref<Scene>::Create("AssetPackTemp", true, false);
    SceneSerializer serializer(scene);
    if (!serializer.Deserialize(*path))
        return false;
    AssetPackSceneInfo sceneInfo;
    if (!serializer.SerializeToAssetPack(stream, sceneInfo))
        return false;
    // The importer gets the place and size that the scene serializer recorded, length prefix
    // included.
    info.Offset = sceneInfo.PackedOffset;
    info.Size = sceneInfo.PackedSize;
    return true;
}

Ref<Asset> SceneAssetSerializer::DeserializeFromAssetPack(StreamReader&, const AssetPackAssetInfo& info) const
{
    TV_CORE_ERROR_TAG("AssetPack", "The asset record at {} is read as a scene, but scenes are read from the pack's scene table",
                      info.PackedOffset);
    return nullptr;
}

Ref<Asset> SceneAssetSerializer::DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo) const
{
    Ref<Scene> scene = Ref<Scene>::Create("UntitledScene", false, true);
    // A failed read can leave the scene partly filled, so it is dropped instead of returned.
    if (!SceneSerializer(scene).DeserializeFromAssetPack(stream, sceneInfo))
        return nullptr;
    return scene;
}

} // namespace Tovin
