/*
 * Checks at compile time that the member pointers of the runtime node types agree with the shared
 * member lists, and adds no run-time code. The node headers are included because the check calls
 * each class's InputMembers and OutputMembers, which need the full class.
 */
#include "Tovin/SoundGraph/NodeMemberNames.h"

#include "Tovin/SoundGraph/Nodes/GeneratorNodes.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/MusicNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"
#include "Tovin/SoundGraph/Nodes/ValueNodes.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"

namespace Tovin::SoundGraph {

// Every runtime node type's members match its member list in number and kind.
static_assert(MembersMatchNames<Add<int32_t>>() && MembersMatchNames<Add<float>>());
// Only count and kind are compared, position by position. A const float* member listed as IntInput
// stops the build, but two inputs of the same kind in swapped order pass, so the order must be
// kept by hand.
static_assert(MembersMatchNames<Subtract<int32_t>>() && MembersMatchNames<Subtract<float>>());
static_assert(MembersMatchNames<Multiply<int32_t>>() && MembersMatchNames<Multiply<float>>());
static_assert(MembersMatchNames<Divide<int32_t>>() && MembersMatchNames<Divide<float>>());
static_assert(MembersMatchNames<Min<int32_t>>() && MembersMatchNames<Min<float>>());
static_assert(MembersMatchNames<Max<int32_t>>() && MembersMatchNames<Max<float>>());
static_assert(MembersMatchNames<Clamp<int32_t>>() && MembersMatchNames<Clamp<float>>());
static_assert(MembersMatchNames<MapRange<int32_t>>() && MembersMatchNames<MapRange<float>>());
static_assert(MembersMatchNames<Log>() && MembersMatchNames<Modulo>() && MembersMatchNames<Power>());
// Each instantiation is checked on its own because T decides the kinds: const int32_t* gives
// IntInput, const int64_t* gives Int64Input.
static_assert(MembersMatchNames<Get<int32_t>>() && MembersMatchNames<Get<float>>() && MembersMatchNames<Get<int64_t>>());
static_assert(MembersMatchNames<GetRandom<int32_t>>() && MembersMatchNames<GetRandom<float>>() &&
              MembersMatchNames<GetRandom<int64_t>>());
static_assert(MembersMatchNames<Random<int32_t>>() && MembersMatchNames<Random<float>>());
// KindOf takes a pointer to member function as an input event; a member type it does not know must
// be OutputEvent, or the build stops.
static_assert(MembersMatchNames<ADEnvelope>() && MembersMatchNames<RepeatTrigger>() &&
              MembersMatchNames<TriggerCounter>() && MembersMatchNames<DelayedTrigger>());
static_assert(MembersMatchNames<Noise>() && MembersMatchNames<Sine>() && MembersMatchNames<WavePlayer>());
static_assert(MembersMatchNames<NoteToFrequency<int32_t>>() && MembersMatchNames<NoteToFrequency<float>>());
static_assert(MembersMatchNames<FrequencyToNote>() && MembersMatchNames<BPMToSeconds>());
static_assert(MembersMatchNames<LinearToLogFrequency>() && MembersMatchNames<FrequencyLogToLinear>());

} // namespace Tovin::SoundGraph
