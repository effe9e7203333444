#pragma once

#include <filesystem>

#include "Tovin/Core/Ref.h"
#include "Tovin/Project/ProjectConfig.h"

namespace Tovin {

class AssetManagerBase;
class AudioCommandRegistry;

// An opened project. One is active at a time; the active project and its asset manager are main-thread
// state, read by every user of project paths and by the asset-manager facade.
class Project : public RefCounted {
public:
    Project();
    ~Project() override;

    ProjectConfig Config;
    Ref<AudioCommandRegistry> AudioCommands; // created empty; the audio engine fills it

    static Ref<Project> GetActive();
    static Ref<AssetManagerBase> GetAssetManager();
    // ProjectDirectory / AssetDirectory of the active project; empty without one.
    static std::filesystem::path GetAssetDirectory();

    // The bare references behind GetActive and GetAssetManager; activation sets them together with
    // starting and stopping the project's services.
    static void SetActiveProject(Ref<Project> project);
    static void SetActiveAssetManager(Ref<AssetManagerBase> manager);
};

} // namespace Tovin
