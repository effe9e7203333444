#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Audio/SoundSourceUpdates.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;

namespace {

constexpr int Entities = 1000;
constexpr int Moving = 100;

// 1,000 audio entities, every tenth moved a little before each pass; no listener, no camera.
struct AudioScene {
    AudioScene()
    {
        for (int i = 0; i < Entities; ++i) {
            Entity entity = Scene->CreateEntity();
            entity.GetComponent<TransformComponent>().Translation = { float(i), 0.0f, 0.0f };
            entity.AddComponent<AudioComponent>();
            if (i % (Entities / Moving) == 0)
                Movers.push_back(entity);
        }
    }
    void Move()
    {
        Step += 0.01f;
        for (Entity& entity : Movers)
            entity.GetComponent<TransformComponent>().Translation.y = Step;
    }

    Ref<Tovin::Scene> Scene = Ref<Tovin::Scene>::Create("Audio", false, true);
    std::vector<Entity> Movers;
    float Step = 0.0f;
};

// The same records by hand: every entity's world transform and position record, the changed positions and
// every entity's multipliers in the two vectors the pass hands the engine.
void SceneAudioUpdate_Baseline(benchmark::State& state)
{
    AudioScene fixture;
    for (auto _ : state) {
        fixture.Move();
        std::vector<SoundSourcePositionUpdate> positions;
        std::vector<SoundSourceParametersUpdate> parameters;
        fixture.Scene->GetRegistry().View<AudioComponent>().Each([&](EntityHandle handle, AudioComponent& audio) {
            Entity entity(handle, fixture.Scene.Raw());
            const UUID id = entity.GetUUID();
            parameters.push_back({ id, audio.VolumeMultiplier, audio.PitchMultiplier });
            const TransformComponent world = fixture.Scene->GetWorldSpaceTransform(entity);
            const glm::quat rotation = glm::normalize(world.Rotation);
            const JPL::Position position { world.Translation, rotation * glm::vec3(0.0f, 1.0f, 0.0f),
                                           rotation * glm::vec3(0.0f, 0.0f, -1.0f) };
            if (position == audio.SourcePosition)
                return;
            audio.SourcePosition = position;
            positions.push_back({ id, position, glm::vec3(0.0f) });
        });
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(parameters.data());
    }
}
BENCHMARK(SceneAudioUpdate_Baseline)->Name("SceneAudioUpdate/Baseline");

// The pass without an engine: the records are built and handed on, and the calls that would post them return.
void SceneAudioUpdate_Subject(benchmark::State& state)
{
    AudioScene fixture;
    for (auto _ : state) {
        fixture.Move();
        SceneAudio::Update(Timestep(0.016f), fixture.Scene.Raw());
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(SceneAudioUpdate_Subject)->Name("SceneAudioUpdate/Subject");

} // namespace
