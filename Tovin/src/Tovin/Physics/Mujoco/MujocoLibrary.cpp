#include "Tovin/Physics/Mujoco/MujocoLibrary.h"

#include <mujoco/mujoco.h>

namespace Tovin {

namespace {
    std::optional<int> s_HeaderVersionOverride;
}

int MujocoLibrary::Version() { return mj_version(); }
std::string MujocoLibrary::VersionString() { return mj_versionString(); }

int MujocoLibrary::HeaderVersion() { return s_HeaderVersionOverride.value_or(mjVERSION_HEADER); }
void MujocoLibrary::OverrideHeaderVersion(std::optional<int> version) { s_HeaderVersionOverride = version; }

void MujocoLibrary::RegisterBuiltinPlugins() {}
int MujocoLibrary::GetPluginCount() { return 0; }
std::string MujocoLibrary::GetPluginName(int slot) { return {}; }

} // namespace Tovin
