/*
 * Describes one clip by handles and settings and holds no clip data itself: a lookup resolves the
 * source and the mesh through the asset manager, then asks the source for the clip. The settings
 * are fixed in the constructor, so a changed dependency is answered by an asynchronous reload
 * under this asset's own handle.
 */
#include "Tovin/Renderer/AnimationAsset.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

// Floats become flags by a test against zero: a mask of (0.5, 0, -1) is stored as (true, false,
// true).
AnimationAsset::AnimationAsset(AssetHandle animationSource, AssetHandle skeletonMesh, std::string_view animationName,
                               bool extractRootMotion, uint32_t rootBoneIndex, const glm::vec3& rootTranslationMask,
                               const glm::vec3& rootRotationMask, bool discardRootMotion, float playbackSpeed)
    : m_RootTranslationMask(glm::notEqual(rootTranslationMask, glm::vec3(0.0f))),
      m_RootRotationMask(glm::notEqual(rootRotationMask, glm::vec3(0.0f))), m_AnimationSource(animationSource),
      m_SkeletonMesh(skeletonMesh), m_AnimationName(animationName), m_RootBoneIndex(rootBoneIndex),
      m_PlaybackSpeed(playbackSpeed), m_ExtractRootMotion(extractRootMotion), m_DiscardRootMotion(discardRootMotion)
{
}

void AnimationAsset::OnDependencyUpdated(AssetHandle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->ReloadDataAsync(Handle);
}

const Animation* AnimationAsset::GetAnimation() const
{
    // Both are fetched as plain assets so that the type can be compared before the cast; a handle
    // to another kind of asset gives null.
    Ref<Asset> source = AssetManager::GetAsset<Asset>(m_AnimationSource);
    Ref<Asset> mesh = AssetManager::GetAsset<Asset>(m_SkeletonMesh);
    if (!source || source->GetAssetType() != AssetType::MeshSource || !mesh || mesh->GetAssetType() != AssetType::Mesh)
        return nullptr;
    const Skeleton* skeleton = mesh.As<Mesh>()->GetSkeleton();
    if (!skeleton)
        return nullptr;
    return source.As<MeshSource>()->GetAnimation(m_AnimationName, skeleton, m_ExtractRootMotion, m_RootBoneIndex,
                                                 m_RootTranslationMask, m_RootRotationMask, m_DiscardRootMotion);
}

} // namespace Tovin
