// A scene document (".tscene" text), read into a new scene and written back. Inputs of odd length are read
// as the player reads them, even ones as the editor does.
#include <yaml-cpp/yaml.h>

#include "Support/FuzzScene.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Application/Application.h"
#include "Tovin/Audio/AudioSceneHooks.h"
#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

namespace Tovin::Fuzzing {

// The audio system's file block is read into the master reverb of an engine made for each input (its
// thread must not outlive the input: the process exits without a shutdown).
void Setup()
{
    SetUpSceneReads();
    AudioSceneHooks::Install();
}

void Run(std::span<const uint8_t> input)
{
    Application::SetIsRuntime(input.size() % 2 == 1);
    MiniAudioEngine::Init(Audio::Graph::DeviceKind::ManualNull);
    {
        Audio::AudioThreadFence initialized;
        initialized.Begin();
    }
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
    MiniAudioEngine::Shutdown();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/Scene/data/canonical.tscene");
    seeds.Add("empty.tscene", "Scene: Empty\nEntities: []\n");
    seeds.Add("scene-audio.tscene", "Scene: Audio\nEntities: []\nSceneAudio:\n  MasterReverb:\n    Pre-delay: 10\n"
                                    "    Room size: 0.5\n    Damping: 0.25\n    Width: 1\n");
}

} // namespace Tovin::Fuzzing
