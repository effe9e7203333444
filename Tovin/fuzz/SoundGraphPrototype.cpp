// A sound graph cache file: the input is the prototype's stream form. What reads is written again and must
// come back the same size the writer predicts, and is then built into a live graph, which either refuses it
// with a message or holds together for a few frames.
#include <cstdlib>

#include "Support/FuzzTarget.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"
#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin::Fuzzing {

using SoundGraph::Prototype;
using SoundGraph::SoundGraphPrototypeSerializer;

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader stream(input);
    Ref<Prototype> prototype = Ref<Prototype>::Create();
    if (!SoundGraphPrototypeSerializer::Deserialize(stream, *prototype))
        return;
    const std::vector<uint8_t> bytes = Testing::WriteSoundPrototype(*prototype);
    if (bytes.size() != SoundGraphPrototypeSerializer::GetSerializedSize(*prototype) || bytes.size() > input.size())
        std::abort();
    Ref<SoundGraph::SoundGraph> graph = SoundGraph::SoundGraph::CreateFromPrototype(prototype);
    if (!graph)
        return;
    // As a host does: its wave players find no wave.
    graph->SetRefillWavePlayerBufferCallback([](Audio::WaveSource*, void*, uint32_t) { return false; }, nullptr, 960);
    graph->Init();
    graph->GetInputEvent(SoundGraph::SoundGraph::PlayEventID)(1.0f);
    for (int frame = 0; frame < 64; ++frame)
        graph->Process();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/SoundGraph/data/OneNodePrototype.bin");
    seeds.Add("voice.bin", Testing::WriteSoundPrototype(*Testing::VoicePrototype()));
}

} // namespace Tovin::Fuzzing
