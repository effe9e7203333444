#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

class Animation;

// One clip of a mesh source, played on a target mesh: the asset names both by handle, with the clip's name,
// the root-motion settings it is built with and a playback speed. Does not change once made; a reload
// replaces it.
class AnimationAsset : public Asset {
public:
    // A mask component is set when its float is not 0.
    AnimationAsset(AssetHandle animationSource, AssetHandle skeletonMesh, std::string_view animationName = {},
                   bool extractRootMotion = false, uint32_t rootBoneIndex = 0,
                   const glm::vec3& rootTranslationMask = glm::vec3(0.0f),
                   const glm::vec3& rootRotationMask = glm::vec3(0.0f), bool discardRootMotion = false,
                   float playbackSpeed = 1.0f);

    static AssetType GetStaticType() { return AssetType::Animation; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    // A changed source reloads this asset through the active asset manager.
    void OnDependencyUpdated(AssetHandle handle) override;

    // The clip built for the mesh's skeleton, owned by the source's clip cache; null when the source or the
    // mesh is not available, the mesh has no skeleton or the source cannot provide the clip.
    const Animation* GetAnimation() const;

    // The mesh source holding the clip.
    AssetHandle GetAnimationSource() const { return m_AnimationSource; }
    // The mesh whose skeleton the clip is played on.
    AssetHandle GetSkeletonMesh() const { return m_SkeletonMesh; }
    AssetHandle GetMeshHandle() const { return m_SkeletonMesh; }
    const std::string& GetAnimationName() const { return m_AnimationName; }
    const glm::bvec3& GetRootTranslationMask() const { return m_RootTranslationMask; }
    const glm::bvec3& GetRootRotationMask() const { return m_RootRotationMask; }
    bool GetExtractRootMotion() const { return m_ExtractRootMotion; }
    bool GetDiscardRootMotion() const { return m_DiscardRootMotion; }
    uint32_t GetRootBoneIndex() const { return m_RootBoneIndex; }
    float GetPlaybackSpeed() const { return m_PlaybackSpeed; }

private:
    glm::bvec3 m_RootTranslationMask;
    glm::bvec3 m_RootRotationMask;
    AssetHandle m_AnimationSource;
    AssetHandle m_SkeletonMesh;
    std::string m_AnimationName;
    uint32_t m_RootBoneIndex;
    float m_PlaybackSpeed;
    bool m_ExtractRootMotion;
    bool m_DiscardRootMotion;
};

} // namespace Tovin
