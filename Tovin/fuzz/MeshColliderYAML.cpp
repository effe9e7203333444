// A mesh collider document (".tmc" text), read into a new asset and written back.
#include "Support/FuzzTarget.h"
#include "Tovin/Physics/Assets/MeshColliderSerializer.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create();
    std::string error;
    if (MeshColliderSerializer::DeserializeFromYAML(std::string(AsText(input)), collider, error))
        MeshColliderSerializer::SerializeToYAML(collider);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/Asset/data/defaults.tmc");
    seeds.Add("empty.tmc", "{}\n");
}

} // namespace Tovin::Fuzzing
