// A MuJoCo scene pack record ("MJVP"): read into an asset, whose packed files are mounted, parsed and compiled.
#include "Support/ByteBuilder.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Asset/MujocoSceneSerializer.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader reader(input);
    Ref<MujocoSceneAsset> asset = MujocoSceneSerializer::ReadRecord(reader);
}

void WriteSeeds(SeedWriter& seeds)
{
    for (const char* name : {"Arm.xml", "Pendulum.xml"}) {
        const std::string xml = ReadFixture(std::string("Tovin/tests/Physics/data/") + name);
        Testing::ByteBuilder record;
        record.U32(MujocoSceneSerializer::Magic).U16(1).U16(0).U32(1).Str(name).U64(xml.size());
        record.Str(name).U64(0).U64(xml.size()).Raw(xml);
        seeds.Add(std::string(name) + ".mjvp", record.Bytes());
    }
}

} // namespace Tovin::Fuzzing
