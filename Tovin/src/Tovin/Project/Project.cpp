#include "Tovin/Project/Project.h"

#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Serialization/AssetPack.h"

namespace Tovin {

namespace {
    Ref<Project> s_ActiveProject;
    Ref<AssetManagerBase> s_AssetManager;

    void StartProjectServices()
    {
        PhysicsSystem::Init();
        MiniAudioEngine::OnProjectLoaded();
        AudioCommandRegistry::Init(s_ActiveProject->AudioCommands);
        ScriptEngine::GetMutable().InitializeRuntime(s_ActiveProject);
    }

    void StopProjectServices()
    {
        ScriptEngine::GetMutable().ShutdownRuntime();
        PhysicsSystem::Shutdown();
        AudioCommandRegistry::Shutdown();
    }
}

Project::Project() : AudioCommands(Ref<AudioCommandRegistry>::Create()) {}

Project::~Project() = default;

Ref<Project> Project::GetActive() { return s_ActiveProject; }

Ref<AssetManagerBase> Project::GetAssetManager() { return s_AssetManager; }

std::filesystem::path Project::GetAssetDirectory()
{
    if (!s_ActiveProject)
        return {};
    return s_ActiveProject->Config.ProjectDirectory / s_ActiveProject->Config.AssetDirectory;
}

void Project::SetActiveRuntime(Ref<Project> project, Ref<AssetPack> pack)
{
    if (s_ActiveProject) {
        s_AssetManager = nullptr;
        StopProjectServices();
    }
    s_ActiveProject = std::move(project);
    if (!s_ActiveProject)
        return;

    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    s_AssetManager = manager;
    manager->SetAssetPack(std::move(pack));
    StartProjectServices();
}

void Project::SetActive(Ref<Project> project)
{
    if (s_ActiveProject) {
        if (s_AssetManager)
            s_AssetManager->Shutdown();
        s_AssetManager = nullptr;
        StopProjectServices();
    }
    s_ActiveProject = std::move(project);
    if (!s_ActiveProject)
        return;

    PhysicsSystem::SetPhysicsAPIType(s_ActiveProject->Config.PhysicsAPIType);
    s_AssetManager = Ref<EditorAssetManager>::Create();
    StartProjectServices();
}

void Project::SetActiveProject(Ref<Project> project) { s_ActiveProject = std::move(project); }

void Project::SetActiveAssetManager(Ref<AssetManagerBase> manager) { s_AssetManager = std::move(manager); }

} // namespace Tovin
