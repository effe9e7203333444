// "Project.tdat", read and applied to the project and the global tables it configures.
#include "Support/FuzzTarget.h"
#include "Support/FileFixtures.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/ProjectSerializer.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    Ref<Project> project = Ref<Project>::Create();
    ProjectSerializer(project).Deserialize(WriteScratchFile("Project.tdat", input));
    Log::SetTagFilterTable(Log::DefaultTagFilterTable());
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("golden.tdat", Testing::GoldenProject().Bytes());
    seeds.Add("network.tdat", Testing::GoldenProject().Str("::1").Bytes());
    seeds.Add("network-refused.tdat", Testing::GoldenProject().Str("localhost").Bytes());
}

} // namespace Tovin::Fuzzing
