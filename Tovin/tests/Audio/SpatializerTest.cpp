/*
 * Checks the spatializer from the gains it publishes to the samples its node renders. Most tests
 * place a source, call Update to evaluate it and read either the published gain matrix or a
 * rendered mix. Cases with empty sample lists never look at audio, only at gains, pitch or spread.
 * The last tests work on the node itself: writers take the gains with BeginWrite and hand them
 * back with Publish, while the render callback picks them up between blocks. They fix who waits
 * for whom and which gains a block uses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "Audio/AudioTestGraph.h"
#include "Support/AudioAnalysis.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/DSP/Spatializer.h"
#include "Tovin/Audio/Spatial/JPLTrace.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::LogCapture;
using Tovin::Testing::ManualAudioEngine;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float Radians(float degrees)
{
    return degrees * Pi / 180.0f;
}

// In the default listener's frame: azimuth clockwise from straight ahead (0, 0, -1).
glm::vec3 At(float azimuthDegrees, float distance)
{
    // At(90, 1) is (1, 0, 0), to the right, and At(0, 2) is (0, 0, -2).
    return distance * glm::vec3(std::sin(Radians(azimuthDegrees)), 0.0f, -std::cos(Radians(azimuthDegrees)));
}

// The default forward of +z makes a source straight ahead of the default listener face back
// towards it.
JPL::Position Facing(const glm::vec3& location, const glm::vec3& forward = {0.0f, 0.0f, 1.0f})
{
    JPL::Position position;
    position.Location = location;
    position.Forward = forward;
    return position;
}

struct TraceCapture {
    // Static because the callback is a lambda without captures and can reach only static data.
    static inline std::vector<std::string> Lines;
    TraceCapture()
    {
        Lines.clear();
        JPL::SetTraceCallback([](const char* line) { Lines.emplace_back(line); });
    }
    ~TraceCapture() { JPL::SetTraceCallback(nullptr); }
    static bool Has(const std::string& line) { return std::find(Lines.begin(), Lines.end(), line) != Lines.end(); }
};

// A source node on the stereo endpoint through the spatializer: no distance or cone attenuation, no
// spread, full focus, no Doppler, unless a test changes the config before Start.
struct SpatialRig {
    // Declared first and so destroyed last: the spatializer and the source go while the engine's
    // graph still exists.
    ManualAudioEngine Engine;
    Testing::SamplesNode Source;
    DSP::Spatializer Spatializer;
    Ref<SpatializationConfig> Config = Ref<SpatializationConfig>::Create();

    SpatialRig()
    {
        Config->AttenuationMod = AttenuationModelType::None;
        Config->ConeOuterGain = 1.0f;
        Config->DopplerFactor = 0.0f;
        Config->SpreadFromSourceSize = false;
        Config->Spread = 0.0f;
        Config->Focus = 1.0f;
        Config->Rolloff = 1.0f;
    }

    // Config is handed over here. Without a downstream node the source plays into the endpoint. An
    // ASSERT that fails in here leaves Start only, and the test itself runs on.
    void Start(std::vector<float> samples, uint32_t channels = 1, Graph::Node* downstream = nullptr)
    {
        ASSERT_EQ(Source.Init(Engine.Graph(), channels, std::move(samples)), Graph::Result::Success);
        ASSERT_TRUE(Spatializer.Initialize());
        Graph::Node* to = downstream ? downstream : &Engine.Graph().GetEndpoint();
        // The first pair names the destination and its bus, the second the source and its bus. No
        // playback node is given, so the Doppler pitch can be read only from the spatializer's own
        // node.
        ASSERT_TRUE(Spatializer.InitSource(0, {to, 0, &Source, 0}, nullptr, *Config));
    }

    // Sets the position and evaluates it at once, so new gains are published before the next block
    // is rendered.
    void Place(const JPL::Position& at, const glm::vec3& velocity = glm::vec3(0.0f))
    {
        Spatializer.UpdateSourcePosition(0, at, velocity);
        Spatializer.Update();
    }

    // Valid only while source 0 is registered, since the lookup result is dereferenced unchecked.
    DSP::spatializer_node& Node() { return *Spatializer.GetSource(0)->Node.Get(); }
    // The attenuated gains last published for row 0.
    std::vector<float> Published() const
    {
        // A row belongs to one source channel and has one gain per output channel, which makes two
        // on the stereo endpoint.
        const DSP::GainRow& row = (*Spatializer.GetSource(0)->Node->Published)[0];
        return std::vector<float>(row.begin(), row.end());
    }
};

} // namespace

TEST(Spatializer, AMonoSourceThirtyDegreesRightFollowsThePanningLaw)
{
    SpatialRig rig;
    rig.Start(Testing::Sine(440.0, 48000, 48000, 1));
    rig.Place(Facing(At(30.0f, 1.0f)));
    EXPECT_EQ(rig.Node().GetState(), Graph::NodeState::Started);
    // The first block is left out of the measurement, so only blocks with settled gains are
    // compared.
    rig.Engine.Render(480);
    const std::vector<float> mix = rig.Engine.Render(9600);
    const double left = Testing::Rms(mix, 2, 0), right = Testing::Rms(mix, 2, 1);
    ASSERT_GT(right, 0.1);
    // 30 degrees right is 75 degrees from the left speaker across the 90-degree front pair: cos 75
    // / sin 75, about 0.268.
    const double expected = std::cos(Radians(75.0f)) / std::sin(Radians(75.0f));
    EXPECT_NEAR(left / right, expected, expected * 0.01);
    EXPECT_NEAR(left * left + right * right, 0.125, 0.125 * 0.01); // unit power of a 0.5 sine
}

TEST(Spatializer, PanningGainsOfTheStereoLayoutAndSpread)
{
    struct Case {
        float Azimuth;
        float Spread;
        // A negative Left marks a case without exact gains, where only the power and a lower bound
        // for both channels are checked.
        float Left, Right;
    };
    const float c45 = std::cos(Radians(45.0f));
    // On the back arc 270 degrees of travel map to 90 degrees of crossfade. A source at 90 is 45
    // degrees past the right speaker, which gives 15 degrees: sin 15 = 0.259 left and cos 15 =
    // 0.966 right.
    const Case cases[] = {
        {-45.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, c45, c45},  {30.0f, 0.0f, std::cos(Radians(75.0f)), std::sin(Radians(75.0f))},
        // The back arc runs 270 degrees from the right speaker to the left one: a crossfade along it.
        {90.0f, 0.0f, std::sin(Radians(90.0f * 45.0f / 270.0f)), std::cos(Radians(90.0f * 45.0f / 270.0f))},
        {180.0f, 0.0f, c45, c45},
        {-90.0f, 0.0f, std::cos(Radians(90.0f * 45.0f / 270.0f)), std::sin(Radians(90.0f * 45.0f / 270.0f))},
        {30.0f, 1.0f, -1.0f, -1.0f}, // spread over the whole circle: both channels, still unit power
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Azimuth);
        SpatialRig rig;
        rig.Config->Spread = c.Spread;
        rig.Start({});
        rig.Place(Facing(At(c.Azimuth, 1.0f)));
        const std::vector<float> gains = rig.Published();
        ASSERT_EQ(gains.size(), 2u);
        // Panning and spread may move power between the channels but must not change the total.
        EXPECT_NEAR(gains[0] * gains[0] + gains[1] * gains[1], 1.0f, 1e-4f);
        if (c.Left >= 0.0f) {
            EXPECT_NEAR(gains[0], c.Left, 1e-4f);
            EXPECT_NEAR(gains[1], c.Right, 1e-4f);
        } else {
            EXPECT_GT(gains[0], 0.3f);
            EXPECT_GT(gains[1], 0.3f);
        }
    }
}

TEST(Spatializer, DistanceAndConeScaleBothChannels)
{
    struct Case {
        const char* Name;
        AttenuationModelType Model;
        float Min, Max;
        float Distance;
        float InnerDegrees, OuterDegrees, OuterGain;
        glm::vec3 SourceForward;
        // The factor expected on top of the plain centre gain, so distance and cone must act on
        // both channels alike.
        float Gain;
    };
    const glm::vec3 toListener(0.0f, 0.0f, 1.0f);
    // The cone angles are full widths, so 90 and 180 mean half angles of 45 and 90, and 67.5 lies
    // between them. The blend is linear in the cosine, not in the angle: cos 67.5 / cos 45 =
    // 0.541, and 0.2 + 0.8 * 0.541 = 0.633.
    const glm::vec3 at67(std::sin(Radians(67.5f)), 0.0f, std::cos(Radians(67.5f)));
    // With a rolloff of 1, inverse at 2 is 1 / (1 + (2 - 1)) = 0.5, linear at 6 is 1 - 5 / 10 =
    // 0.5 and exponential at 4 is 1 / 4. When the minimum is not below the maximum, distance has
    // no effect.
    const Case cases[] = {
        {"inverse at 2", AttenuationModelType::Inverse, 1, 1000, 2, 360, 360, 1, toListener, 0.5f},
        {"linear 1..11 at 6", AttenuationModelType::Linear, 1, 11, 6, 360, 360, 1, toListener, 0.5f},
        {"exponential at 4", AttenuationModelType::Exponential, 1, 1000, 4, 360, 360, 1, toListener, 0.25f},
        {"exponential at its minimum", AttenuationModelType::Exponential, 1, 1000, 1, 360, 360, 1, toListener, 1.0f},
        {"no model", AttenuationModelType::None, 1, 1000, 50, 360, 360, 1, toListener, 1.0f},
        {"min not below max", AttenuationModelType::Inverse, 5, 5, 50, 360, 360, 1, toListener, 1.0f},
        {"cone, listener in front", AttenuationModelType::None, 1, 1000, 1, 90, 180, 0.2f, toListener, 1.0f},
        {"cone, listener at 67.5", AttenuationModelType::None, 1, 1000, 1, 90, 180, 0.2f, at67, 0.633f},
        {"cone, listener behind", AttenuationModelType::None, 1, 1000, 1, 90, 180, 0.2f, -toListener, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SpatialRig rig;
        rig.Config->AttenuationMod = c.Model;
        rig.Config->MinDistance = c.Min;
        rig.Config->MaxDistance = c.Max;
        rig.Config->ConeInnerAngleInRadians = Radians(c.InnerDegrees);
        rig.Config->ConeOuterAngleInRadians = Radians(c.OuterDegrees);
        rig.Config->ConeOuterGain = c.OuterGain;
        rig.Start({});
        // Straight ahead both channels start from cos 45, so any difference between them could
        // come only from the scaling.
        rig.Place(Facing(At(0.0f, c.Distance), c.SourceForward));
        const std::vector<float> gains = rig.Published();
        const float c45 = std::cos(Radians(45.0f));
        EXPECT_NEAR(gains[0], c45 * c.Gain, 1e-3f);
        EXPECT_NEAR(gains[1], c45 * c.Gain, 1e-3f);
    }
}

TEST(Spatializer, DopplerPitchIsBoundedAndOnlyWithAFactor)
{
    struct Case {
        const char* Name;
        float Factor;
        glm::vec3 Location;
        float Speed;
        float Pitch;
    };
    // A positive speed runs along +z, from (0, 0, -10) towards the listener. 343.3 / (343.3 -
    // 34.33) is 1.111. At the speed of sound the divisor would be zero, and the pitch stops at 16.
    // Receding at 5000 gives 0.0642, just above the lower bound of 1 / 16 = 0.0625. A source at
    // the listener has no direction of travel, so its pitch stays 1.
    const Case cases[] = {
        {"approaching", 1.0f, At(0, 10), 34.33f, 343.3f / (343.3f - 34.33f)},
        {"no factor", 0.0f, At(0, 10), 34.33f, 1.0f},
        {"at the listener", 1.0f, glm::vec3(0.0f), 34.33f, 1.0f},
        {"at the speed of sound", 1.0f, At(0, 10), 343.3f, 16.0f},
        {"receding beyond it", 1.0f, At(0, 10), -5000.0f, 343.3f / (343.3f + 5000.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SpatialRig rig;
        rig.Config->DopplerFactor = c.Factor;
        rig.Start({});
        rig.Place(Facing(c.Location), glm::vec3(0.0f, 0.0f, c.Speed));
        const float pitch = rig.Node().DopplerPitch.load();
        // Tested apart from the value, so that a division by zero shows up as such.
        EXPECT_TRUE(std::isfinite(pitch));
        EXPECT_NEAR(pitch, std::max(c.Pitch, 1.0f / 16.0f), 1e-4f);
    }
}

TEST(Spatializer, TheDopplerPitchReachesThePlaybackWithItsGains)
{
    ManualAudioEngine engine;
    Testing::SamplesNode source;
    ASSERT_EQ(source.Init(engine.Graph(), 1, Testing::Sine(440.0, 48000, 96000, 1)), Graph::Result::Success);
    MiniAudio::Resource<Graph::EngineNode> playback;
    ASSERT_TRUE(MiniAudio::CreateProcessingNode(playback, {1, 1, 0, false}));
    Ref<SpatializationConfig> config = Ref<SpatializationConfig>::Create();
    // The Doppler factor is left at its default here, and the test depends on that default having
    // an effect.
    config->AttenuationMod = AttenuationModelType::None;
    config->SpreadFromSourceSize = false;
    config->ConeOuterGain = 1.0f;
    DSP::Spatializer spatializer;
    spatializer.Initialize();
    // The source feeds the playback node and the playback node feeds the spatializer. The playback
    // is then passed twice below: as the node to pan and as the one that receives the pitch.
    ASSERT_TRUE(MiniAudio::AttachBus({&source, 0}, playback.GetBus()));
    ASSERT_TRUE(spatializer.InitSource(0, {&engine.Graph().GetEndpoint(), 0, playback.Get(), 0}, playback.Get(), *config));
    spatializer.UpdateSourcePosition(0, Facing(At(0, 10)), glm::vec3(0.0f, 0.0f, 34.33f));
    spatializer.Update();
    // Gives the pitch time to reach the playback before it is read and before the frequency is
    // measured.
    engine.Render(4800);
    EXPECT_NEAR(playback->GetDopplerPitch(), 1.1111f, 1e-3f);
    const std::vector<float> mix = engine.Render(24000);
    // 440 * 1.1111 is 488.9, and the band reaches up to 560 to leave room for it. The raised pitch
    // uses about 32000 source frames over both renders, well within the 96000 there are.
    EXPECT_NEAR(Testing::PeakFrequency(mix, 2, 0, 48000, 400, 560), 488.9, 2.0);
    // Done by hand while the source, the playback and the engine are all still alive.
    spatializer.Uninitialize();
}

TEST(Spatializer, ASourceAboveOrAtTheListenerStillHasADirection)
{
    SpatialRig above;
    above.Config->AttenuationMod = AttenuationModelType::Inverse;
    above.Start({});
    // Straight overhead there is no horizontal direction. The source is panned as if it were
    // ahead, while the height still counts as a distance of 4.
    above.Place(Facing({0.0f, 4.0f, 0.0f}));
    const std::vector<float> gains = above.Published();
    const float expected = std::cos(Radians(45.0f)) / 4.0f; // straight ahead, 1 / (1 + (4 - 1))
    EXPECT_NEAR(gains[0], expected, 1e-4f);
    EXPECT_NEAR(gains[1], expected, 1e-4f);

    SpatialRig at;
    at.Config->SpreadFromSourceSize = true;
    at.Config->SourceSize = 1.0f;
    at.Start({});
    at.Place(Facing(glm::vec3(0.0f)));
    // At distance zero the source surrounds the listener, so the spread is the full 1.
    EXPECT_EQ(at.Spatializer.GetSpatialManager()->GetSpread(at.Spatializer.GetSource(0)->SpatialHandle), 1.0f);
    at.Place(Facing(At(0, 2)));
    // Half the size over the distance is 0.5 / 2 = 0.25, and atan(0.25) / pi is about 0.078 of the
    // circle.
    EXPECT_NEAR(at.Spatializer.GetSpatialManager()->GetSpread(at.Spatializer.GetSource(0)->SpatialHandle),
                std::atan(0.25f) / Pi, 1e-5f);
}

TEST(Spatializer, ANonFinitePositionKeepsTheLastGainsAndTheMixFinite)
{
    SpatialRig rig;
    rig.Start(Testing::Sine(440.0, 48000, 48000, 1));
    rig.Place(Facing(At(30.0f, 1.0f)));
    const std::vector<float> before = rig.Published();
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two bad positions in a row, one NaN and one infinite, must give a single warning; otherwise
    // each tick would log a line.
    rig.Place(Facing({nan, 0.0f, -1.0f}));
    rig.Place(Facing({0.0f, std::numeric_limits<float>::infinity(), -1.0f}));
    EXPECT_EQ(rig.Published(), before);
    EXPECT_EQ(log.Count("Audio source 0 has a non-finite position; keeping its last gains"), 1u) << log.Text();
    // The pitch must not pick up the bad position either, as it would carry it on into the
    // playback.
    EXPECT_EQ(rig.Node().DopplerPitch.load(), 1.0f);
    for (float sample : rig.Engine.Render(4800))
        ASSERT_TRUE(std::isfinite(sample));

    rig.Place(Facing(At(-30.0f, 1.0f))); // finite again: evaluated, and a later bad position warns again
    EXPECT_NE(rig.Published(), before);
    rig.Place(Facing({nan, 0.0f, 0.0f}));
    EXPECT_EQ(log.Count("has a non-finite position"), 2u);
}

TEST(Spatializer, NothingIsMadeBeforeInitializeAndUninitializeReleasesEverySource)
{
    ManualAudioEngine engine;
    Testing::SamplesNode source;
    ASSERT_EQ(source.Init(engine.Graph(), 1, {}), Graph::Result::Success);
    Ref<SpatializationConfig> config = Ref<SpatializationConfig>::Create();
    DSP::Spatializer spatializer;
    // Before Initialize a source is refused and nothing is stored; the calls below must then
    // tolerate an id that is not there.
    EXPECT_FALSE(spatializer.InitSource(3, {&engine.Graph().GetEndpoint(), 0, &source, 0}, nullptr, *config));
    EXPECT_EQ(spatializer.GetSourceCount(), 0u);
    EXPECT_FALSE(spatializer.ReleaseSource(3));
    spatializer.UpdateSourcePosition(3, Facing(At(0, 1)), glm::vec3(0.0f)); // ignored
    spatializer.Update();

    ASSERT_TRUE(spatializer.Initialize());
    spatializer.Uninitialize(); // an empty table: only the manager goes
    EXPECT_FALSE(spatializer.IsInitialized());

    ASSERT_TRUE(spatializer.Initialize());
    // Id 3 without 0 to 2: ids are keys and need not be contiguous.
    ASSERT_TRUE(spatializer.InitSource(3, {&engine.Graph().GetEndpoint(), 0, &source, 0}, nullptr, *config));
    // InitSource has put the spatializer's node between the source and the endpoint.
    EXPECT_EQ(source.GetOutputDestination(0), spatializer.GetSource(3)->Node.Get());
    EXPECT_FALSE(spatializer.ReleaseSource(4));
    spatializer.Uninitialize();
    EXPECT_EQ(spatializer.GetSourceCount(), 0u);
    // Uninitialize leaves the source connected to nothing; it does not restore a direct route to
    // the endpoint.
    EXPECT_EQ(source.GetOutputDestination(0), nullptr);
}

TEST(Spatializer, OnlyChangedTransformsAreEvaluated)
{
    SpatialRig rig;
    Testing::SamplesNode second;
    rig.Start({});
    ASSERT_EQ(second.Init(rig.Engine.Graph(), 1, {}), Graph::Result::Success);
    ASSERT_TRUE(rig.Spatializer.InitSource(1, {&rig.Engine.Graph().GetEndpoint(), 0, &second, 0}, nullptr, *rig.Config));
    // Source 1 is only positioned here; the Update inside Place evaluates both sources, so neither
    // is pending afterwards.
    rig.Spatializer.UpdateSourcePosition(1, Facing(At(-60, 3)), glm::vec3(0.0f));
    rig.Place(Facing(At(30, 1)));
    JPL::SpatialManager& manager = *rig.Spatializer.GetSpatialManager();

    // Same place and direction with a new velocity. Velocities are stored but do not by themselves
    // call for new gains, for the source or for the listener.
    rig.Spatializer.UpdateSourcePosition(0, Facing(At(30, 1)), glm::vec3(1.0f, 0.0f, 0.0f));
    rig.Spatializer.UpdateListener(JPL::Position{}, glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_TRUE(manager.EvaluateDirtySources().empty());
    EXPECT_EQ(rig.Spatializer.GetListenerVelocity(), glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(rig.Spatializer.GetSource(0)->Velocity, glm::vec3(1.0f, 0.0f, 0.0f));

    JPL::Position turned;
    turned.Forward = {1.0f, 0.0f, 0.0f}; // facing +x: the source at 30 degrees right is now 60 degrees left
    rig.Spatializer.UpdateListener(turned, glm::vec3(0.0f));
    // A turned listener affects both sources. Calling the manager directly uses up the pending
    // changes without publishing any gains.
    EXPECT_EQ(manager.EvaluateDirtySources().size(), 2u);
    // Turning back and then turning again creates a fresh change, so that Update evaluates the
    // turned listener itself and publishes the result.
    rig.Spatializer.UpdateListener(JPL::Position{}, glm::vec3(0.0f));
    rig.Spatializer.Update();
    rig.Spatializer.UpdateListener(turned, glm::vec3(0.0f));
    rig.Spatializer.Update();
    const std::vector<float> gains = rig.Published();
    // Now 60 degrees to the left, the source must be louder on the left, whereas at 30 degrees
    // right it was the other way round.
    EXPECT_GT(gains[0], gains[1]);
    EXPECT_EQ(rig.Spatializer.GetListenerTransform().Forward, turned.Forward);
    rig.Spatializer.Uninitialize();
}

TEST(Spatializer, LayoutsThatCannotBePannedLeaveTheNodeStoppedAndTraced)
{
    {
        TraceCapture trace;
        SpatialRig rig;
        // A single-channel destination leaves the panner no pair of speakers to work with.
        Testing::RecorderNode mono;
        ASSERT_EQ(mono.Init(rig.Engine.Graph(), 1), Graph::Result::Success);
        rig.Start(Testing::Sine(440.0, 48000, 4800, 1), 1, &mono);
        rig.Place(Facing(At(30, 1)));
        EXPECT_EQ(rig.Node().GetState(), Graph::NodeState::Stopped);
        EXPECT_TRUE(TraceCapture::Has(
            "[VBAPannerBase]: Trace: Trying to initialize with single target channel, panning is not possible."));
        EXPECT_TRUE(TraceCapture::Has("[PanningService]: Trace: Failed to initialize SourceLayout"));
        // mono is declared after the rig and destroyed before it, so the node that plays into it
        // has to be released first.
        rig.Spatializer.Uninitialize();
    }
    {
        TraceCapture trace;
        SpatialRig rig;
        // Ten source channels have no layout the panner accepts. The samples are not zero, so
        // silence below can only come from the stopped node.
        rig.Start(std::vector<float>(4800, 0.5f), 10);
        rig.Place(Facing(At(30, 1)));
        EXPECT_EQ(rig.Node().GetState(), Graph::NodeState::Stopped);
        EXPECT_TRUE(TraceCapture::Has("[Panning2D]: Trace: Failed to initialize SourceLayout, provided invalid channel map."));
        for (float sample : rig.Engine.Render(480))
            ASSERT_EQ(sample, 0.0f);
    }
    {
        TraceCapture trace;
        // Used without a spatializer, to reach refusals that depend on the channel map alone.
        JPL::VBAPanner2D panner;
        EXPECT_FALSE(panner.Initialize(JPL::ChannelMap(JPL::FrontLeft | JPL::TopCenter)));
        EXPECT_FALSE(panner.Initialize(JPL::ChannelMap(0)));
        EXPECT_TRUE(TraceCapture::Has("[VBAPannerBase]: Trace: Channel map has top channels, cannob be handles by 2D panner."));
        EXPECT_TRUE(TraceCapture::Has("[VBAPannerBase]: Trace: Channel map is invalid."));
    }
}

TEST(SpatializerNode, TheFirstBlockRampsFromThePanningGainsToTheAttenuatedOnes)
{
    SpatialRig rig;
    rig.Config->AttenuationMod = AttenuationModelType::Inverse;
    // A constant 1 makes each output sample equal to the gain applied to it. 960 frames fill
    // exactly the two blocks rendered.
    rig.Start(std::vector<float>(960, 1.0f));
    rig.Place(Facing(At(0, 2))); // gains cos 45, attenuated by half
    const float c45 = std::cos(Radians(45.0f));
    const std::vector<float> first = rig.Engine.Render(480);
    EXPECT_NEAR(first[0], c45, 1e-5f);
    // The gain falls from 1 to 0.5 times c45 over 480 frames, so frame 240 stands at 0.75 and the
    // last frame is one step of 0.5 / 480 short of the target.
    EXPECT_NEAR(first[2 * 240], c45 * 0.75f, 1e-4f);
    EXPECT_NEAR(first[2 * 479 + 1], c45 * 0.5f + c45 * 0.5f / 480.0f, 1e-4f);
    // The second block has no ramp left and must sit on the target from its first frame.
    const std::vector<float> second = rig.Engine.Render(480);
    for (size_t i = 0; i < second.size(); ++i)
        ASSERT_NEAR(second[i], c45 * 0.5f, 1e-6f) << i;
}

TEST(SpatializerNode, OnlyTheLastPublishedMatrixReachesTheCallback)
{
    SpatialRig rig;
    rig.Start(std::vector<float>(1440, 1.0f));
    rig.Place(Facing(At(0, 1)));
    rig.Engine.Render(480);
    DSP::spatializer_node& node = rig.Node();
    // Both matrices are published before a block runs, so the first one must leave no trace in the
    // output.
    for (float gain : {0.1f, 0.3f}) {
        DSP::GainMatrix& working = node.BeginWrite();
        working[0][0] = gain;
        working[0][1] = gain;
        node.Publish();
    }
    // Marks gains as waiting, so that the next block looks for them.
    node.NewGains.store(0);
    // This block ramps from the old gains to 0.3; only the one after it is settled.
    rig.Engine.Render(480);
    const std::vector<float> settled = rig.Engine.Render(480);
    EXPECT_NEAR(settled[0], 0.3f, 1e-6f);
    EXPECT_NEAR(settled[1], 0.3f, 1e-6f);
}

TEST(SpatializerNode, ABlockRenderedWhileAWriterHoldsTheGainsKeepsTheOldOnesUntilThePublish)
{
    SpatialRig rig;
    rig.Start(std::vector<float>(1440, 1.0f));
    rig.Place(Facing(At(0, 1)));
    rig.Engine.Render(480);
    const float c45 = std::cos(Radians(45.0f));
    DSP::spatializer_node& node = rig.Node();
    // From here until Publish the test holds the gains as a writer would, across a whole rendered
    // block.
    DSP::GainMatrix& working = node.BeginWrite();
    working[0][0] = 0.1f;
    working[0][1] = 0.2f;
    node.NewGains.store(0); // as if gains were waiting: the callback looks, finds the slot taken
    // The callback must not wait for the writer: it finishes the block with the gains it already
    // has.
    const std::vector<float> held = rig.Engine.Render(480);
    for (float gain : held)
        ASSERT_NEAR(gain, c45, 1e-6f);
    node.Publish();
    // Set again after the publish, so that the following block takes the new gains.
    node.NewGains.store(0);
    // The next block ramps there: its last frame is one step short.
    const std::vector<float> ramp = rig.Engine.Render(480);
    // Left runs from 0.707 to 0.1, so frame 479 is at 0.1 + 0.607 / 480, about 0.1013.
    EXPECT_NEAR(ramp[2 * 479], 0.1f + (c45 - 0.1f) / 480.0f, 1e-5f);
    EXPECT_NEAR(ramp[2 * 479 + 1], 0.2f + (c45 - 0.2f) / 480.0f, 1e-5f);
}

TEST(SpatializerNode, ASecondWriterWaitsForTheFirstToPublish)
{
    SpatialRig rig;
    rig.Start(std::vector<float>(480, 1.0f));
    rig.Place(Facing(At(0, 1)));
    DSP::spatializer_node& node = rig.Node();
    // Held on this thread while the second writer starts, which leaves that writer blocked inside
    // its own BeginWrite.
    DSP::GainMatrix& first = node.BeginWrite();
    std::atomic<bool> written{false};
    std::thread second([&] {
        DSP::GainMatrix& gains = node.BeginWrite();
        gains[0][0] = 0.3f;
        gains[0][1] = 0.4f;
        node.Publish();
        written = true;
    });
    // Gives the second thread time to reach BeginWrite before the flag is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(written.load());
    // The reference stays usable until Publish and must not be written to after it.
    first[0][0] = 0.1f;
    first[0][1] = 0.2f;
    node.Publish();
    second.join();
    // The second writer publishes last, so its values are the ones that stay.
    EXPECT_EQ(rig.Published(), (std::vector<float>{0.3f, 0.4f}));
    // The second writer started from the first one's gains, and each publish kept the matrix it replaced.
    DSP::GainMatrix& again = node.BeginWrite();
    EXPECT_EQ(std::vector<float>(again[0].begin(), again[0].end()), (std::vector<float>{0.3f, 0.4f}));
    // Each BeginWrite needs its Publish, even when nothing was changed; otherwise the next one to
    // need the gains would wait for ever.
    node.Publish();
}

TEST(SpatializerNode, ReleasingASourceWaitsWhileTheCallbackHoldsTheGains)
{
    SpatialRig rig;
    rig.Start(std::vector<float>(4800, 1.0f));
    rig.Place(Facing(At(0, 1)));
    // Static because the hook below captures nothing. They are reset by hand, since static values
    // last across repeated runs of the test.
    static std::atomic<bool> held{false}, release{false};
    held = false;
    release = false;
    // Runs on the rendering thread once it has taken the gains, and keeps it there until release
    // is set.
    DSP::spatializer_node::OnGainsTaken.store([](DSP::spatializer_node*) {
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    // A new position publishes new gains. Without them the callback would have nothing to take,
    // and the wait for held below would not end.
    rig.Spatializer.UpdateSourcePosition(0, Facing(At(10, 1)), glm::vec3(0.0f));
    rig.Spatializer.Update();
    std::thread device([&] { rig.Engine.Render(480); });
    // The release may start only once the callback surely holds the gains; otherwise it could
    // finish before there was anything to wait for.
    while (!held)
        std::this_thread::yield();
    std::atomic<bool> released{false};
    std::thread audio([&] {
        EXPECT_TRUE(rig.Spatializer.ReleaseSource(0));
        released = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // ReleaseSource must still be waiting; returning now would let the source go while a block is
    // using its gains.
    EXPECT_FALSE(released.load());
    // Lets the callback go on, which in turn lets ReleaseSource finish. Joining either thread
    // before this would block for good.
    release = true;
    device.join();
    audio.join();
    // The hook is shared by all nodes, so it is removed once both threads have ended and before
    // another test renders.
    DSP::spatializer_node::OnGainsTaken.store(nullptr);
    EXPECT_TRUE(released.load());
    EXPECT_EQ(rig.Spatializer.GetSourceCount(), 0u);
}
