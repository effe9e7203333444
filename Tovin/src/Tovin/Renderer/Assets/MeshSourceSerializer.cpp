/*
 * Turns a model file into a mesh source while the editor's asset manager is active, and hands
 * asset pack reads and writes straight on to MeshSourcePack. Loading resolves the metadata to a
 * file path, runs the importer on it and stamps the result with the asset's handle.
 */
#include "Tovin/Renderer/Assets/MeshSourceSerializer.h"

#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/MeshSourcePack.h"

namespace Tovin {

bool MeshSourceSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // The Ref above keeps the manager alive while this raw pointer is in use; the cast gives null
    // under another kind of manager.
    auto* editor = dynamic_cast<EditorAssetManager*>(manager.Raw());
    if (!editor)
        return false;
    const std::optional<std::filesystem::path> path = editor->GetFileSystemPath(metadata);
    if (!path)
        return false;
    Ref<MeshSource> source = AssimpMeshImporter(*path, metadata.Handle).ImportToMeshSource();
    if (!source)
        return false;
    source->Handle = metadata.Handle;
    asset = source;
    return true;
}

bool MeshSourceSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    return MeshSourcePack::Write(handle, stream, info);
}

Ref<Asset> MeshSourceSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    return MeshSourcePack::Read(stream, info);
}

} // namespace Tovin
