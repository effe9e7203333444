// An audio command registry file ("AudioCommandsRegistry.tvr"), read into a new registry. No asset manager
// is active, so every target is reported as invalid.
#include "Support/FuzzTarget.h"
#include "Tovin/Audio/AudioCommandRegistry.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    Ref<AudioCommandRegistry> registry = Ref<AudioCommandRegistry>::Create();
    registry->ReadText(std::string(AsText(input)), "fuzz");
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("triggers.tvr", "Triggers:\n"
                              "  - DebugName: PlayHum\n"
                              "    Actions:\n"
                              "      - {Type: Play, Target: 123, Context: GameObject}\n"
                              "      - {Type: StopAll, Context: Global}\n"
                              "  - {DebugName: A, Actions: {Type: Play}}\n"
                              "  - {DebugName: B, Actions: [{Type: Play, Target: abc}]}\n"
                              "  - {DebugName: [x]}\n");
    seeds.Add("corrupted.tvr", "Triggers: {DebugName: X}\n");
}

} // namespace Tovin::Fuzzing
