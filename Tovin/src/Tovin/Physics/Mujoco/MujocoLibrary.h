#pragma once

#include <optional>
#include <string>

namespace Tovin {

// The few library-wide calls start-up makes into MuJoCo. The distribution's MuJoCo has no plug-in
// API, so plug-in registration does nothing and the count is 0 there.
class MujocoLibrary {
public:
    // The linked library's version number (222 for 2.2.2) and text ("2.2.2").
    static int Version();
    static std::string VersionString();
    // The number of the headers the engine was compiled against, unless a test put another in its place.
    static int HeaderVersion();
    static void OverrideHeaderVersion(std::optional<int> version);

    // Routes MuJoCo's warnings into the log (tag "Mujoco") and its errors into the engine's fatal exit,
    // instead of MuJoCo's own handlers, which write MUJOCO_LOG.TXT into the working directory. Once per process.
    static void InstallMessageHandlers();

    // Registers the built-in signed-distance-field plug-ins ("mujoco.sdf.bolt", ".bottle", ".bottlecap", ".nut").
    static void RegisterBuiltinPlugins();
    static int GetPluginCount();
    static std::string GetPluginName(int slot);
};

} // namespace Tovin
