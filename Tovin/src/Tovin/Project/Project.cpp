/*
 * Holds the active project and its asset manager, and switches both when a project opens or
 * closes. Other systems take part through lists of plain function pointers, which run in the order
 * they were added: create hooks from the Project constructor, configure and start hooks as a
 * project becomes active, stop hooks before it is replaced, and file-read hooks when
 * ProjectServices::FileRead is called. SetActiveRuntime and SetActive both close the old project
 * before they store the new one.
 */
#include "Tovin/Project/Project.h"

#include <vector>

#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/ProjectServices.h"
#include "Tovin/Asset/AssetPack.h"

namespace Tovin {

namespace {
    Ref<Project> s_ActiveProject;
    Ref<AssetManagerBase> s_AssetManager;

    struct ServiceLists {
        std::vector<ProjectServices::StartFn> Starts;
        std::vector<ProjectServices::StopFn> Stops;
        std::vector<ProjectServices::StartFn> Configures;
        std::vector<ProjectServices::CreateFn> Creates;
        std::vector<ProjectServices::FileReadFn> FileReads;
    };

    // Built on first use, so hooks can be added from static initialisers in other files, whatever
    // order those run in.
    ServiceLists& Services()
    {
        static ServiceLists s_Services;
        return s_Services;
    }

    void StartProjectServices() { ProjectServices::Start(s_ActiveProject); }

    void StopProjectServices() { ProjectServices::Stop(); }
}

void ProjectServices::AddStart(StartFn start) { Services().Starts.push_back(start); }
void ProjectServices::AddStop(StopFn stop) { Services().Stops.push_back(stop); }
void ProjectServices::AddConfigure(StartFn configure) { Services().Configures.push_back(configure); }
void ProjectServices::AddCreate(CreateFn create) { Services().Creates.push_back(create); }
void ProjectServices::AddFileRead(FileReadFn read) { Services().FileReads.push_back(read); }

void ProjectServices::Start(const Ref<Project>& project)
{
    for (StartFn start : Services().Starts)
        start(project);
}

void ProjectServices::Stop()
{
    for (StopFn stop : Services().Stops)
        stop();
}

void ProjectServices::Configure(const Ref<Project>& project)
{
    for (StartFn configure : Services().Configures)
        configure(project);
}

void ProjectServices::FileRead(const ProjectFile& file)
{
    for (FileReadFn read : Services().FileReads)
        read(file);
}

Project::Project()
{
    // The members exist by now, so a hook sees Config with its defaults; hooks added later miss
    // this project.
    for (ProjectServices::CreateFn create : Services().Creates)
        create(*this);
}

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
        // The stop hooks still find the outgoing project through GetActive, but GetAssetManager
        // already returns null.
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

    // Configure hooks run before the editor manager is created and before the start hooks, which
    // can therefore rely on what was configured.
    ProjectServices::Configure(s_ActiveProject);
    s_AssetManager = Ref<EditorAssetManager>::Create();
    StartProjectServices();
}

void Project::SetActiveProject(Ref<Project> project) { s_ActiveProject = std::move(project); }

void Project::SetActiveAssetManager(Ref<AssetManagerBase> manager) { s_AssetManager = std::move(manager); }

} // namespace Tovin
