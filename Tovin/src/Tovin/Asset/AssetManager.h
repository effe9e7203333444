#pragma once

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// Static facade over the active project's asset manager.
class AssetManager {
public:
    // The shared stand-in handed out while an asset of the type loads: the white texture, the empty
    // environment or the default font; null for every other type. Any thread.
    static Ref<Asset> GetPlaceholderAsset(AssetType type);

    // Forwards to the active manager; nothing happens without one.
    static void RegisterDependency(AssetHandle dependency, AssetHandle handle);
};

} // namespace Tovin
