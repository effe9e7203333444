// A mesh document (".tmesh"/".tsmesh" text, also the pack payload), read as a mesh and as a static mesh and
// written back.
#include "Support/FuzzTarget.h"
#include "Tovin/Renderer/Assets/MeshSerializer.h"

namespace Tovin::Fuzzing {

// Run gives the same text to the mesh reader and to the static mesh reader, each with its own
// reference, and writes back whichever read succeeds. One may refuse the text without stopping the
// other, and the written text is not read again.
void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::string text(AsText(input));
    Ref<Mesh> mesh;
    if (MeshSerializer::DeserializeFromText(text, "fuzz", mesh))
        MeshSerializer::SerializeToYAML(mesh);
    Ref<StaticMesh> staticMesh;
    if (StaticMeshSerializer::DeserializeFromText(text, "fuzz", staticMesh))
        StaticMeshSerializer::SerializeToYAML(staticMesh);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("crate.tsmesh", "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: [1, 0]");
    seeds.Add("all.tmesh", "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: []\n");
    // Both keys are present with different numbers, so it matters which one the reader takes.
    seeds.Add("old.tmesh", "Mesh:\n  MeshAsset: 1234\n  MeshSource: 777\n  SubmeshIndices: []\n");
    seeds.Add("colliders.tsmesh", "Mesh:\n  MeshSource: 5\n  SubmeshIndices: [0]\n  GenerateColliders: false\n");
    seeds.Add("bad-indices.tmesh", "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: bad\n");
    seeds.Add("negative.tmesh", "Mesh:\n  MeshSource: -4\n  SubmeshIndices: []\n");
    // This is not valid YAML, while the next seed parses but has a scalar where a map is expected.
    seeds.Add("unclosed.tmesh", "Mesh: [unclosed");
    seeds.Add("scalar.tmesh", "just text");
}

} // namespace Tovin::Fuzzing
