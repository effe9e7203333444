// "App.tsettings", the named settings a project ships beside the program.
#include "Support/FuzzTarget.h"
#include "Tovin/Application/ApplicationSettings.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    ApplicationSettings settings(WriteScratchFile("App.tsettings", input));
    if (!settings.Deserialize())
        return;
    // The names match keys of the seed, and each goes through every getter whatever its text looks
    // like. An input that lacks one asks for a missing setting.
    for (const char* name : { "a", "Speed", "Count" }) {
        settings.Get(name);
        settings.GetFloat(name);
        settings.GetInt(name);
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    // "-3x" gives the number getters digits with a letter behind them.
    seeds.Add("settings.tsettings", "Tovin Application Settings:\n  a: 0.500000\n  Speed: 12\n  Count: -3x\n  Name: Player\n");
}

} // namespace Tovin::Fuzzing
