/*
 * Compresses transform tracks, decompresses them at chosen times and compares the result with the
 * input, then checks that bad input and altered buffers are refused. The helpers build smooth
 * tracks, wrap the compressed buffer in an owning pointer and gather what a context writes. A
 * context has to be initialized from a buffer, then moved to a time with Seek, and then asked for
 * one track or all of them. The buffer is kept alive for as long as its context is in use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Support/LogCapture.h"
#include "Tovin/Renderer/TrackCodec.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The buffer goes back to the allocator it came from with the size read from its own TotalSize.
// That field must therefore match the allocated size when the pointer lets go.
struct BufferDeleter {
    void operator()(CompressedTracks* tracks) const
    {
        if (tracks)
            GetAnimationAllocator().Deallocate(tracks, tracks->TotalSize);
    }
};
using TracksBuffer = std::unique_ptr<CompressedTracks, BufferDeleter>;

TransformSample Smooth(uint32_t track, uint32_t k)
{
    // t runs from 0 to 1 over 30 samples, so fewer samples cover only the start of the motion. All
    // three channels change with t. Track 0 turns by up to 0.3 pi, about 54 degrees, and later
    // tracks turn further.
    const float t = float(k) / 29.0f;
    TransformSample sample;
    sample.Rotation = glm::angleAxis(0.3f * float(track + 1) * t * 3.14159f, glm::normalize(glm::vec3(1, float(track), 2)));
    sample.Translation = glm::vec3(std::sin(t * 2.0f) * float(track + 1), t, std::cos(t) * 0.5f);
    sample.Scale = glm::vec3(1.0f + 0.2f * t);
    return sample;
}

std::vector<TransformTrack> SmoothTracks(uint32_t trackCount, uint32_t samples)
{
    std::vector<TransformTrack> tracks(trackCount);
    for (uint32_t i = 0; i < trackCount; i++) {
        tracks[i].OutputIndex = i;
        // The tracks form one chain, 0 to 1 to 2, with parents ahead of their children as the
        // codec demands.
        tracks[i].ParentIndex = i == 0 ? TrackCodec::NoParent : i - 1;
        for (uint32_t k = 0; k < samples; k++)
            tracks[i].Samples.push_back(Smooth(i, k));
    }
    return tracks;
}

// Takes ownership of the compressed buffer. After an error the test is marked failed but goes on,
// so a caller that reads the buffer should check it first.
TracksBuffer Compress(const std::vector<TransformTrack>& tracks, float rate = 30.0f)
{
    CompressionResult result = CompressTransformTracks(tracks, {rate});
    EXPECT_EQ(result.Error, "");
    return TracksBuffer(result.Tracks);
}

struct Collect : TrackWriter {
    void Write(uint32_t track, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3& scale) override
    {
        // Grows to fit the track number, so tracks may arrive in any order. A skipped track would
        // hold a default sample.
        if (Samples.size() <= track)
            Samples.resize(track + 1);
        Samples[track] = {rotation, translation, scale};
    }
    std::vector<TransformSample> Samples;
};

// The largest distance a point at the shell distance moves between the two transforms.
float ShellError(const TransformSample& a, const TransformSample& b, float shell = 3.0f)
{
    float error = 0.0f;
    // Tries one point on each axis. A rotation about one axis leaves that axis's point where it is
    // but moves the other two, so no rotation goes unnoticed. The points are scaled, rotated and
    // then moved.
    for (int axis = 0; axis < 3; axis++) {
        glm::vec3 point(0.0f);
        point[axis] = shell;
        const glm::vec3 pa = a.Rotation * (a.Scale * point) + a.Translation;
        const glm::vec3 pb = b.Rotation * (b.Scale * point) + b.Translation;
        error = std::max(error, glm::length(pa - pb));
    }
    return error;
}

} // namespace

TEST(TrackCodecTest, RoundTripsSmoothMotionWithinThePrecision)
{
    const std::vector<TransformTrack> tracks = SmoothTracks(3, 30);
    TracksBuffer buffer = Compress(tracks);
    ASSERT_TRUE(buffer);
    DecompressionContext context;
    ASSERT_TRUE(context.Initialize(buffer.get()));
    EXPECT_EQ(context.GetTrackCount(), 3u);
    // 30 samples have 29 steps between them, so the clip lasts 29/30 s, not 1 s.
    EXPECT_FLOAT_EQ(context.GetDuration(), 29.0f / 30.0f);
    for (uint32_t k = 0; k < 30; k++) {
        // Lands on a sample's own time, so the error measured is that of the compression and not
        // of interpolation.
        context.Seek(float(k) / 30.0f);
        Collect out;
        context.DecompressTracks(out);
        ASSERT_EQ(out.Samples.size(), 3u);
        for (uint32_t i = 0; i < 3; i++) {
            // The combined error of three channels, each within 1e-4 at the shell.
            EXPECT_LE(ShellError(out.Samples[i], tracks[i].Samples[k]), 3e-4f) << "track " << i << " sample " << k;
            EXPECT_NEAR(glm::length(out.Samples[i].Translation - tracks[i].Samples[k].Translation), 0.0f, 1e-4f);
        }
    }
}

TEST(TrackCodecTest, SeeksByInterpolatingTheNearestSamples)
{
    std::vector<TransformTrack> tracks(1);
    tracks[0].Samples.resize(3);
    tracks[0].Samples[0].Translation = {0, 0, 0};
    tracks[0].Samples[1].Translation = {10, 0, 0};
    tracks[0].Samples[2].Translation = {10, 20, 0};
    tracks[0].Samples[0].Rotation = glm::quat(1, 0, 0, 0);
    tracks[0].Samples[1].Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    tracks[0].Samples[2].Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    TracksBuffer buffer = Compress(tracks, 2.0f); // 0, 0.5 and 1 s
    DecompressionContext context;
    ASSERT_TRUE(context.Initialize(buffer.get()));

    // The normalized sum of the two rotations is 45 degrees about Y. At the midpoint linear and
    // spherical interpolation agree, so the test does not depend on which one is used.
    const glm::quat halfway = glm::normalize(glm::quat(1, 0, 0, 0) + glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // At 0.25 s the time is midway between samples 0 and 1, so x is (0 + 10) / 2 = 5. At 0.75 s y
    // is (0 + 20) / 2 = 10. Times before the start or past the end hold the first or last sample.
    struct Case {
        float Time;
        glm::vec3 Translation;
        glm::quat Rotation;
    } cases[] = {
        {0.25f, {5, 0, 0}, halfway},
        {0.75f, {10, 10, 0}, tracks[0].Samples[1].Rotation},
        {-1.0f, {0, 0, 0}, glm::quat(1, 0, 0, 0)},
        {5.0f, {10, 20, 0}, tracks[0].Samples[2].Rotation},
    };
    for (const Case& c : cases) {
        context.Seek(c.Time);
        Collect out;
        context.DecompressTrack(0, out);
        EXPECT_LT(glm::length(out.Samples[0].Translation - c.Translation), 1e-3f) << c.Time;
        // A quaternion and its negative are the same rotation, hence the absolute value. The bound
        // allows about 0.003 radians.
        EXPECT_GT(std::abs(glm::dot(out.Samples[0].Rotation, c.Rotation)), 1.0f - 1e-6f) << c.Time;
    }
}

TEST(TrackCodecTest, StoresBindPoseAndConstantChannelsSmallerAndEqualInputGivesEqualBytes)
{
    std::vector<TransformTrack> animated = SmoothTracks(2, 30);
    // A copy keeps the track count, parents and sample count equal, so the difference in size
    // comes from the sample values alone.
    std::vector<TransformTrack> still = animated;
    for (TransformSample& s : still[0].Samples)
        s = still[0].DefaultValue; // the bind pose: all three channels default
    // Sample 0 of track 1 has no rotation, unit scale and the translation (0, 0, 0.5), so this
    // track stays constant without being the bind pose.
    for (TransformSample& s : still[1].Samples)
        s = still[1].Samples[0]; // constant
    TracksBuffer a = Compress(animated), b = Compress(still), c = Compress(still);
    EXPECT_LT(b->TotalSize + 600, a->TotalSize);
    ASSERT_EQ(b->TotalSize, c->TotalSize);
    // Compares whole buffers, so padding and unused bytes have to be the same in both runs as
    // well.
    EXPECT_EQ(std::memcmp(b.get(), c.get(), b->TotalSize), 0);
    EXPECT_EQ(b->TotalSize % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.get()) % 16, 0u);

    DecompressionContext context;
    ASSERT_TRUE(context.Initialize(b.get()));
    context.Seek(0.5f);
    Collect out;
    context.DecompressTracks(out);
    EXPECT_LT(ShellError(out.Samples[0], TransformSample{}), 1e-5f);
    EXPECT_LT(ShellError(out.Samples[1], still[1].Samples[0]), 1e-5f);
}

TEST(TrackCodecTest, RefusesInvalidInput)
{
    std::vector<TransformTrack> noSamples(1);
    std::vector<TransformTrack> nan = SmoothTracks(2, 4);
    // The error text names this very track and sample.
    nan[1].Samples[2].Translation.y = std::numeric_limits<float>::quiet_NaN();
    std::vector<TransformTrack> parent = SmoothTracks(3, 4);
    // Track 2 may only have track 0 or 1 as its parent.
    parent[2].ParentIndex = 5;
    struct Case {
        std::vector<TransformTrack> Tracks;
        float Rate;
        const char* Error;
    } cases[] = {
        {{}, 30.0f, "no tracks"},
        {noSamples, 30.0f, "sample count is 0"},
        {SmoothTracks(1, 4), 0.0f, "sample rate must be above 0"},
        {nan, 30.0f, "track 1 sample 2 is not finite"},
        {parent, 30.0f, "track 2: parent must be an earlier track"},
    };
    for (const Case& c : cases) {
        CompressionResult result = CompressTransformTracks(c.Tracks, {c.Rate});
        EXPECT_EQ(result.Error, c.Error);
        // A refusal hands out no buffer, so there is nothing to free.
        EXPECT_EQ(result.Tracks, nullptr);
    }
}

TEST(TrackCodecTest, InitializeRefusesDamagedOrForeignBuffers)
{
    TracksBuffer original = Compress(SmoothTracks(2, 8));
    const uint32_t size = original->TotalSize;
    struct Case {
        const char* Name;
        // The lambdas capture nothing and so convert to plain function pointers. Each one changes
        // a fresh copy, so the damage does not add up.
        void (*Damage)(uint8_t* bytes);
    } cases[] = {
        {"tag", [](uint8_t* b) { b[8] ^= 1; }},
        {"version 6", [](uint8_t* b) { b[12] = 6; }},
        {"version 11", [](uint8_t* b) { b[12] = 11; }},
        {"type 1", [](uint8_t* b) { b[14] = 1; }},
        {"payload hash", [](uint8_t* b) { b[40] ^= 0x55; }},
        {"track count", [](uint8_t* b) { b[16 + 8] = 0xFF; b[16 + 9] = 0xFF; }},
    };
    for (const Case& c : cases) {
        // Taken from the animation allocator because BufferDeleter returns it there, and aligned
        // to 16 so that alignment cannot be the reason for the refusal.
        TracksBuffer copy(static_cast<CompressedTracks*>(GetAnimationAllocator().Allocate(size, 16)));
        std::memcpy(copy.get(), original.get(), size);
        c.Damage(reinterpret_cast<uint8_t*>(copy.get()));
        DecompressionContext context;
        EXPECT_FALSE(context.Initialize(copy.get())) << c.Name;
    }

    // A copy one byte off the alignment.
    std::vector<uint8_t> misaligned(size + 32);
    // Steps to the next multiple of 16 and one byte beyond. From an address ending in 8 that is 16
    // - 8 + 1 = 9 bytes, which ends in 1. The step is at most 17, so the 32 spare bytes suffice.
    uint8_t* odd = misaligned.data() + (16 - reinterpret_cast<uintptr_t>(misaligned.data()) % 16) + 1;
    std::memcpy(odd, original.get(), size);
    DecompressionContext context;
    EXPECT_FALSE(context.Initialize(reinterpret_cast<const CompressedTracks*>(odd)));
    EXPECT_FALSE(context.Initialize(nullptr));

    // A header that passes every check over a payload of another codec: refused, said once.
    TracksBuffer foreign(static_cast<CompressedTracks*>(GetAnimationAllocator().Allocate(64, 16)));
    std::memcpy(foreign.get(), original.get(), 16);
    std::memset(reinterpret_cast<uint8_t*>(foreign.get()) + 16, 0x7A, 48);
    // Set after the fill, which may have overwritten it, and equal to the 64 bytes allocated,
    // which the deleter needs.
    foreign->TotalSize = 64;
    LogCapture log;
    EXPECT_FALSE(context.Initialize(foreign.get()));
    EXPECT_FALSE(context.Initialize(foreign.get()));
    // Two refusals of the same buffer leave one message.
    EXPECT_EQ(log.Count("Compressed clip was not written by this engine's track codec"), 1u);
}
