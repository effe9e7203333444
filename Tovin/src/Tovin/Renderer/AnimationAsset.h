#pragma once

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// One clip of a mesh source, played on a target mesh: the asset names both by handle.
class AnimationAsset : public Asset {
public:
    AnimationAsset(AssetHandle animationSource, AssetHandle mesh) : m_AnimationSource(animationSource), m_Mesh(mesh) {}

    static AssetType GetStaticType() { return AssetType::Animation; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    // A changed source reloads this asset through the active asset manager.
    void OnDependencyUpdated(AssetHandle handle) override;

    // The mesh source holding the clip.
    AssetHandle GetAnimationSource() const { return m_AnimationSource; }
    // The mesh whose skeleton the clip is played on.
    AssetHandle GetMeshHandle() const { return m_Mesh; }

private:
    AssetHandle m_AnimationSource;
    AssetHandle m_Mesh;
};

} // namespace Tovin
