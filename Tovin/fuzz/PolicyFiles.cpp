// The policy files behind a selector byte: 0 a descriptor (read through a policy node below a scratch
// project's assets), 1 a model configuration merged into a node without joints, 2 a policy registry asked
// for the name "walk". The rest of the input is the file.
#include "Support/FuzzTarget.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"
#include "Tovin/Robotics/PolicyRegistry.h"

namespace Tovin::Fuzzing {

namespace {

std::filesystem::path s_Assets;

} // namespace

void Setup()
{
    Ref<Project> project = Ref<Project>::Create();
    project->Config.ProjectDirectory = ScratchDirectory();
    Project::SetActiveProject(project);
    s_Assets = Project::GetAssetDirectory();
    std::filesystem::create_directories(s_Assets / "Policies");
}

void Run(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    const std::span<const uint8_t> file = input.subspan(1);
    MotionGraph::PolicyInferenceNode node(UUID(1), 0, 0);
    switch (input[0] % 3) {
    case 0: {
        const std::filesystem::path path = WriteScratchFile("Assets/Policies/fuzz.json", file);
        node.LoadDescriptor("Policies/fuzz.json");
        std::filesystem::remove(path);
        break;
    }
    case 1:
        node.LoadModelConfig(WriteScratchFile("model_config.json", file));
        break;
    default:
        PolicyRegistry::ResolvePolicyName("walk", WriteScratchFile("PolicyRegistry.yaml", file));
        break;
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    auto add = [&](const std::string& name, char selector, const std::string& text) {
        seeds.Add(name, std::string(1, selector) + text);
    };
    add("descriptor.json", '\0', ReadFixture("Tovin/tests/Robotics/data/walk.json"));
    add("descriptor-bom.json", '\0', "\xEF\xBB\xBF{\"behavior\": {\"freeze_arms\": \"x\"}, \"t\": true}");
    add("descriptor-bad-observation.json", '\0', R"({"observation": {"primary": {"a": 1}}})");
    add("model_config.json", '\1', ReadFixture("Tovin/tests/Robotics/data/model_config.json"));
    add("registry.yaml", '\2', ReadFixture("Tovin/tests/Robotics/data/PolicyRegistry.yaml"));
    add("registry-broken.yaml", '\2', "PolicyRegistry: [walk\n");
}

} // namespace Tovin::Fuzzing
