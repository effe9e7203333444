#include <filesystem>

#include "InternalCalls.g.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Script/ScriptCall.h"

// The current scene and the switch to another. A switch only asks the scene's transition callback, which
// the runtime layer carries out later: the calling script runs on in the old scene until then.
namespace Tovin::InternalCalls {

// A file under the project's asset directory, scene or not; a null path is refused.
int32_t SceneManager_IsSceneValid(Brenn::String path)
{
    ScriptCall call("SceneManager_IsSceneValid");
    if (!call.NotNull(path, "path") || !Project::GetActive())
        return 0;
    std::error_code error;
    return std::filesystem::exists(Project::GetAssetDirectory() / std::string(path), error) ? 1 : 0;
}

// Only a handle the asset manager knows is loaded to answer.
int32_t SceneManager_IsSceneIDValid(uint64_t scene)
{
    return AssetManager::IsAssetHandleValid(scene) && AssetManager::GetAsset<Asset>(scene) ? 1 : 0;
}

// Without a scene, or for a handle the asset manager does not know: nothing.
void SceneManager_LoadScene(uint64_t scene)
{
    ScriptCall call("SceneManager_LoadScene");
    Scene* current = call.SceneIfAny();
    if (current && AssetManager::IsAssetHandleValid(scene))
        current->OnSceneTransition(scene);
}

// Only a handle of a scene asset switches.
void SceneManager_LoadSceneByID(uint64_t scene)
{
    ScriptCall call("SceneManager_LoadSceneByID");
    Scene* current = call.Scene();
    if (!current || scene == 0)
        return;
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (manager && manager->GetAssetType(scene) == AssetType::Scene)
        current->OnSceneTransition(scene);
}

uint64_t SceneManager_GetCurrentSceneID()
{
    ScriptCall call("SceneManager_GetCurrentSceneID");
    Scene* scene = call.SceneIfAny();
    return scene ? uint64_t(scene->GetUUID()) : 0;
}

Brenn::String SceneManager_GetCurrentSceneName()
{
    ScriptCall call("SceneManager_GetCurrentSceneName");
    Scene* scene = call.SceneIfAny();
    return Brenn::String::New(scene ? scene->GetName() : std::string());
}

} // namespace Tovin::InternalCalls
