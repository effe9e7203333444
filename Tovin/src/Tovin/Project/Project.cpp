#include "Tovin/Project/Project.h"

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Audio/AudioCommandRegistry.h"

namespace Tovin {

namespace {
    Ref<Project> s_ActiveProject;
    Ref<AssetManagerBase> s_AssetManager;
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

void Project::SetActiveProject(Ref<Project> project) { s_ActiveProject = std::move(project); }

void Project::SetActiveAssetManager(Ref<AssetManagerBase> manager) { s_AssetManager = std::move(manager); }

} // namespace Tovin
