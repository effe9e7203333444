/*
 * Opens an asset pack by reading its index once, then serves single records from the file on
 * demand. Load must succeed first: it fills the index and a flat set of all scene and asset
 * handles, which answers validity queries without walking the scenes. Asset reads go through
 * FindAssetInfo to get a record's position, then hand a newly opened stream and that record to
 * AssetImporter, which picks the serializer. The const members change nothing in the pack, so they
 * share no stream position.
 */
#include "Tovin/Asset/AssetPack.h"

#include <cstring>
#include <vector>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Asset/AssetPackIndexReader.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

// Fills file while reading, so after a false return it may hold the header and some of the scenes;
// Load drops the whole pack in that case.
bool AssetPack::DeserializeIndex(const std::filesystem::path& path, AssetPackFile& file)
{
    TV_CORE_TRACE_TAG("AssetPack", "Deserializing Asset Pack from {}", path.string());
    FileStreamReader stream(path);
    if (!stream.IsStreamGood())
        return false;
    AssetPackIndexReader reader(stream, path);
    if (!reader.Read(file))
        return false;
    TV_CORE_TRACE_TAG("AssetPack", "Deserialized index with {} scenes from AssetPack", reader.GetSceneCount());
    return true;
}

Ref<AssetPack> AssetPack::Load(const std::filesystem::path& path)
{
    Ref<AssetPack> pack = Ref<AssetPack>::Create(path);
    if (!DeserializeIndex(path, pack->m_File)) {
        TV_CORE_ERROR_TAG("AssetPack", "Failed to load asset pack '{}'", path.string());
        return nullptr;
    }
    // An upper bound for the reserve, since an asset used by several scenes is counted for each.
    // Two scenes with 3 assets each, one of them shared, reserve 2 + 6 = 8 places for 7 distinct
    // handles.
    size_t handleCount = pack->m_File.Index.Scenes.size();
    for (const auto& [sceneHandle, scene] : pack->m_File.Index.Scenes)
        handleCount += scene.Assets.size();
    pack->m_HandleIndex.reserve(handleCount);
    for (const auto& [sceneHandle, scene] : pack->m_File.Index.Scenes) {
        pack->m_HandleIndex.insert(sceneHandle);
        for (const auto& [assetHandle, info] : scene.Assets)
            pack->m_HandleIndex.insert(assetHandle);
    }
    return pack;
}

const AssetPackAssetInfo* AssetPack::FindAssetInfo(AssetHandle sceneHandle, AssetHandle assetHandle) const
{
    const auto& scenes = m_File.Index.Scenes;
    if (sceneHandle != 0) {
        if (auto scene = scenes.find(sceneHandle); scene != scenes.end()) {
            if (auto asset = scene->second.Assets.find(assetHandle); asset != scene->second.Assets.end())
                return &asset->second;
        }
    }
    // Reached for scene handle 0, an unknown scene, or a scene that does not list the asset. The
    // map iterates in ascending handle order, so the result is the same on every call.
    for (const auto& [handle, scene] : scenes) {
        if (auto asset = scene.Assets.find(assetHandle); asset != scene.Assets.end())
            return &asset->second;
    }
    return nullptr;
}

Ref<Asset> AssetPack::LoadAsset(AssetHandle sceneHandle, AssetHandle assetHandle) const
{
    const AssetPackAssetInfo* info = FindAssetInfo(sceneHandle, assetHandle);
    if (!info)
        return nullptr;
    FileStreamReader stream(m_Path);
    Ref<Asset> asset = AssetImporter::DeserializeFromAssetPack(stream, *info);
    if (asset)
        asset->Handle = assetHandle;
    return asset;
}

Ref<Asset> AssetPack::LoadSceneAsset(AssetHandle sceneHandle) const
{
    auto scene = m_File.Index.Scenes.find(sceneHandle);
    if (scene == m_File.Index.Scenes.end())
        return nullptr;
    FileStreamReader stream(m_Path);
    Ref<Asset> result = AssetImporter::DeserializeSceneFromAssetPack(stream, scene->second);
    if (result)
        result->Handle = sceneHandle;
    return result;
}

Buffer AssetPack::ReadAppBinary() const
{
    const auto& index = m_File.Index;
    FileStreamReader stream(m_Path);
    stream.SetStreamPosition(index.PackedAppBinaryOffset);
    Buffer buffer;
    stream.ReadBuffer(buffer);
    // The index size includes the 8-byte length field and buffer.Size does not: an index size of
    // 1008 matches a buffer of 1000 bytes. The test for at least 8 must come before the
    // subtraction, which is unsigned and would wrap to a huge number for a size of 3.
    if (stream.IsStreamGood() && index.PackedAppBinarySize >= 8 && buffer.Size == index.PackedAppBinarySize - 8)
        return buffer;

    TV_CORE_ERROR_TAG("AssetPack", "Damaged app binary record in asset pack '{}' at byte {}: the index gives {} bytes with its length, the record {}",
                      m_Path.string(), index.PackedAppBinaryOffset, index.PackedAppBinarySize,
                      stream.IsStreamGood() ? fmt::format("{} bytes", buffer.Size + 8) : std::string("does not fit in the file"));
    // Released here because the caller gets an empty Buffer and has no way to free this one.
    buffer.Release();
    return {};
}

AssetType AssetPack::GetAssetType(AssetHandle sceneHandle, AssetHandle assetHandle) const
{
    const AssetPackAssetInfo* info = FindAssetInfo(sceneHandle, assetHandle);
    return info ? info->Type : AssetType::None;
}

} // namespace Tovin
