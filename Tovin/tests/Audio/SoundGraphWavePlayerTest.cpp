/*
 * Checks wave playback in the sound graph at three levels: a wave player node, the refill that
 * feeds its sample ring, and the decoding that fills the wave map. Player tests build a rig, put
 * ramp waves in its map and start the graph, then refill the ring before a block is rendered, as
 * the ring gets samples from that callback alone. Since a ramp sample holds its own frame number,
 * one comparison shows both that sound came out and which frame it was. The runs tests play two
 * identical graphs, one frame by frame and one through Render, and compare output, events and
 * final state.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <sndfile.h>

#include "Audio/AudioTestGraph.h"
#include "Support/AssetFixtures.h"
#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Support/SoundFixtures.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"

using namespace Tovin;
using namespace Tovin::Testing;
using SoundGraph::WavePlayer;
using WaveMap = std::unordered_map<AssetHandle, SoundGraphSource::WaveSourceEntry>;

namespace {

// Left = frame + 1, right = -(frame + 1): every sample names the frame it came from.
void AddRamp(WaveMap& waves, AssetHandle handle, uint64_t frames)
{
    // Creates the entry on first use. Samples are appended while TotalFrames is overwritten, so
    // add a handle once per map, or the two no longer agree.
    SoundGraphSource::WaveSourceEntry& entry = waves[handle];
    entry.Channels = 2;
    entry.TotalFrames = frames;
    for (uint64_t i = 0; i < frames; ++i) {
        // Whole numbers up to 2^24 are exact in a float, so even the 48,000-frame ramp can be
        // compared with EXPECT_EQ.
        entry.Samples.push_back(float(i + 1));
        entry.Samples.push_back(-float(i + 1));
    }
}

// One wave player into Left and Right, refilled from a wave map before every block as the source does.
struct PlayerRig {
    SoundGraphWiring Wiring{"Player"};
    WavePlayer* Player = nullptr;
    // The graph's callback holds this map's address, so the rig has to stay where it was built.
    // Tests add their waves after construction and before Wiring.Start.
    WaveMap Waves;

    PlayerRig(int64_t asset, float startTime = 0.0f, bool loop = false, int32_t loops = 0)
    {
        Player = &Wiring.Add<WavePlayer>();
        Wiring.Default(*Player, "WaveAsset", asset);
        Wiring.Default(*Player, "StartTime", startTime);
        Wiring.Default(*Player, "Loop", loop);
        Wiring.Default(*Player, "NumberOfLoops", loops);
        Wiring.Output(*Player, "OutLeft", "Left");
        Wiring.Output(*Player, "OutRight", "Right");
        for (const char* event : {"OnPlay", "OnFinish", "OnLooped"})
            Wiring.Listen(*Player, event);
        Wiring.Play(*Player, "Play");
        // The 480 is the refill target in frames and matches the largest block Left renders, so a
        // refilled ring covers a whole block.
        Wiring.Graph->SetRefillWavePlayerBufferCallback(&SoundGraphSource::RefillWaveSourceBuffer, &Waves, 480);
    }
    // Blocks of at most 480 frames, each after a refill; the left channel.
    std::vector<float> Left(size_t frames)
    {
        std::vector<float> left;
        for (size_t done = 0; done < frames; done += 480) {
            // The refill is called by hand before the block. Without it the player would run out
            // of samples and the expected ramp would break off.
            Player->Source.RefillCallback(&Player->Source);
            const std::vector<float> block = Wiring.Render(std::min<size_t>(480, frames - done));
            // Render returns left and right interleaved, so a step of two keeps the left channel:
            // 480 frames give 960 values, of which 480 are kept.
            for (size_t i = 0; i < block.size(); i += 2)
                left.push_back(block[i]);
        }
        return left;
    }
    std::vector<std::string> Events()
    {
        std::vector<std::string> labels;
        // Builds labels such as "OnLooped@1000=2": event, frame, value. The cast drops any
        // fraction of the value, and the order is that in which the probe received the events.
        for (const SoundEventProbe::Received& event : Wiring.Probe().Events)
            labels.push_back(event.Label + "@" + std::to_string(event.Frame) + "=" + std::to_string(int(event.Value)));
        return labels;
    }
};

// One case of the runs test: the first player and how its graph is fed and read.
struct RunLayout {
    // The test fills this struct by position, so a new field belongs at the end, or the existing
    // cases shift into the wrong fields.
    const char* What;
    float StartTime = 0.0f;
    bool Loop = false;
    // Used together with Loop; the endless case passes -1.
    int32_t Loops = 0;
    uint64_t WaveFrames = 1000;
    uint32_t Block = 480;
    uint32_t Refill = 480; // frames a refill tops the ring up to; fewer than a block starves it
    const char* Left = "OutLeft";
    const char* Right = "OutRight";
    bool Second = false; // a second player, started by the first one's "OnFinish", on the right channel
};

// Two players' graph as a host builds it; their "OnFinish" and "OnLooped" reach the host as "OnFinished".
struct RunsRig {
    SoundGraphWiring Wiring{"Runs"};
    std::vector<WavePlayer*> Players;
    WaveMap Waves;

    explicit RunsRig(const RunLayout& layout)
    {
        // Unlike PlayerRig, this constructor starts the graph itself, so the waves have to be in
        // the map before the end of the body.
        AddRamp(Waves, 7, layout.WaveFrames);
        AddRamp(Waves, 8, 300);
        for (int64_t asset : {int64_t(7), int64_t(8)}) {
            if (asset == 8 && !layout.Second)
                break;
            WavePlayer& player = Wiring.Add<WavePlayer>();
            Wiring.Default(player, "WaveAsset", asset);
            // Start time and looping go to the first player alone; the second plays its 300 frames
            // once from the beginning. NumberOfLoops goes to both, which also covers a count that
            // is set while Loop is off.
            Wiring.Default(player, "StartTime", asset == 7 ? layout.StartTime : 0.0f);
            Wiring.Default(player, "Loop", asset == 7 && layout.Loop);
            Wiring.Default(player, "NumberOfLoops", layout.Loops);
            // Both events end up under one host name, so the host's queue cannot tell them apart.
            // The test compares the frames at which they arrive.
            Wiring.Finished(player, "OnFinish");
            Wiring.Finished(player, "OnLooped");
            Players.push_back(&player);
        }
        // The layout names the output pin, so a case can swap the channels or send
        // "PlaybackPosition" to the left one.
        Wiring.Output(*Players[0], layout.Left, "Left");
        if (layout.Second) {
            Wiring.Event(*Players[0], "OnFinish", *Players[1], "Play");
            Wiring.Output(*Players[1], "OutLeft", "Right");
        } else {
            Wiring.Output(*Players[0], layout.Right, "Right");
        }
        Wiring.Play(*Players[0], "Play");
        Wiring.Graph->SetRefillWavePlayerBufferCallback(&SoundGraphSource::RefillWaveSourceBuffer, &Waves,
                                                        layout.Refill);
        Wiring.Start();
    }
    // Every block after a refill, frame by frame (the wiring reads the channels after each Process) or
    // through the graph's Render.
    std::vector<float> Play(const RunLayout& layout, size_t frames, bool render)
    {
        std::vector<float> out;
        for (size_t done = 0; done < frames; done += layout.Block) {
            // Refills happen at the same block boundaries in both modes, also for a player that
            // has not started yet. Otherwise the rings could differ for a reason that has nothing
            // to do with Render.
            for (WavePlayer* player : Players)
                player->Source.RefillCallback(&player->Source);
            const size_t block = std::min<size_t>(layout.Block, frames - done);
            if (render) {
                // The fill value lies outside the ramps' range of -1000 to 1000. A sample that
                // Render skips or adds to, instead of overwriting, therefore shows up as a
                // mismatch.
                std::vector<float> piece(block * 2, 12345.0f);
                Wiring.Graph->Render(piece.data(), uint32_t(block));
                out.insert(out.end(), piece.begin(), piece.end());
            } else {
                const std::vector<float> piece = Wiring.Render(block);
                out.insert(out.end(), piece.begin(), piece.end());
            }
        }
        return out;
    }
    std::vector<uint64_t> HostEvents()
    {
        std::vector<uint64_t> frames;
        // Popping empties the queue, so a second call returns just the events that came in since
        // the first.
        while (std::optional<SoundGraph::GraphEvent> event = Wiring.Graph->OutgoingEvents.Pop())
            frames.push_back(event->FrameIndex);
        return frames;
    }
};

} // namespace

// NumberOfLoops counts repeats after the first pass: 2 gives three passes, or 3,000 frames.
// "OnLooped" comes at the end of every pass, the last one included, where "OnFinish" follows it at
// the same frame. With Loop on and no repeats, one pass still reports both.
TEST(SoundGraphWavePlayer, EndsStopsOrLoopsAsAsked)
{
    struct Case {
        const char* What;
        bool Loop;
        int32_t Loops;
        std::vector<std::string> Events;
        size_t Sounding; // frames with samples
    };
    for (const Case& each :
         {Case{"no loop", false, 0, {"OnPlay@0=2", "OnFinish@1000=2"}, 1000},
          Case{"loop, no repeat", true, 0, {"OnPlay@0=2", "OnLooped@1000=2", "OnFinish@1000=2"}, 1000},
          Case{"two repeats", true, 2,
               {"OnPlay@0=2", "OnLooped@1000=2", "OnLooped@2000=2", "OnLooped@3000=2", "OnFinish@3000=2"}, 3000}}) {
        PlayerRig rig(7, 0.0f, each.Loop, each.Loops);
        AddRamp(rig.Waves, 7, 1000);
        rig.Wiring.Start();
        // The 4,000 frames run 1,000 past the longest case, so silence after the end is checked
        // too. A pass ends 40 frames into a 480-frame block, so neither loop nor finish falls on a
        // block boundary.
        const std::vector<float> left = rig.Left(4000);
        EXPECT_EQ(rig.Events(), each.Events) << each.What;
        // In the three-pass case frame 2,500 must read 2500 % 1000 + 1 = 501. One frame lost or
        // doubled at a loop point would shift every later sample.
        for (size_t frame = 0; frame < left.size(); ++frame)
            ASSERT_EQ(left[frame], frame < each.Sounding ? float(frame % 1000 + 1) : 0.0f) << each.What << " frame " << frame;
        EXPECT_FALSE(rig.Player->Playing) << each.What;
        // Finishing puts the position back to 0 instead of leaving it at the wave's end.
        EXPECT_EQ(rig.Player->out_PlaybackPosition, 0.0f) << each.What;
    }
}

TEST(SoundGraphWavePlayer, StartTimePlayAndStopTogetherAndNoWave)
{
    {
        // Half a second at 48 kHz is frame 24,000, whose ramp value is 24,001. After 960 frames
        // the last one heard is frame 24,959, value 24,960, and the position output stands at
        // 24,960 / 48,000 = 0.52 s.
        PlayerRig rig(7, 0.5f);
        AddRamp(rig.Waves, 7, 48000);
        rig.Wiring.Start();
        const std::vector<float> left = rig.Left(960);
        EXPECT_EQ(left.front(), 24001.0f);
        EXPECT_EQ(left.back(), 24960.0f);
        EXPECT_NEAR(rig.Player->out_PlaybackPosition, 24960.0 / 48000.0, 1e-6);
    }
    {
        PlayerRig rig(7);
        AddRamp(rig.Waves, 7, 100);
        // Play and Stop are both called before the first frame is processed. The play request must
        // not get lost: "OnPlay" is reported first, then "OnFinish", both at frame 0.
        rig.Wiring.Start(false);
        rig.Player->Play(1.0f);
        rig.Player->Stop(1.0f);
        rig.Left(10);
        EXPECT_EQ(rig.Events(), (std::vector<std::string>{"OnPlay@0=2", "OnFinish@0=2"}));
        EXPECT_FALSE(rig.Player->Playing);
    }
    {
        // With asset 0 the player reports "OnFinish" without an "OnPlay" and outputs silence, so
        // whatever waits for the end still goes on.
        PlayerRig rig(0);
        rig.Wiring.Start();
        EXPECT_EQ(rig.Left(4), (std::vector<float>(4, 0.0f)));
        EXPECT_EQ(rig.Events(), (std::vector<std::string>{"OnFinish@0=2"}));
    }
}

// A start time before the wave or not a number starts at its first frame; one no frame count holds
// reaches the end at once instead of overflowing.
TEST(SoundGraphWavePlayer, StartTimesOutsideTheWave)
{
    // First is the first left sample. A 0 there means that nothing sounds, which cannot be
    // mistaken for a wave sample because ramps begin at 1.
    struct Case {
        float StartTime;
        int64_t StartFrame;
        float First;
    };
    // 0.001 s is frame 48, so the first sample is 49. 1e30 s times 48,000 does not fit in 64 bits,
    // so the expected start frame is a cap of 4.0e18, far beyond the 100-frame wave.
    for (const Case& c : {Case{0.001f, 48, 49.0f}, Case{-0.5f, 0, 1.0f}, Case{std::nanf(""), 0, 1.0f},
                          Case{1e30f, int64_t(4.0e18), 0.0f}, Case{-INFINITY, 0, 1.0f}}) {
        PlayerRig rig(7, c.StartTime);
        AddRamp(rig.Waves, 7, 100);
        rig.Wiring.Start();
        const std::vector<float> left = rig.Left(2);
        EXPECT_EQ(rig.Player->StartFrame, c.StartFrame) << c.StartTime;
        EXPECT_EQ(left.front(), c.First) << c.StartTime;
        EXPECT_EQ(rig.Events().size(), c.First == 0.0f ? 2u : 1u) << c.StartTime; // "OnPlay", then "OnFinish" at once
    }
}

// Start is left out on purpose, so the player is still uninitialized when Play is called. The
// refusal arrives as a message in the graph's outgoing queue, and no "OnPlay" is sent.
TEST(SoundGraphWavePlayer, PlayBeforeInitIsPostedToTheGraphNotLogged)
{
    PlayerRig rig(7);
    AddRamp(rig.Waves, 7, 100);
    rig.Player->Play(1.0f);
    rig.Wiring.Graph->Process();
    const std::optional<SoundGraph::GraphMessage> message = rig.Wiring.Graph->OutgoingMessages.Pop();
    // Has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(message);
    EXPECT_STREQ(message->Text, "!WavePlayer::Play() - Wave Player is not initialized.");
    EXPECT_TRUE(rig.Events().empty());
}

// Rendering a run at a time is only a faster way to the same frames: samples, events, their frames and the
// players' state match frame-by-frame processing, across loops, the ring's wrap, a starved ring, swapped or
// position channels and an event from one player to another in the middle of a block.
TEST(SoundGraphWavePlayerRuns, RenderMatchesFrameByFrame)
{
    // The wave lengths and blocks are chosen so that things happen inside a block. The ring holds
    // 960 frames, which 333-frame blocks do not divide, so reads wrap mid-block. The starved case
    // gets at most 100 frames for a block of 480. In the last case the first wave ends 40 frames
    // into the third block and starts the second player there.
    for (const RunLayout& layout :
         {RunLayout{"once"}, RunLayout{"two repeats", 0.0f, true, 2}, RunLayout{"endless, odd block", 0.0f, true, -1, 777, 333, 333},
          RunLayout{"start time past the middle", 0.015f, true, 1, 1000, 480, 480},
          RunLayout{"start time beyond the wave", 1.0f, true, 3}, RunLayout{"starved ring", 0.0f, false, 0, 1000, 480, 100},
          RunLayout{"swapped channels", 0.0f, true, 1, 1000, 256, 256, "OutRight", "OutLeft"},
          RunLayout{"position on the left", 0.0f, true, 1, 1000, 480, 480, "PlaybackPosition"},
          RunLayout{"second player started mid-block", 0.0f, false, 1, 1000, 480, 480, "OutLeft", "OutRight", true}}) {
        // Two rigs with their own graphs, waves and rings, so neither run can affect the other.
        RunsRig frames(layout);
        RunsRig runs(layout);
        const std::vector<float> expected = frames.Play(layout, 4200, false);
        const std::vector<float> got = runs.Play(layout, 4200, true);
        // Equal sizes come first, because the loop indexes both vectors with the same counter.
        ASSERT_EQ(got.size(), expected.size()) << layout.What;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << layout.What << " sample " << i;
        EXPECT_EQ(runs.HostEvents(), frames.HostEvents()) << layout.What;
        EXPECT_EQ(runs.Wiring.Graph->FrameIndex, frames.Wiring.Graph->FrameIndex) << layout.What;
        for (size_t p = 0; p < frames.Players.size(); ++p) {
            const WavePlayer& a = *frames.Players[p];
            const WavePlayer& b = *runs.Players[p];
            EXPECT_EQ(b.Playing, a.Playing) << layout.What << " player " << p;
            EXPECT_EQ(b.CurrentFrame, a.CurrentFrame) << layout.What << " player " << p;
            EXPECT_EQ(b.out_PlaybackPosition, a.out_PlaybackPosition) << layout.What << " player " << p;
            EXPECT_EQ(b.out_OutLeft, a.out_OutLeft) << layout.What << " player " << p;
            // Ring positions have to match as well as the sound. A run that consumed a different
            // number of samples would leave the next refill with another amount to write.
            EXPECT_EQ(b.Source.ReadPosition, a.Source.ReadPosition) << layout.What << " player " << p;
            EXPECT_EQ(b.Source.Available, a.Source.Available) << layout.What << " player " << p;
        }
    }
}

TEST(SoundGraphWaveSources, RefillWrapsToTheStartFrameAndLeavesAFullRingAlone)
{
    WaveMap waves;
    AddRamp(waves, 3, 1000);
    Audio::WaveSource source;
    source.WaveHandle = 3;
    source.StartFrame = 100;
    // The refill reads frames 900 to 999, which is 100 frames, then goes on at StartFrame for the
    // other 380, frames 100 to 479. The last frame written therefore holds 480.
    source.ReadFrame = 900;
    ASSERT_TRUE(SoundGraphSource::RefillWaveSourceBuffer(&source, &waves, 480));
    // Available and WritePosition count samples, not frames: 480 stereo frames are 960.
    EXPECT_EQ(source.Available, 960);
    EXPECT_EQ(source.TotalFrames, 1000);
    EXPECT_EQ(source.Samples[0], 901.0f);
    EXPECT_EQ(source.Samples[2 * 99], 1000.0f);
    EXPECT_EQ(source.Samples[2 * 100], 101.0f);
    EXPECT_EQ(source.Samples[2 * 479 + 1], -480.0f);
    EXPECT_EQ(source.WritePosition, 960);

    // The ring already holds the 480 frames asked for, so the call succeeds without writing. Full
    // means reaching the requested target, not the ring's capacity.
    const Audio::WaveSource before = source;
    EXPECT_TRUE(SoundGraphSource::RefillWaveSourceBuffer(&source, &waves, 480));
    EXPECT_EQ(source.WritePosition, before.WritePosition);
    EXPECT_EQ(source.Available, before.Available);

    // A write that reaches the ring's end goes on at its start.
    source.Available = 0;
    // The ring is 1,920 samples long, so 20 samples, or ten frames, fit before its end. Ramp
    // values 1 to 10 go there, 11 to 20 go to the start, and the write position ends at 20.
    // Reading begins at ReadFrame 0 although StartFrame is still 100.
    source.WritePosition = 1900;
    source.ReadFrame = 0;
    ASSERT_TRUE(SoundGraphSource::RefillWaveSourceBuffer(&source, &waves, 20));
    EXPECT_EQ(source.Samples[1918], 10.0f);
    EXPECT_EQ(source.Samples[0], 11.0f);
    EXPECT_EQ(source.WritePosition, 20);

    source.WaveHandle = 99; // no entry: refused, nothing thrown
    EXPECT_FALSE(SoundGraphSource::RefillWaveSourceBuffer(&source, &waves, 480));
    source.WaveHandle = 0;
    EXPECT_FALSE(SoundGraphSource::RefillWaveSourceBuffer(&source, &waves, 480));
}

// Waves decoded from the project's files: a 440 Hz tone each.
class SoundGraphWaveDecodeTest : public ::testing::Test {
protected:
    // The registry and files are written before the project is made active, which is why Active is
    // a pointer set at the end and not a plain member.
    SoundGraphWaveDecodeTest()
    {
        Project.WriteRegistry({{501, "Mono.wav", "Audio"}, {502, "Stereo.wav", "Audio"}, {503, "Slow.wav", "Audio"}});
        Tone(501, "Mono.wav", 48000, 1, 48000);
        Tone(502, "Stereo.wav", 48000, 2, 48000);
        Tone(503, "Slow.wav", 44100, 2, 44100);
        Active = std::make_unique<ActiveEditorProject>(Project);
    }
    void Tone(uint64_t handle, const char* file, uint32_t rate, uint32_t channels, uint64_t frames)
    {
        const std::vector<uint8_t> bytes =
            WriteTone(Project.AssetDirectory() / file, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, channels, frames);
        // The data is registered under the handle's decimal text, such as "501", not under the
        // file name.
        Engine.Graph().GetResourceManager().RegisterEncodedData(std::to_string(handle), bytes.data(), bytes.size());
    }
    // Returns a copy, which stays valid if the sources are released; at() throws for a handle that
    // was not loaded.
    std::vector<float> Samples(AssetHandle handle) { return Source.GetWaveSources().at(handle).Samples; }

    TestProject Project;
    ManualAudioEngine Engine;
    std::unique_ptr<ActiveEditorProject> Active;
    SoundGraphSource Source;
};

// Decoded waves share one layout, two channels at 48 kHz. One second of mono thus becomes 96,000
// samples, and 44,100 frames at 44.1 kHz become about 48,000. AreAllWaveSourcesAtEnd is true while
// there are no sources and false once unplayed ones are loaded.
TEST_F(SoundGraphWaveDecodeTest, MonoIsWidenedAndOtherRatesAreConvertedTo48k)
{
    EXPECT_TRUE(Source.AreAllWaveSourcesAtEnd());
    ASSERT_TRUE(Source.InitializeWaveSources({501, 502, 503}));
    const std::vector<float> mono = Samples(501);
    ASSERT_EQ(mono.size(), 96000u);
    for (size_t i = 0; i < mono.size(); i += 2)
        ASSERT_EQ(mono[i], mono[i + 1]) << i;
    EXPECT_NEAR(PeakFrequency(mono, 2, 0, 48000), 440.0, 1.0);
    EXPECT_EQ(Source.GetWaveSources().at(502).TotalFrames, 48000u);

    const SoundGraphSource::WaveSourceEntry& slow = Source.GetWaveSources().at(503);
    // One frame of tolerance leaves room for rounding in the rate conversion.
    EXPECT_NEAR(double(slow.TotalFrames), 48000.0, 1.0);
    EXPECT_NEAR(PeakFrequency(slow.Samples, 2, 1, 48000), 440.0, 2.0); // read at 44.1 kHz it would be 479 Hz
    EXPECT_FALSE(Source.AreAllWaveSourcesAtEnd());
}

TEST_F(SoundGraphWaveDecodeTest, ARepeatedHandleKeepsTheFirstAndAMissingAssetIsNotFatal)
{
    ASSERT_TRUE(Source.InitializeWaveSources({501}));
    LogCapture log;
    // The result is false because of 777, yet 502 is still loaded and 501 from the first call
    // remains, which makes two entries.
    EXPECT_FALSE(Source.InitializeWaveSources({502, 501, 777}));
    EXPECT_EQ(Source.GetWaveSources().size(), 2u);
    // Channels is the file's own count, 1 for the mono tone, although Samples holds two values per
    // frame.
    EXPECT_EQ(Source.GetWaveSources().at(501).Channels, 1u);
    EXPECT_TRUE(log.Contains("error: [Audio] Sound graph wave asset 777 is not available; its wave players stay silent"));
    Source.UninitializeWaveSources();
    EXPECT_TRUE(Source.GetWaveSources().empty());
}
