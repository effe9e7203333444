// A MuJoCo scene pack record ("MJVP"): read into an asset, whose packed files are mounted, parsed and compiled.
// fuzz dictionary: Mjcf.dict
#include "Support/ByteBuilder.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Physics/Assets/MujocoSceneSerializer.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader reader(input);
    Ref<MujocoSceneAsset> asset = MujocoSceneSerializer::ReadRecord(reader, "scene.mjvp");
}

void WriteSeeds(SeedWriter& seeds)
{
    auto add = [&](const std::string& name, const std::string& xml) {
        Testing::ByteBuilder record;
        record.U32(MujocoSceneSerializer::Magic).U16(1).U16(0).U32(1).Str(name).U64(xml.size());
        record.Str(name).U64(0).U64(xml.size()).Raw(xml);
        seeds.Add(name + ".mjvp", record.Bytes());
    };
    // Terrain.xml holds a height field, textures and a composite: the sizes MuJoCo allocates from.
    for (const char* name : {"Arm.xml", "Pendulum.xml", "Terrain.xml"})
        add(name, ReadFixture(std::string("Tovin/tests/Physics/data/") + name));
    // The same sizes past their bounds, which must be refused before MuJoCo allocates for them.
    add("HugeHeightField.xml", R"(<mujoco><asset><hfield name="h" nrow="100000" ncol="100000" size="1 1 1 1"/></asset>
<worldbody><geom type="hfield" hfield="h"/></worldbody></mujoco>)");
    add("HugeTexture.xml", R"(<mujoco><asset><texture name="t" type="2d" builtin="checker" width="60000" height="60000"/>
<material name="m" texture="t"/></asset><worldbody><geom size="1" material="m"/></worldbody></mujoco>)");
    add("HugeComposite.xml", R"(<mujoco><worldbody><body><composite type="grid" count="2000 2000 1" spacing="0.1">
<geom size="0.02"/></composite></body></worldbody></mujoco>)");
}

} // namespace Tovin::Fuzzing
