// A sound graph cache file: the input is the prototype's stream form. What reads is written again and must
// come back the same size the writer predicts, and is then built into a live graph, which either refuses it
// with a message or holds together for a few blocks. Two graphs of it play the same blocks, one frame by frame
// and one through Render: their samples must be the same bits.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Support/FuzzTarget.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"
#include "Tovin/SoundGraph/Random.h"
#include "Tovin/SoundGraph/SoundGraph.h"

namespace Tovin::Fuzzing {

using SoundGraph::Prototype;
using SoundGraph::SoundGraphPrototypeSerializer;

namespace {
    constexpr int64_t WaveFrames = 700;
    constexpr uint32_t RefillFrames = 480;

    // As a host does: wave 0 is none; every other wave is the same ramp (left frame + 1, right its negative),
    // topped up from where the player reads next and wrapping to its start frame.
    bool RefillRamp(Audio::WaveSource* source, void*, uint32_t frames)
    {
        if (source->WaveHandle == 0)
            return false;
        source->TotalFrames = WaveFrames;
        int64_t next = source->ReadFrame + source->Available / 2;
        while (source->Available / 2 < int32_t(std::min<uint32_t>(frames, 960))) {
            if (next < 0 || next >= WaveFrames)
                next = std::clamp<int64_t>(source->StartFrame, 0, WaveFrames - 1);
            source->Samples[size_t(source->WritePosition)] = float(next + 1);
            source->Samples[size_t(source->WritePosition) + 1] = -float(next + 1);
            source->WritePosition = (source->WritePosition + 2) % Audio::WaveSource::RingSamples;
            source->Available += 2;
            ++next;
        }
        return true;
    }

    int64_t FixedClock() { return 0; }

    // Blocks of uneven sizes, each after the players' refill, with "Play" first.
    std::vector<float> Play(SoundGraph::SoundGraph& graph, bool render)
    {
        graph.SetRefillWavePlayerBufferCallback(&RefillRamp, nullptr, RefillFrames);
        graph.Init();
        graph.GetInputEvent(SoundGraph::SoundGraph::PlayEventID)(1.0f);
        const auto& inputs = graph.OutputNode.Streams.InStreams;
        const float* channels[2] = {};
        for (size_t channel = 0; channel < 2 && channel < graph.OutputChannels.size(); ++channel)
            if (const auto input = inputs.find(graph.OutputChannels[channel]); input != inputs.end())
                channels[channel] = reinterpret_cast<const float*>(input->second.GetRawData());
        std::vector<float> out;
        for (const uint32_t block : {64u, 480u, 257u}) {
            for (SoundGraph::WavePlayer* player : graph.WavePlayers)
                player->Source.RefillCallback(&player->Source);
            const size_t at = out.size();
            out.resize(at + size_t(block) * 2);
            if (render) {
                graph.Render(out.data() + at, block);
                continue;
            }
            for (uint32_t frame = 0; frame < block; ++frame) {
                graph.Process();
                out[at + 2 * frame] = channels[0] ? *channels[0] : 0.0f;
                out[at + 2 * frame + 1] = channels[1] ? *channels[1] : 0.0f;
            }
        }
        return out;
    }
}

void Setup() { SoundGraph::SetClockTicksForTesting(&FixedClock); }

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader stream(input);
    Ref<Prototype> prototype = Ref<Prototype>::Create();
    if (!SoundGraphPrototypeSerializer::Deserialize(stream, *prototype))
        return;
    const std::vector<uint8_t> bytes = Testing::WriteSoundPrototype(*prototype);
    if (bytes.size() != SoundGraphPrototypeSerializer::GetSerializedSize(*prototype) || bytes.size() > input.size())
        std::abort();
    Ref<SoundGraph::SoundGraph> frames = SoundGraph::SoundGraph::CreateFromPrototype(prototype);
    if (!frames)
        return;
    Ref<SoundGraph::SoundGraph> runs = SoundGraph::SoundGraph::CreateFromPrototype(prototype);
    const std::vector<float> expected = Play(*frames, false);
    const std::vector<float> got = Play(*runs, true);
    if (got.size() != expected.size() || std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)) != 0
        || runs->FrameIndex != frames->FrameIndex)
        std::abort();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/SoundGraph/data/OneNodePrototype.bin");
    seeds.Add("voice.bin", Testing::WriteSoundPrototype(*Testing::VoicePrototype()));
    // Two wave players: the first loops once and its "OnFinish" starts the second and ends the graph.
    using Testing::SoundConnection;
    using Testing::SoundEndpoint;
    Ref<Prototype> players = Ref<Prototype>::Create();
    players->DebugName = "Players";
    players->Outputs = {SoundEndpoint("Left", 0.0f), SoundEndpoint("Right", 0.0f)};
    for (const uint64_t id : {1u, 2u})
        players->Nodes.push_back(Testing::SoundNode(
            "WavePlayer", UUID(id),
            {SoundEndpoint("WaveAsset", int64_t(id)), SoundEndpoint("StartTime", id == 1 ? 0.001f : 0.0f),
             SoundEndpoint("Loop", id == 1), SoundEndpoint("NumberOfLoops", int32_t(1))}));
    players->Connections = {
        SoundConnection(3, UUID(0), "Play", UUID(1), "Play"),
        SoundConnection(1, UUID(1), "OnFinish", UUID(2), "Play"),
        SoundConnection(4, UUID(1), "OutLeft", UUID(0), "Left"),
        SoundConnection(4, UUID(2), "OutRight", UUID(0), "Right"),
        SoundConnection(5, UUID(2), "OnFinish", UUID(0), "OnFinished"),
    };
    seeds.Add("players.bin", Testing::WriteSoundPrototype(*players));
}

} // namespace Tovin::Fuzzing
