// A sound config document (".tsoundc" text), read into a new config and written back.
#include "Support/FuzzTarget.h"
#include "Tovin/Audio/Assets/SoundConfigSerializer.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    Ref<SoundConfig> config = SoundConfig::Create();
    if (SoundConfigSerializer::DeserializeFromYAML(std::string(AsText(input)), *config, "fuzz.tsoundc"))
        SoundConfigSerializer::SerializeToYAML(*config);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("empty.tsoundc", "{}\n");
    seeds.Add("full.tsoundc", SoundConfigSerializer::SerializeToYAML(*SoundConfig::Create()));
    seeds.Add("model.tsoundc", "AssetID: 12\nSpatialization: {Enabled: true, AttenuationModel: 7, Rollor: 0.25}\n");
}

} // namespace Tovin::Fuzzing
