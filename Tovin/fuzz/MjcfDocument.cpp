// A MuJoCo scene document as the engine's MJCF layer reads it from a packed scene: includes expanded, file
// references resolved against the packed files and rewritten, then written back out.
// fuzz dictionary: Mjcf.dict
#include <cstring>

#include "Support/FuzzTarget.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::string_view text = AsText(input);
    const std::string include = "<mujoco><worldbody><geom size=\"1\"/></worldbody></mujoco>";
    const std::string mesh = "solid m\nendsolid m\n";
    Buffer blob;
    blob.Allocate(text.size() + include.size() + mesh.size());
    std::memcpy(blob.Data, text.data(), text.size());
    std::memcpy(blob.Data + text.size(), include.data(), include.size());
    std::memcpy(blob.Data + text.size() + include.size(), mesh.data(), mesh.size());
    const std::vector<MujocoPackedFile> files = {{"root.xml", 0, text.size()},
                                                 {"parts/body.xml", text.size(), include.size()},
                                                 {"meshes/a.stl", text.size() + include.size(), mesh.size()}};
    std::string error;
    if (std::unique_ptr<MjcfSpec> spec = MjcfSpec::Parse("Scenes/root.xml", MjcfSource::Packed(files, blob), error))
        spec->Write();
    blob.Release();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/Mujoco/data/Arm.xml");
    seeds.AddFixture("Tovin/tests/Mujoco/data/Terrain.xml"); // a height field, textures and a composite
    seeds.Add("files.xml", R"(<mujoco><compiler meshdir="meshes"/><include file="parts/body.xml"/>
<asset><mesh file="a.stl"/><texture type="cube" fileright="../x.png"/></asset></mujoco>)");
}

} // namespace Tovin::Fuzzing
