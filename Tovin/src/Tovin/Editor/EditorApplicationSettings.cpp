/*
 * Keeps one process-wide set of editor settings in memory and mirrors it to a YAML file. Init must
 * run first, because it fixes the path that loading and saving share, and then loads. Loading
 * fills a copy and publishes it only when the whole read succeeded; a missing file is created from
 * the values in memory. Saving writes the complete set under the same key names the reader looks
 * up, unless the last load found a file it could not read.
 */
#include "Tovin/Editor/EditorApplicationSettings.h"

#include <fstream>
#include <sstream>

#include <yaml-cpp/yaml.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"

namespace Tovin {

namespace {
    EditorApplicationSettings s_Settings;
    std::filesystem::path s_SettingsPath;
    bool s_KeepFileOnSave = false; // the file on disk could not be parsed; do not replace it
    // A missing map or key, or a value that does not convert, gives the fallback.
    template <typename T>
    void Read(const YAML::Node& map, const char* key, T& field, T fallback)
    {
        // IsDefined has to come first: asking an invalid node, which is what a lookup of an absent
        // map returns, for its type throws. IsMap then keeps the key lookup away from scalars,
        // where it would throw too.
        field = map.IsDefined() && map.IsMap() ? map[key].as<T>(fallback) : fallback;
    }

    void ReadSettings(const YAML::Node& root, EditorApplicationSettings& settings);
}

void EditorApplicationSettings::Init(const std::filesystem::path& directory)
{
    // Made absolute once, so a later change of the working directory does not redirect saves.
    std::filesystem::path config = std::filesystem::absolute(directory);
    // The folder must exist before Deserialize, which may write the file at once; an output stream
    // does not create directories.
    if (!std::filesystem::exists(config))
        std::filesystem::create_directories(config);
    s_SettingsPath = config / "EditorApplicationSettings.yaml";
    // Cleared before loading, since Deserialize may set it again for the new path.
    s_KeepFileOnSave = false;
    Deserialize();
}

void EditorApplicationSettings::Deserialize()
{
    if (!std::filesystem::exists(s_SettingsPath)) {
        Serialize();
        return;
    }
    std::ifstream stream(s_SettingsPath);
    // Opening a directory as a stream can succeed on some platforms, hence the second test. A
    // failure here ends the process, unlike a parse error below.
    TV_CORE_VERIFY(stream.is_open() && std::filesystem::is_regular_file(s_SettingsPath));
    std::stringstream text;
    text << stream.rdbuf();

    try {
        YAML::Node data = YAML::Load(text.str());
        YAML::Node root = data.IsMap() ? data["EditorApplicationSettings"] : YAML::Node();
        // A map without this key changes nothing and does not block later saves.
        if (!root)
            return;
        // Reading into a copy keeps the live settings whole if a lookup throws halfway, for
        // example when the top key holds a scalar instead of a map. Starting from the current
        // values is what lets absent bar states survive the load.
        EditorApplicationSettings loaded = s_Settings;
        ReadSettings(root, loaded);
        s_Settings = loaded;
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR_TAG("Core", "Cannot read editor settings '{}': {}; keeping the current values and leaving the file as it is",
                          s_SettingsPath.string(), e.what());
        // From here on edits live in memory only, until the next Init clears the flag; calling
        // Deserialize again does not clear it.
        s_KeepFileOnSave = true;
    }
}

EditorApplicationSettings& EditorApplicationSettings::Get() { return s_Settings; }
const std::filesystem::path& EditorApplicationSettings::GetSettingsPath() { return s_SettingsPath; }

void EditorApplicationSettings::Serialize()
{
    if (s_KeepFileOnSave)
        return;
    const EditorApplicationSettings& s = s_Settings;
    YAML::Emitter out;
    // A single top-level key wraps all groups. Each key below must match its string in
    // ReadSettings: one renamed on one side only would load as its fallback every time.
    out << YAML::BeginMap << YAML::Key << "EditorApplicationSettings" << YAML::Value << YAML::BeginMap;

    out << YAML::Key << "MirelEditor" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "SimpleUX" << YAML::Value << s.SimpleUX;
    out << YAML::Key << "AdvancedMode" << YAML::Value << s.AdvancedMode;
    out << YAML::Key << "HighlightUnsetMeshes" << YAML::Value << s.HighlightUnsetMeshes;
    out << YAML::Key << "InstantiatePrefabOnCreation" << YAML::Value << s.InstantiatePrefabOnCreation;
    out << YAML::Key << "TranslationSnapValue" << YAML::Value << s.TranslationSnapValue;
    out << YAML::Key << "RotationSnapValue" << YAML::Value << s.RotationSnapValue;
    out << YAML::Key << "ScaleSnapValue" << YAML::Value << s.ScaleSnapValue;
    out << YAML::Key << "MujocoForceToolEnabled" << YAML::Value << s.MujocoForceToolEnabled;
    out << YAML::Key << "MujocoForcePerMeter" << YAML::Value << s.MujocoForcePerMeter;
    out << YAML::Key << "MujocoForceToolDragCoefficient" << YAML::Value << s.MujocoForceToolDragCoefficient;
    out << YAML::Key << "MujocoMaxForce" << YAML::Value << s.MujocoMaxForce;
    out << YAML::Key << "MujocoTorquePerMeter" << YAML::Value << s.MujocoTorquePerMeter;
    out << YAML::Key << "MujocoMaxTorque" << YAML::Value << s.MujocoMaxTorque;
    out << YAML::Key << "MujocoDrawForceDebug" << YAML::Value << s.MujocoDrawForceDebug;
    out << YAML::Key << "MujocoRelativeForce" << YAML::Value << s.MujocoRelativeForce;
    out << YAML::EndMap;

    out << YAML::Key << "SimpleUXBarStates" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "SidebarOpen" << YAML::Value << s.SidebarOpen;
    out << YAML::Key << "BottomBarOpen" << YAML::Value << s.BottomBarOpen;
    out << YAML::Key << "RightBarOpen" << YAML::Value << s.RightBarOpen;
    out << YAML::EndMap;

    out << YAML::Key << "Scripting" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "ShowHiddenFields" << YAML::Value << s.ShowHiddenFields;
    out << YAML::Key << "DebuggerListenPort" << YAML::Value << s.DebuggerListenPort;
    out << YAML::EndMap;

    out << YAML::Key << "ContentBrowser" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "ShowAssetTypes" << YAML::Value << s.ShowAssetTypes;
    out << YAML::Key << "ThumbnailSize" << YAML::Value << s.ThumbnailSize;
    out << YAML::EndMap;

    out << YAML::EndMap << YAML::EndMap;

    // Truncation happens only after the whole text has been built in memory.
    std::ofstream file(s_SettingsPath, std::ios::trunc);
    if (file)
        file << out.c_str();
}

namespace {
    // Taking the root as const matters: a lookup of an absent key then gives an invalid node and
    // does not add an entry to the tree.
    void ReadSettings(const YAML::Node& root, EditorApplicationSettings& s)
    {
        YAML::Node editor = root["MirelEditor"];
        Read(editor, "SimpleUX", s.SimpleUX, true);
        Read(editor, "AdvancedMode", s.AdvancedMode, false);
        Read(editor, "HighlightUnsetMeshes", s.HighlightUnsetMeshes, true);
        Read(editor, "TranslationSnapValue", s.TranslationSnapValue, 0.5f);
        Read(editor, "InstantiatePrefabOnCreation", s.InstantiatePrefabOnCreation, true);
        // The literal decides, not the value already in the copy: if 30 is current and the file
        // lacks this key, loading gives 45.
        Read(editor, "RotationSnapValue", s.RotationSnapValue, 45.0f);
        Read(editor, "ScaleSnapValue", s.ScaleSnapValue, 0.5f);
        Read(editor, "MujocoForceToolEnabled", s.MujocoForceToolEnabled, false);
        Read(editor, "MujocoForcePerMeter", s.MujocoForcePerMeter, 150.0f);
        Read(editor, "MujocoForceToolDragCoefficient", s.MujocoForceToolDragCoefficient, 10.0f);
        Read(editor, "MujocoMaxForce", s.MujocoMaxForce, 1500.0f);
        Read(editor, "MujocoTorquePerMeter", s.MujocoTorquePerMeter, 50.0f);
        Read(editor, "MujocoMaxTorque", s.MujocoMaxTorque, 600.0f);
        Read(editor, "MujocoDrawForceDebug", s.MujocoDrawForceDebug, true);
        Read(editor, "MujocoRelativeForce", s.MujocoRelativeForce, true);

        // Absent bar states keep their values; the other maps fall back key by key.
        if (YAML::Node bars = root["SimpleUXBarStates"]) {
            // Once the map is present, its absent keys do fall back: a file listing only
            // SidebarOpen closes the other two bars.
            Read(bars, "SidebarOpen", s.SidebarOpen, false);
            Read(bars, "BottomBarOpen", s.BottomBarOpen, false);
            Read(bars, "RightBarOpen", s.RightBarOpen, false);
        }

        YAML::Node scripting = root["Scripting"];
        Read(scripting, "ShowHiddenFields", s.ShowHiddenFields, false);
        // The suffix is needed because field and fallback must deduce the same T; a plain 2550
        // would not compile against the unsigned field.
        Read(scripting, "DebuggerListenPort", s.DebuggerListenPort, 2550u);
        YAML::Node browser = root["ContentBrowser"];
        Read(browser, "ShowAssetTypes", s.ShowAssetTypes, true);
        Read(browser, "ThumbnailSize", s.ThumbnailSize, 128u);
    }
}

} // namespace Tovin
