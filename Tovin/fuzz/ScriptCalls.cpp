// The internal calls scripts make, with the arguments a script could pass: every row with a body is called
// on a fixture scene with arguments decoded from the input (Support/FuzzArguments.h). An input is a
// sequence of calls: a byte picks the row, the bytes after it its arguments.
#include "Support/FuzzArguments.h"
#include "Support/FuzzScene.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/MessageQueue.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Fuzzing {

namespace {

// Calls per input, so one input stays quick.
constexpr int MaxCalls = 64;

} // namespace

void Setup()
{
    SetUpSceneReads();
    // Reports are limited per call name; a steady clock that never moves keeps the log short.
    ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; });
}

// A scene of a parent with a child, a body-less entity and one destroyed, fresh for every input, with an
// audio engine of its own for the audio calls (its thread must not outlive the input).
void Run(std::span<const uint8_t> input)
{
    Ref<Scene> scene = NewFuzzScene();
    Entity parent = scene->CreateEntity("Parent");
    Entity child = scene->CreateEntity("Child");
    child.SetParent(parent);
    Entity untagged = scene->CreateEntity();
    untagged.AddComponent<TaskComponent>().Tasks.push_back({"Task", {}});
    Entity gone = scene->CreateEntity("Gone");
    const uint64_t goneID = gone.GetUUID();
    scene->DestroyEntity(gone);
    ScriptEngine::GetMutable().SetSceneContext(scene);
    MiniAudioEngine::Init(Audio::Graph::DeviceKind::ManualNull);
    MiniAudioEngine::SetSceneContext(scene);

    const std::span<const FuzzCall> calls = GetFuzzCalls();
    FuzzArguments arguments(input, {parent.GetUUID(), child.GetUUID(), untagged.GetUUID()}, goneID);
    for (int i = 0; i < MaxCalls && !arguments.Empty(); i++) {
        const uint8_t pick = arguments.Byte();
        // Without a scene now and then: every call must hold up without one too.
        if (pick == 0xFF)
            ScriptEngine::GetMutable().SetSceneContext(nullptr);
        calls[pick % calls.size()].Call(arguments);
        scene->RunPostUpdateQueue();
    }

    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    MiniAudioEngine::Shutdown();
    MessageQueue::Access([](std::vector<QueuedMessage>& messages) { messages.clear(); });
}

void WriteSeeds(SeedWriter& seeds)
{
    std::vector<uint8_t> everyRow;
    for (size_t row = 0; row < GetFuzzCalls().size(); row++) {
        everyRow.push_back(uint8_t(row));
        for (uint8_t byte : {2, 1, 3, 7, 2, 2, 0, 5, 9, 1, 1, 3})
            everyRow.push_back(byte);
        if (everyRow.size() > 600) {
            seeds.Add("rows-" + std::to_string(row) + ".bin", everyRow);
            everyRow.clear();
        }
    }
    seeds.Add("rows-last.bin", everyRow);
}

} // namespace Tovin::Fuzzing
