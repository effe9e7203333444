/*
 * Checks the encoded clip format from end to end: a clip is encoded, bound to a context, sought to
 * a time and decompressed into a writer. Initialize must accept the buffer before Seek and
 * Decompress have anything to deliver. The writer can be any type with a suitable WriteTrack, here
 * a recorder or the one that fills joint states. In the ramps, track i holds position 0.1 x (i +
 * 1) x t and the constant velocity 0.1 x (i + 1).
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionClipFixtures.h"
#include "Tovin/MotionGraph/Tracks/JointStatesTrackWriter.h"
#include "Tovin/MotionGraph/Tracks/MotionTracks.h"
#include "Tovin/MotionGraph/Tracks/TracksContext.h"

using namespace Tovin;
using namespace Tovin::MotionTracks;

namespace {

// A clip of `seconds` at `rate` Hz (whole samples; a wrapping clip's last sample leads back to the first).
std::unique_ptr<CompressedMotion> Ramp(uint32_t tracks, float seconds, float rate = 30.0f, bool wrap = false)
{
    // A plain clip needs a closing sample, a wrapping one does not: 1 s at 30 Hz is 31 samples or
    // 30.
    return Testing::RampClip(tracks, uint32_t(std::lround(seconds * rate)) + (wrap ? 0 : 1), rate, wrap);
}

// Keeps what Decompress delivers, indexed by track; it stays empty when no track is written, which
// the refusal test relies on.
struct Recorder {
    std::vector<Float2> Values;
    void WriteTrack(uint32_t track, Float2 value)
    {
        // Growing on demand spares the recorder from knowing the track count beforehand.
        if (Values.size() <= track)
            Values.resize(track + 1);
        Values[track] = value;
    }
};

Recorder SampleAt(const CompressedMotion& motion, float seconds)
{
    TracksContext context;
    // EXPECT lets the helper return after a refusal; callers then see an empty recorder.
    EXPECT_TRUE(context.Initialize(motion.Tracks));
    context.Seek(seconds);
    Recorder recorder;
    context.Decompress(recorder);
    return recorder;
}

} // namespace

TEST(MotionClipTracks, EncoderHeaderAgreesWithTheAssetFields)
{
    auto motion = Ramp(2, 2.0f);
    // 61 samples of 2 tracks, each a Float2 of 8 bytes, make 976 bytes after the header.
    EXPECT_EQ(motion->Tracks.size(), HeaderBytes + 61 * 2 * 8);
    EXPECT_FLOAT_EQ(motion->Duration, 2.0f);
    EXPECT_EQ(motion->TrackCount, 2u);
    TracksContext context;
    ASSERT_TRUE(context.Initialize(motion->Tracks));
    EXPECT_EQ(context.GetHeader().SampleCount, 61u);
    EXPECT_EQ(context.GetHeader().Version, EncoderVersion);
    EXPECT_FLOAT_EQ(context.GetDuration(), motion->Duration);

    auto wrapping = Ramp(1, 1.0f, 30.0f, true);
    EXPECT_FLOAT_EQ(wrapping->Duration, 1.0f); // 30 samples, the last leading back to the first
}

TEST(MotionClipTracks, SeekInterpolatesAndClamps)
{
    const auto clip = Ramp(2, 2.0f);
    const auto loop = Ramp(1, 1.0f, 10.0f, true); // q = 0, 0.01, ..., 0.09, then back to 0
    // A rate so small that the clip's length is infinite in float.
    const std::vector<Float2> steps = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 2.0f, 0.0f } };
    // Two intervals at 1e-44 Hz last 2e44 s, beyond the largest float.
    const auto endless = Encode(steps, 1, 1e-44f);
    const struct {
        const char* Case;
        const CompressedMotion& Motion;
        float Seconds;
        float Track0;
    } cases[] = {
        { "on a sample", *clip, 1.0f, 0.1f },
        { "between samples", *clip, 1.05f, 0.105f },
        { "before the start", *clip, -1.0f, 0.0f },
        { "past the end", *clip, 7.0f, 0.2f },
        { "not a number", *clip, NAN, 0.0f },
        { "wrapping, between last and first", *loop, 0.95f, 0.045f },
        { "wrapping, past the end", *loop, 3.0f, 0.0f },
        { "an endless clip at infinity", *endless, INFINITY, 2.0f },
    };
    // At 10 Hz, 0.95 s lies halfway between the last sample, 0.09, and the first, 0, which gives
    // 0.045. Not a number reads as the start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const Recorder out = SampleAt(c.Motion, c.Seconds);
        ASSERT_FALSE(out.Values.empty());
        EXPECT_NEAR(out.Values[0].X, c.Track0, 1e-5);
    }
    const Recorder two = SampleAt(*clip, 1.5f);
    ASSERT_EQ(two.Values.size(), 2u);
    // X is the position, 0.2 x 1.5 s = 0.3, and Y the velocity, 0.2.
    EXPECT_NEAR(two.Values[1].X, 0.3f, 1e-5);
    EXPECT_NEAR(two.Values[1].Y, 0.2f, 1e-6);
}

TEST(MotionClipTracks, RefusedBuffersLeaveTheContextUnbound)
{
    const auto good = Ramp(2, 1.0f)->Tracks;
    // Copies the good buffer and overwrites size bytes at offset, so every case differs from a
    // valid clip only there. The range is not checked and must lie within the buffer. The offsets
    // used are 0 tag, 4 version, 8 sample count, 12 rate, 16 track count, 20 track type and 21
    // wrap flag.
    auto patched = [&](size_t offset, const void* value, size_t size) {
        auto bytes = good;
        std::memcpy(bytes.data() + offset, value, size);
        return bytes;
    };
    const uint32_t v6 = 6, v11 = 11, noSamples = 0, manyTracks = 1u << 31;
    const float zeroRate = 0.0f, nanRate = NAN;
    const uint8_t otherType = 2, wrapTwo = 2;
    const struct {
        const char* Case;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        { "wrong tag", patched(0, "TVMX", 4) },
        { "version 6", patched(4, &v6, 4) },
        { "version 11", patched(4, &v11, 4) },
        { "one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1) },
        { "header cut", std::vector<uint8_t>(good.begin(), good.begin() + HeaderBytes - 1) },
        { "no samples", patched(8, &noSamples, 4) },
        { "zero rate", patched(12, &zeroRate, 4) },
        { "rate not a number", patched(12, &nanRate, 4) },
        { "more tracks than bytes", patched(16, &manyTracks, 4) },
        // 2^31 samples of 2^31 tracks: their bytes (2^65) wrap to 0 in 64 bits.
        { "counts whose bytes overflow",
          [&] {
              // Both counts must be huge here: a size check done with the wrapped product would
              // find that no sample bytes are needed.
              auto bytes = patched(16, &manyTracks, 4);
              std::memcpy(bytes.data() + 8, &manyTracks, 4);
              return bytes;
          }() },
        { "other track type", patched(20, &otherType, 1) },
        { "wrap flag 2", patched(21, &wrapTwo, 1) },
        { "empty", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TracksContext context;
        EXPECT_FALSE(context.Initialize(c.Bytes));
        EXPECT_FALSE(context.IsBound());
        EXPECT_EQ(context.GetDuration(), 0.0f);
        // Seeking and decompressing while unbound must do nothing, so a caller need not test
        // IsBound first.
        context.Seek(0.5f);
        Recorder out;
        context.Decompress(out);
        EXPECT_TRUE(out.Values.empty());
    }

    // A refused buffer also unbinds a context bound before; versions 7 to 10 are read alike.
    TracksContext context;
    // One context is bound four times in a row, so binding again needs no reset, and it is still
    // bound when the bad buffer arrives.
    for (uint32_t version : { 7u, 8u, 9u, 10u })
        EXPECT_TRUE(context.Initialize(patched(4, &version, 4))) << version;
    EXPECT_FALSE(context.Initialize(cases[0].Bytes));
    EXPECT_FALSE(context.IsBound());
}

TEST(MotionClipTracks, WriterPlacesTracksAtItsOffsetsWithinTheTarget)
{
    // NQ and NV size the target; the offsets say where track 0 lands in the positions and in the
    // velocities.
    struct Case {
        const char* Name;
        int32_t NQ, NV;
        uint32_t Tracks, PositionOffset, VelocityOffset;
        std::vector<double> Expected; // positions, then velocities; -1 where nothing is written
    };
    // Positions and velocities are limited separately: three tracks on 2 positions and 1 velocity
    // write two positions and one velocity.
    const Case cases[] = {
        { "arm, from index 0", 2, 2, 2, 0, 0, { 0.1, 0.2, 0.1, 0.2 } },
        { "free joint kept", 9, 8, 2, 7, 6,
          { -1, -1, -1, -1, -1, -1, -1, 0.1, 0.2, /* velocities */ -1, -1, -1, -1, -1, -1, 0.1, 0.2 } },
        { "tracks past the target", 2, 1, 3, 0, 0, { 0.1, 0.2, 0.1 } },
        { "offsets past the target", 2, 2, 2, 7, 6, { -1, -1, -1, -1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto states = MotionGraph::JointStates::CreateValue(c.NQ, c.NV);
        // The ramp never yields -1, so an entry still at -1 was not written.
        std::fill(states.Values.begin(), states.Values.end(), -1.0);
        // The writer points at states and copies nothing, so states must outlive it.
        JointStatesTrackWriter writer { &states, c.PositionOffset, c.VelocityOffset };
        const auto motion = Ramp(c.Tracks, 1.0f);
        TracksContext context;
        ASSERT_TRUE(context.Initialize(motion->Tracks));
        // At 1 s each track's position equals its velocity, so the same numbers appear in both
        // halves of Expected.
        context.Seek(1.0f);
        context.Decompress(writer);
        // Checked before the loop, which indexes both vectors with one counter.
        ASSERT_EQ(states.Values.size(), c.Expected.size());
        for (size_t i = 0; i < c.Expected.size(); i++)
            EXPECT_NEAR(states.Values[i], c.Expected[i], 1e-6) << i;
    }
}
