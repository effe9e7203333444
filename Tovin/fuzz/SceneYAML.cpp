// A scene document (".tscene" text), read into a new scene and written back. Inputs of odd length are read
// as the player reads them, even ones as the editor does.
#include <yaml-cpp/yaml.h>

#include "Support/FuzzScene.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Application/Application.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

namespace Tovin::Fuzzing {

void Setup() { SetUpSceneReads(); }

void Run(std::span<const uint8_t> input)
{
    Application::SetIsRuntime(input.size() % 2 == 1);
    {
        Ref<Scene> scene = NewFuzzScene();
        try {
            if (SceneSerializer(scene).DeserializeFromYAML(std::string(AsText(input)))) {
                YAML::Emitter out;
                SceneSerializer(scene).SerializeToYAML(out);
            }
        } catch (const YAML::Exception&) {
        }
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/Scene/data/canonical.tscene");
    seeds.Add("empty.tscene", "Scene: Empty\nEntities: []\n");
}

} // namespace Tovin::Fuzzing
