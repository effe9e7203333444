#pragma once

#include <filesystem>

#include "Tovin/Core/Ref.h"
#include "Tovin/Project/ProjectConfig.h"

namespace Tovin {

class AssetManagerBase;
class AssetPack;

// An opened project. One is active at a time; the active project and its asset manager are main-thread
// state, read by every user of project paths and by the asset-manager facade.
class Project : public RefCounted {
public:
    Project();
    ~Project() override;

    ProjectConfig Config;
    // The audio system's table of named commands (an AudioCommandRegistry, Audio/AudioCommandRegistry.h),
    // made empty with the project by the audio system's creation hook (ProjectServices::AddCreate); the
    // project only owns it. Null where no audio system is installed.
    Ref<RefCounted> AudioCommands;

    static Ref<Project> GetActive();
    static Ref<AssetManagerBase> GetAssetManager();
    // ProjectDirectory / AssetDirectory of the active project; empty without one.
    static std::filesystem::path GetAssetDirectory();

    // Main thread. Makes the project active in the player with a new pack-based asset manager over `pack`,
    // then starts physics, project audio, the audio command registry and the script runtime. A project that
    // was active is replaced: its manager is released without Shutdown (its destructor stops its asset
    // thread) and its services are stopped first. The physics backend setting is left as it is.
    static void SetActiveRuntime(Ref<Project> project, Ref<AssetPack> pack);
    // Main thread. A project that was active is cleared first: its manager's Shutdown (asset thread joined,
    // every asset unloaded; the editor manager writes its registry file), then the script runtime, physics
    // and the audio command registry go down. A non-null project then becomes active for editing: the
    // physics backend setting from its configuration, a new EditorAssetManager over its asset directory,
    // then physics, project audio, the audio command registry and the script runtime. With null and no
    // active project nothing happens.
    static void SetActive(Ref<Project> project);

    // The bare references behind GetActive and GetAssetManager, without starting or stopping any service.
    static void SetActiveProject(Ref<Project> project);
    static void SetActiveAssetManager(Ref<AssetManagerBase> manager);
};

} // namespace Tovin
