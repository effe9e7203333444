/*
 * Compiles the sample's bell sound graph, plays it through an audio engine on a null device and
 * measures the recording with sox. RenderBell does the work from import to capture file and
 * returns an empty path when a step fails, which the test asserts on, printing the captured log.
 * While it renders, the global engine hook points at its local engine, and the hook is put back
 * before the path is returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Support/SoxStat.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"
#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/SoundGraph/SoundGraph.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"
#include "Tovin/SoundGraph/SoundGraphSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The hook is a function without arguments, so RenderBell's local engine reaches it through this
// pointer. It is null outside the render, so TestEngine may be called only while RenderBell has it
// set.
MiniAudio::Engine* s_Engine = nullptr;
MiniAudio::Engine& TestEngine() { return *s_Engine; }

// The sample's bell compiled as the build compiles it, into a project's cache of compiled graphs, read back from
// there and rendered on the manual null device into a capture file, 1.5 s from its "Play".
std::filesystem::path RenderBell(const std::filesystem::path& directory, LogCapture& log)
{
    TestProject project;
    ActiveEditorProject active(project);
    SoundGraphGraphSerializer::Install();
    const std::string text =
        ReadTextFile(std::filesystem::path(TV_SANDBOX_DIR) / "Assets" / "SoundGraphs" / "Bell.sound_graph");
    project.Write("SoundGraphs/Bell.sound_graph", text);
    AssetMetadata metadata;
    metadata.Handle = 1920;
    metadata.Type = AssetType::SoundGraphSound;
    metadata.FilePath = "SoundGraphs/Bell.sound_graph";
    Ref<Asset> loaded;
    if (!AssetImporter::TryLoadData(metadata, loaded))
        return {};
    // A new cache object has read no prototypes yet, so "Bell" has to come from the files the
    // import left in this directory.
    SoundGraphCache cache(8);
    cache.SetCacheDirectory(project.Directory() / "Cache" / "SoundGraph");
    Ref<SoundGraph::SoundGraph> graph = SoundGraph::SoundGraph::CreateFromPrototype(cache.ReadPrototype("Bell"));
    if (!graph)
        return {};

    const std::filesystem::path capture = directory / "bell.wav";
    setenv("TV_AUDIO_CAPTURE", capture.c_str(), 1);
    MiniAudio::Engine engine;
    const bool started = engine.Init(2, nullptr, Audio::Graph::DeviceKind::ManualNull);
    // Unset before the result is looked at, so a failed Init does not leave the variable to later
    // engines in this process.
    unsetenv("TV_AUDIO_CAPTURE");
    if (!started)
        return {};
    s_Engine = &engine;
    const MiniAudio::EngineHook previous = MiniAudio::GetEngine;
    MiniAudio::GetEngine = &TestEngine;
    {
        // The inner scope ends the source's life before engine.Uninit().
        SoundGraphSource source;
        source.Initialize({{2}, {2}});
        source.StartNode();
        source.ReplaceGraph(graph);
        source.ApplyParameterPreset(loaded.As<SoundGraphAsset>()->GraphInputs);
        source.SendPlayEvent();
        // 480 frames of 2 channels make 960 floats. Each period is 0.01 s, and 150 of them give
        // 1.5 s.
        std::vector<float> period(960);
        for (int i = 0; i < 150; ++i) {
            engine.Get()->RenderFrames(period.data(), 480);
            source.Update(0.01f);
        }
        source.Uninitialize();
    }
    engine.Uninit();
    MiniAudio::GetEngine = previous;
    s_Engine = nullptr;
    return capture;
}

} // namespace

// The checks the sample's run is held to, on the capture of the bell alone.
TEST(SandboxBell, TheCompiledBellRingsAt660HzAndDecaysToSilence)
{
    if (!HasSox())
        GTEST_SKIP() << "sox is not installed";
    TempDirectory directory;
    LogCapture log;
    const std::filesystem::path capture = RenderBell(directory.Path(), log);
    ASSERT_FALSE(capture.empty()) << log.Text();
    EXPECT_TRUE(log.Contains("[SoundGraph] Graph has been compiled into Cache/SoundGraph/sound_graph_cache_Bell (4 nodes, 9 connections)."))
        << log.Text();
    EXPECT_FALSE(log.Contains("error")) << log.Text();

    // Takes the first channel, keeps roughly 600 to 720 Hz and cuts the quiet start, so the trim
    // times below count from the strike, not from the file's beginning.
    const std::string band = "remix 1 sinc -t 50 600-720 silence 1 0.002 2% ";
    const std::string onset = SoxStat(capture, band + "trim 0.02 0.05", directory.Path() / "onset.txt");
    EXPECT_NEAR(SoxStatField(onset, "Maximum amplitude"), 0.49, 0.02) << onset;
    // The field names keep the inner spaces of sox's stat output.
    EXPECT_NEAR(SoxStatField(onset, "Rough   frequency"), 660.0, 5.0) << onset;
    const std::string decay = SoxStat(capture, band + "trim 0.45 0.1", directory.Path() / "decay.txt");
    // An RMS of 0.18 is a sine with a peak of about 0.25, roughly half the 0.49 at the onset.
    EXPECT_NEAR(SoxStatField(decay, "RMS     amplitude"), 0.18, 0.02) << decay;
    const std::string tail = SoxStat(capture, band + "trim 1.1 0.2", directory.Path() / "tail.txt");
    EXPECT_LT(SoxStatField(tail, "Maximum amplitude"), 0.005) << tail;
}
