#pragma once

#include <filesystem>
#include <unordered_set>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Asset/AssetPackFile.h"

namespace Tovin {

class Scene;

// The player's source of every asset, scene and the project's script assembly ("AssetPack.tap"). Only the
// index is read at load; every later read opens its own reader on the file, so the main thread and the asset
// thread may load at the same time. The index never changes after Load.
class AssetPack : public RefCounted {
public:
    explicit AssetPack(std::filesystem::path path) : m_Path(std::move(path)) {}

    // Null after "Failed to load asset pack '{path}'" (tag "AssetPack") when the index cannot be read.
    static Ref<AssetPack> Load(const std::filesystem::path& path);
    // False for a missing file, a wrong magic or version, or a damaged index (counts or records that do not
    // fit in the file, named with their byte offset).
    static bool DeserializeIndex(const std::filesystem::path& path, AssetPackFile& file);

    // The asset's record under the given scene, else under the lowest scene handle that lists it. Null when no
    // scene lists it or its serializer cannot read it. The asset gets the requested handle.
    Ref<Asset> LoadAsset(AssetHandle sceneHandle, AssetHandle assetHandle) const;

    // The scene of the pack's scene table, with its handle set; null when absent or unreadable. Callers
    // instantiate it where the scene model is visible.
    template <typename TScene = Scene>
    Ref<TScene> LoadScene(AssetHandle sceneHandle) const { return LoadSceneAsset(sceneHandle).template As<TScene>(); }
    Ref<Asset> LoadSceneAsset(AssetHandle sceneHandle) const;

    // The script assembly; the caller releases it. Empty, with an error, when the record does not match the
    // index.
    Buffer ReadAppBinary() const;

    bool IsAssetHandleValid(AssetHandle handle) const { return m_HandleIndex.contains(handle); }
    // The type the index records; None for a handle it does not list.
    AssetType GetAssetType(AssetHandle sceneHandle, AssetHandle assetHandle) const;
    uint64_t GetBuildVersion() const { return m_File.Header.BuildVersion; }

    const AssetPackFile& GetFile() const { return m_File; }
    const std::filesystem::path& GetPath() const { return m_Path; }

private:
    const AssetPackAssetInfo* FindAssetInfo(AssetHandle sceneHandle, AssetHandle assetHandle) const;

    std::filesystem::path m_Path;
    AssetPackFile m_File;
    std::unordered_set<AssetHandle> m_HandleIndex; // every scene and asset handle of the index
};

} // namespace Tovin
