/*
 * Resolves an asset handle to a source name by one of two routes, chosen by the runtime mode: the
 * handle's digits, or a file path from the asset manager.
 */
#include "Tovin/Audio/SoundSource.h"

#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Audio {

std::optional<std::string> FindSoundSourceName(AssetHandle handle, AssetType expected, const ResourceManager* bankOwner)
{
    if (handle == 0)
        return std::nullopt;
    if (RuntimeMode::IsRuntime()) {
        // Without a bankOwner the digits are returned unchecked; a bankOwner that has no bank
        // loaded counts as not holding the handle.
        if (bankOwner) {
            const Ref<SoundBank>& bank = bankOwner->GetSoundBank();
            if (!bank || !bank->Contains(handle))
                return std::nullopt;
        }
        return std::to_string(uint64_t(handle));
    }
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (!manager || manager->GetAssetType(handle) != expected)
        return std::nullopt;
    // Only the editor's asset manager can map a handle to a path, so another kind yields no name.
    auto* editor = dynamic_cast<EditorAssetManager*>(manager.Raw());
    if (!editor)
        return std::nullopt;
    const std::optional<std::filesystem::path> path = editor->GetFileSystemPathFromHandle(handle);
    if (!path)
        return std::nullopt;
    return path->string();
}

} // namespace Tovin::Audio
