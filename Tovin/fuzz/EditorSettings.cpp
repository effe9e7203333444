// "Config/EditorApplicationSettings.yaml", read at start-up and written back at exit.
#include "Support/FuzzTarget.h"
#include "Tovin/Editor/EditorApplicationSettings.h"

namespace Tovin::Fuzzing {

void Setup() { EditorApplicationSettings::Init(ScratchDirectory() / "Config"); }

void Run(std::span<const uint8_t> input)
{
    // The settings object outlives a run. Without this reset, a key the input lacks would keep the
    // value from the input before, and the outcome would depend on the order of inputs.
    EditorApplicationSettings::Get() = {};
    EditorApplicationSettings::Init(ScratchDirectory() / "Config");
    WriteScratchFile("Config/EditorApplicationSettings.yaml", input);
    EditorApplicationSettings::Deserialize();
    // Runs whatever came of the reading, and writes the settings as they then stand.
    EditorApplicationSettings::Serialize();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("settings.yaml", "EditorApplicationSettings:\n  ShowHiddenFields: true\n  DebuggerListenPort: 2551\n"
                               "  ThumbnailSize: 64\n  TranslationSnapValue: 0.25\n  MujocoMaxForce: 900\n");
}

} // namespace Tovin::Fuzzing
