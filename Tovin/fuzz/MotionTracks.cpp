// The compressed-tracks reader of motion clips: binding a buffer, seeking it and writing its tracks into a
// joint-state value, as a motion player does each frame.
#include "MotionGraph/MotionClipFixtures.h"
#include "Support/FuzzTarget.h"
#include "Tovin/MotionGraph/Tracks/JointStatesTrackWriter.h"
#include "Tovin/MotionGraph/Tracks/TracksContext.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    MotionTracks::TracksContext context;
    if (!context.Initialize(input))
        return;
    auto states = MotionGraph::JointStates::CreateValue(9, 8);
    for (uint32_t offset : { 0u, 7u }) {
        MotionTracks::JointStatesTrackWriter writer { &states, offset, offset == 0 ? 0u : 6u };
        const float duration = context.GetDuration();
        for (float seconds : { -1.0f, 0.0f, duration * 0.37f, duration, duration + 1.0f }) {
            context.Seek(seconds);
            context.Decompress(writer);
        }
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    const struct {
        const char* Name;
        uint32_t Tracks, Samples;
        bool Wrap;
    } clips[] = {
        { "arm.tracks", 2, 31, false },
        { "loop.tracks", 3, 10, true },
        { "single-sample.tracks", 4, 1, false },
    };
    for (const auto& clip : clips)
        seeds.Add(clip.Name, Testing::RampClip(clip.Tracks, clip.Samples, 30.0f, clip.Wrap)->Tracks);
}

} // namespace Tovin::Fuzzing
