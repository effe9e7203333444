// "Project.yaml", the companion read beside a sound "Project.tdat".
#include "Support/FuzzTarget.h"
#include "Support/FileFixtures.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/ProjectSerializer.h"

namespace Tovin::Fuzzing {

namespace {
    std::filesystem::path s_ProjectPath;
}

// Written once and kept for the whole process; only the companion beside it changes from input to
// input.
void Setup() { s_ProjectPath = WriteScratchFile("Project.tdat", Testing::GoldenProject().Bytes()); }

void Run(std::span<const uint8_t> input)
{
    // Replaces the previous input's companion, and must come before Deserialize, which is given
    // only the path of "Project.tdat".
    WriteScratchFile("Project.yaml", input);
    Ref<Project> project = Ref<Project>::Create();
    ProjectSerializer(project).Deserialize(s_ProjectPath);
    // The filter table is global, so it is reset to keep one input's log settings out of the next
    // run.
    Log::SetTagFilterTable(Log::DefaultTagFilterTable());
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("log.yaml", "Project:\n  Log:\n    AssetPack:\n      Enabled: true\n      LevelFilter: Warn\n"
                          "    Renderer:\n      Enabled: false\n      LevelFilter: Fatal\n");
    seeds.Add("empty.yaml", "Project: {}\n");
}

} // namespace Tovin::Fuzzing
