#pragma once

namespace Tovin {

// The scene's asset kinds: the prefab and scene serializers of the asset importer, which the systems' start-up installs.
struct SceneAssetKinds {
    static void Install();
};

} // namespace Tovin
