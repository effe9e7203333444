#pragma once

#include <cstdint>
#include <filesystem>

namespace Tovin {

// Editor preferences kept in "Config/EditorApplicationSettings.yaml". The runtime reads none of them;
// it loads them at application construction and writes them back unchanged at destruction, so the file
// round-trips. Main thread only.
struct EditorApplicationSettings {
    bool ShowHiddenFields = false;
    uint32_t DebuggerListenPort = 2550;
    bool ShowAssetTypes = true;
    uint32_t ThumbnailSize = 128;
    bool SimpleUX = true;
    bool AdvancedMode = false;
    bool HighlightUnsetMeshes = true;
    bool InstantiatePrefabOnCreation = true;
    float TranslationSnapValue = 0.5f;
    float RotationSnapValue = 45.0f;
    float ScaleSnapValue = 0.5f;
    bool SidebarOpen = false;
    bool BottomBarOpen = false;
    bool RightBarOpen = false;
    bool MujocoForceToolEnabled = false;
    float MujocoForcePerMeter = 100.0f;
    float MujocoForceToolDragCoefficient = 10.0f;
    float MujocoMaxForce = 1500.0f;
    float MujocoTorquePerMeter = 50.0f;
    float MujocoMaxTorque = 600.0f;
    bool MujocoDrawForceDebug = true;
    bool MujocoRelativeForce = true;

    static EditorApplicationSettings& Get();

    // Binds the file below the absolute form of `directory` (created when missing) and loads it.
    static void Init(const std::filesystem::path& directory = "Config");
    // A missing file is written with the current values; a file that is not valid YAML is reported,
    // leaves the values as they are and turns the next Serialize into a no-op, so it is not overwritten.
    static void Deserialize();
    // A file that cannot be opened for writing is silently not written.
    static void Serialize();

    static const std::filesystem::path& GetSettingsPath();
};

} // namespace Tovin
