// The project settings file of "tvpack project" (YAML), read into a project-file record.
#include "PackTools/ProjectSettingsFile.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Project/ProjectFile.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    // A new record for each input, so no setting read from one input is still there for the next.
    ProjectFile file;
    std::string error;
    // Neither the record nor the error text is looked at: a refused document is an ordinary
    // outcome.
    ProjectSettingsFile::Read(std::string(AsText(input)), file, error);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("SandboxProject/ProjectSettings.yaml");
    // The listen address is quoted inside the YAML because a bare [ would open a flow list.
    seeds.Add("full.yaml", "StreamingThreshold: 2.5\nPhysics:\n  Gravity: [0, -3, 1]\n  Reserved: 1\n"
                           "Layers:\n  - Name: Ground\n    CollidesWithSelf: false\n    CollidesWith: [Default]\n"
                           "Log:\n  Scene: {Enabled: true, LevelFilter: Warn}\n"
                           "Network:\n  ListenAddress: \"[::1]\"\n");
    seeds.Add("empty.yaml", "{}\n");
}

} // namespace Tovin::Fuzzing
