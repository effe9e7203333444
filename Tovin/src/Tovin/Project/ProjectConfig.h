#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

struct ProjectConfig {
    std::filesystem::path AssetDirectory = "Assets"; // relative to ProjectDirectory
    std::filesystem::path AssetRegistryPath = std::filesystem::path("Assets") / "AssetRegistry.tvr";
    std::filesystem::path AudioCommandsRegistryPath = std::filesystem::path("Assets") / "AudioCommandsRegistry.tvr";
    uint32_t PhysicsAPIType = 0;                     // 0: the only physics backend
    std::filesystem::path ProjectDirectory;          // absolute; the project file's directory
    AssetHandle StartScene;                          // a fresh random handle until the project file sets it
    std::string NetworkListenAddress = "127.0.0.1";  // where a script's network server listens

    // Carried for the editor; nothing in the player reads them.
    std::string Name;
    std::filesystem::path MeshPath = std::filesystem::path("Assets") / "Meshes";
    std::filesystem::path MeshSourcePath = std::filesystem::path("Assets") / "Meshes" / "Source";
    std::filesystem::path ClientScriptPath = std::filesystem::path("Assets") / "Scripts" / "Client";
    std::filesystem::path ServerScriptPath = std::filesystem::path("Assets") / "Scripts" / "Server";
    std::filesystem::path ScriptBinariesPath = std::filesystem::path("Assets") / "Scripts" / "Binaries";
    std::filesystem::path ClientScriptModulePath;
    std::filesystem::path ServerScriptModulePath;
    std::string DefaultNamespace;
    std::string StartSceneName;
    bool AutoSave = true;
    uint32_t AutoSaveIntervalSeconds = 60;
};

} // namespace Tovin
