// A prefab document (".tprefab" text), read into a new prefab and written back.
#include "Support/FuzzScene.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Scene/Serialization/PrefabSerializer.h"
#include "Tovin/Scene/Prefab.h"

namespace Tovin::Fuzzing {

void Setup() { SetUpSceneReads(); }

void Run(std::span<const uint8_t> input)
{
    Ref<Prefab> prefab = Ref<Prefab>::Create();
    std::string error;
    if (PrefabSerializer::DeserializeFromYAML(std::string(AsText(input)), prefab, error))
        PrefabSerializer::SerializeToYAML(prefab);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/Asset/data/crate.tprefab");
    seeds.Add("empty.tprefab", "Prefab: []\n");
}

} // namespace Tovin::Fuzzing
