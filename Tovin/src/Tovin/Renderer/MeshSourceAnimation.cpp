/*
 * Looks up a mesh source's clips and, on a miss, imports them from the model file. GetAnimation
 * turns the name and root-motion settings into a key and tries the cache under the mutex; a source
 * read from a pack stops there. Otherwise the lock is dropped for the import and taken again to
 * store the result. A clip passes CheckedClip before it is handed out, and SetAnimation fills the
 * same cache directly.
 */
#include <optional>

#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

namespace {

// Null, with an error, for a clip whose tracks do not fit its skeleton. A clip without a buffer (one the
// pack could not read) is handed out as it is.
const Animation* CheckedClip(const Animation* clip, std::string_view name)
{
    const Skeleton* skeleton = clip->GetSkeleton();
    // A 20-bone skeleton needs 21 tracks. A clip with no skeleton has nothing to be compared with
    // and passes.
    if (!clip->GetCompressedTracks() || !skeleton || clip->GetNumTracks() == skeleton->GetBoneCount() + 1)
        return clip;
    TV_CORE_ERROR_TAG("Animation", "Animation '{0}' has {1} tracks, skeleton has {2} bones", name, clip->GetNumTracks(),
                      skeleton->GetBoneCount());
    return nullptr;
}

std::optional<std::filesystem::path> SourceFilePath(AssetHandle handle)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // A manager of another type fails the cast, and without a path nothing is imported.
    auto* editor = dynamic_cast<EditorAssetManager*>(manager.Raw());
    if (!editor)
        return std::nullopt;
    return editor->GetFileSystemPathFromHandle(handle);
}

} // namespace

void MeshSource::SetAnimation(uint64_t key, std::unique_ptr<Animation> animation)
{
    std::lock_guard lock(m_AnimationMutex);
    // Replacing a clip destroys the old one, so pointers GetAnimation gave out for this key die
    // with it.
    m_Animations[key] = std::move(animation);
}

const Animation* MeshSource::GetAnimation(std::string_view name, const Skeleton* skeleton, bool extractRootMotion,
                                          uint32_t rootBoneIndex, const glm::bvec3& rootTranslationMask,
                                          const glm::bvec3& rootRotationMask, bool discardRootMotion)
{
    const uint64_t key = MakeAnimationKey(name, extractRootMotion, rootBoneIndex, rootTranslationMask, rootRotationMask,
                                          discardRootMotion);
    {
        std::lock_guard lock(m_AnimationMutex);
        // A miss leaves a null entry under the key, so code that walks the cache has to skip null
        // clips.
        std::unique_ptr<Animation>& entry = m_Animations[key];
        if (entry) {
            if (!entry->GetSkeleton())
                entry->SetSkeleton(skeleton);
            return CheckedClip(entry.get(), name);
        }
        if (m_LoadedFromPack) {
            // The insert succeeds only for a new key, so a clip asked for every frame is logged
            // once.
            if (m_ReportedMisses.insert(key).second)
                TV_CORE_ERROR_TAG("Animation", "Animation '{0}' is not in the packed mesh source {1}", name,
                                  uint64_t(Handle));
            return nullptr;
        }
    }

    const std::optional<std::filesystem::path> path = SourceFilePath(Handle);
    if (!path)
        return nullptr;
    const bool translation[3] = {rootTranslationMask.x, rootTranslationMask.y, rootTranslationMask.z};
    const bool rotation[3] = {rootRotationMask.x, rootRotationMask.y, rootRotationMask.z};
    std::unique_ptr<Animation> imported;
    AssimpMeshImporter importer(*path);
    if (!importer.ImportAnimation(name, skeleton, extractRootMotion, rootBoneIndex, translation, rotation,
                                  discardRootMotion, imported) ||
        !imported)
        return nullptr;

    std::lock_guard lock(m_AnimationMutex);
    std::unique_ptr<Animation>& entry = m_Animations[key];
    // An entry already there wins, since callers may hold pointers to it; this import is then
    // discarded.
    if (!entry)
        entry = std::move(imported); // another thread may have filled it meanwhile
    if (!entry->GetSkeleton())
        entry->SetSkeleton(skeleton);
    return CheckedClip(entry.get(), name);
}

} // namespace Tovin
