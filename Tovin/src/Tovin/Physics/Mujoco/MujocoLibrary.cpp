/*
 * Wraps MuJoCo's version calls and routes its process-wide message callbacks into the engine log;
 * registering plug-ins does nothing beyond installing those callbacks.
 */
#include "Tovin/Physics/Mujoco/MujocoLibrary.h"

#include <mutex>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
    std::optional<int> s_HeaderVersionOverride;
}

int MujocoLibrary::Version() { return mj_version(); }
std::string MujocoLibrary::VersionString() { return mj_versionString(); }

// An override, once set, wins over the compiled-in number until it is cleared with nullopt.
int MujocoLibrary::HeaderVersion() { return s_HeaderVersionOverride.value_or(mjVERSION_HEADER); }
void MujocoLibrary::OverrideHeaderVersion(std::optional<int> version) { s_HeaderVersionOverride = version; }

void MujocoLibrary::InstallMessageHandlers()
{
    static std::once_flag s_Installed;
    std::call_once(s_Installed, [] {
        mju_user_warning = [](const char* message) { TV_CORE_WARN_TAG("Mujoco", "{}", message); };
        // MuJoCo does not expect its error handler to return, so this one ends in FatalError.
        mju_user_error = [](const char* message) {
            TV_CORE_FATAL_TAG("Mujoco", "MuJoCo error: {}", message);
            FatalError();
        };
    });
}

void MujocoLibrary::RegisterBuiltinPlugins() { InstallMessageHandlers(); }
int MujocoLibrary::GetPluginCount() { return 0; }
std::string MujocoLibrary::GetPluginName(int slot) { return {}; }

} // namespace Tovin
