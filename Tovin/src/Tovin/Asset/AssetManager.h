#pragma once

#include <source_location>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// Static facade over the active project's asset manager: each call takes a reference to the manager and
// forwards to the operation of the same name. With no active manager every handle is invalid and every
// look-up null.
class AssetManager {
public:
    // Converted to T without checking the asset's type; GetValidatedHandle checks it.
    template <typename T>
    static Ref<T> GetAsset(AssetHandle handle) { return GetAssetBase(handle).template UncheckedAs<T>(); }

    // The asset when it is in memory (IsReady), else a load is queued on the asset thread and the result is
    // not ready. Not ready and null without an active manager.
    static AsyncAssetResult GetAssetAsync(AssetHandle handle);
    static bool IsAssetHandleValid(AssetHandle handle);
    static Ref<Asset> GetMemoryAsset(AssetHandle handle);
    static void RemoveAsset(AssetHandle handle);

    // An asset without a handle gets a fresh one first. Returns the handle; 0, with nothing entered, for a null
    // asset or when no manager is active.
    template <typename T>
    static AssetHandle AddMemoryOnlyAsset(Ref<T> asset) { return AddMemoryOnlyAssetBase(Ref<Asset>(asset)); }

    // The handle when it names an asset of the expected type, else 0 after an error naming the caller (tag
    // "AssetManager"); 0 stays 0 without a message. Under the runtime manager the type query loads the asset.
    static AssetHandle GetValidatedHandle(AssetType expected, AssetHandle handle,
                                          std::source_location caller = std::source_location::current());

    // The shared stand-in handed out while an asset of the type loads: the white texture, the empty
    // environment or the default font; null for every other type. Any thread.
    static Ref<Asset> GetPlaceholderAsset(AssetType type);
    // The renderer installs the makers of its placeholders at start-up, before any asset thread runs; a
    // maker runs only when a placeholder is asked for.
    using PlaceholderFactory = Ref<Asset> (*)();
    static void SetPlaceholderFactory(AssetType type, PlaceholderFactory factory);

    // Forwards to the active manager; nothing happens without one.
    static void RegisterDependency(AssetHandle dependency, AssetHandle handle);
    static void DeregisterDependency(AssetHandle dependency, AssetHandle handle);

private:
    static Ref<Asset> GetAssetBase(AssetHandle handle);
    static AssetHandle AddMemoryOnlyAssetBase(Ref<Asset> asset);
};

} // namespace Tovin
