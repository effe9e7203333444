#pragma once

namespace Tovin {

// The renderer's asset kinds: the serializers of meshes, static meshes, mesh sources, materials and clips
// for the asset importer, the placeholders the asset managers hand out while a texture, environment or font
// loads, and the editor manager's reloads of meshes and clips through their sources. The systems' start-up
// installs them.
struct RendererAssetKinds {
    static void Install();
};

} // namespace Tovin
