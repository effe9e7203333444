#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Tovin/NodeGraph/Registry/SoundNodeMembers.h"
#include "Tovin/SoundGraph/NodeProcessor.h"

namespace Tovin::SoundGraph {

template <typename T> class Add;
template <typename T> class Subtract;
template <typename T> class Multiply;
template <typename T> class Divide;
template <typename T> class Min;
template <typename T> class Max;
template <typename T> class Clamp;
template <typename T> class MapRange;
class Log;
class Modulo;
class Power;
template <typename T> class Get;
template <typename T> class GetRandom;
template <typename T> class Random;
class ADEnvelope;
class RepeatTrigger;
class TriggerCounter;
class DelayedTrigger;
class Noise;
class Sine;
class WavePlayer;
template <typename T> class NoteToFrequency;
class FrequencyToNote;
class BPMToSeconds;
class LinearToLogFrequency;
class FrequencyLogToLinear;

// The member list of each runtime node type (NodeGraph/Registry/SoundNodeMembers.h).
template <typename T> struct NodeMemberNames;
template <typename T> struct NodeMemberNames<Add<T>> : NodeMembers::Add<T> {};
template <typename T> struct NodeMemberNames<Subtract<T>> : NodeMembers::Subtract<T> {};
template <typename T> struct NodeMemberNames<Multiply<T>> : NodeMembers::Multiply<T> {};
template <typename T> struct NodeMemberNames<Divide<T>> : NodeMembers::Divide<T> {};
template <typename T> struct NodeMemberNames<Min<T>> : NodeMembers::Min<T> {};
template <typename T> struct NodeMemberNames<Max<T>> : NodeMembers::Max<T> {};
template <typename T> struct NodeMemberNames<Clamp<T>> : NodeMembers::Clamp<T> {};
template <typename T> struct NodeMemberNames<MapRange<T>> : NodeMembers::MapRange<T> {};
template <> struct NodeMemberNames<Log> : NodeMembers::Log {};
template <> struct NodeMemberNames<Modulo> : NodeMembers::Modulo {};
template <> struct NodeMemberNames<Power> : NodeMembers::Power {};
template <typename T> struct NodeMemberNames<Get<T>> : NodeMembers::Get<T> {};
template <typename T> struct NodeMemberNames<GetRandom<T>> : NodeMembers::GetRandom<T> {};
template <typename T> struct NodeMemberNames<Random<T>> : NodeMembers::Random<T> {};
template <> struct NodeMemberNames<ADEnvelope> : NodeMembers::ADEnvelope {};
template <> struct NodeMemberNames<RepeatTrigger> : NodeMembers::RepeatTrigger {};
template <> struct NodeMemberNames<TriggerCounter> : NodeMembers::TriggerCounter {};
template <> struct NodeMemberNames<DelayedTrigger> : NodeMembers::DelayedTrigger {};
template <> struct NodeMemberNames<Noise> : NodeMembers::Noise {};
template <> struct NodeMemberNames<Sine> : NodeMembers::Sine {};
template <> struct NodeMemberNames<WavePlayer> : NodeMembers::WavePlayer {};
template <typename T> struct NodeMemberNames<NoteToFrequency<T>> : NodeMembers::NoteToFrequency<T> {};
template <> struct NodeMemberNames<FrequencyToNote> : NodeMembers::FrequencyToNote {};
template <> struct NodeMemberNames<BPMToSeconds> : NodeMembers::BPMToSeconds {};
template <> struct NodeMemberNames<LinearToLogFrequency> : NodeMembers::LinearToLogFrequency {};
template <> struct NodeMemberNames<FrequencyLogToLinear> : NodeMembers::FrequencyLogToLinear {};

// Every node type lists its members as member pointers, in the order of its name list:
// `static constexpr auto InputMembers()` and `OutputMembers()`, each a std::tuple. The helpers below walk
// the two lists side by side.
namespace MemberDetail {

    // The kind a member pointer's type stands for.
    template <typename C, typename M>
    constexpr MemberKind KindOf(M C::*)
    {
        if constexpr (std::is_function_v<M>)
            return MemberKind::InputEvent;
        else if constexpr (std::is_same_v<M, const uint8_t*>)
            return MemberKind::BoolInput;
        else if constexpr (std::is_same_v<M, const int32_t*>)
            return MemberKind::IntInput;
        else if constexpr (std::is_same_v<M, const float*>)
            return MemberKind::FloatInput;
        else if constexpr (std::is_same_v<M, const int64_t*>)
            return MemberKind::Int64Input;
        else if constexpr (std::is_same_v<M, int32_t>)
            return MemberKind::IntOutput;
        else if constexpr (std::is_same_v<M, float>)
            return MemberKind::FloatOutput;
        else if constexpr (std::is_same_v<M, int64_t>)
            return MemberKind::Int64Output;
        else {
            static_assert(std::is_same_v<M, NodeProcessor::OutputEvent>, "no member kind for this type");
            return MemberKind::OutputEvent;
        }
    }

    template <typename Tuple, typename Names, size_t... I>
    constexpr bool KindsMatch(const Tuple& members, const Names& names, std::index_sequence<I...>)
    {
        return ((KindOf(std::get<I>(members)) == names[I].Kind) && ...);
    }

    template <typename Tuple, typename Names>
    constexpr bool ListMatches(const Tuple& members, const Names& names)
    {
        constexpr size_t count = std::tuple_size_v<Tuple>;
        if constexpr (count != std::tuple_size_v<Names>)
            return false;
        else
            return KindsMatch(members, names, std::make_index_sequence<count>());
    }

    // The node itself, as an expression that depends on Dependent.
    template <typename Dependent, typename T>
    T& Same(T& value)
    {
        return value;
    }

    template <typename F, typename Tuple, typename Names, size_t... I>
    void ForEach(F&& visit, const Tuple& members, const Names& names, std::index_sequence<I...>)
    {
        (visit(std::get<I>(members), names[I]), ...);
    }

} // namespace MemberDetail

// True when the type's member pointers match its name list in number and kind.
template <typename T>
constexpr bool MembersMatchNames()
{
    return MemberDetail::ListMatches(T::InputMembers(), NodeMemberNames<T>::Inputs) &&
           MemberDetail::ListMatches(T::OutputMembers(), NodeMemberNames<T>::Outputs);
}

// Calls visit(member pointer, MemberName) for each input member, then for each output member.
template <typename T, typename F>
void ForEachMember(F&& visit)
{
    static_assert(MembersMatchNames<T>(), "the node type's members do not match its member list");
    constexpr auto inputs = T::InputMembers();
    constexpr auto outputs = T::OutputMembers();
    MemberDetail::ForEach(visit, inputs, NodeMemberNames<T>::Inputs, std::make_index_sequence<std::tuple_size_v<decltype(inputs)>>());
    MemberDetail::ForEach(visit, outputs, NodeMemberNames<T>::Outputs,
                          std::make_index_sequence<std::tuple_size_v<decltype(outputs)>>());
}

// Enters the node's endpoints: input events (each raising its pending flag), input streams, output events,
// output streams, as the member lists give them (events first on either side).
template <typename T>
void RegisterMembers(T& node)
{
    size_t event = 0;
    ForEachMember<T>([&](auto member, const MemberName& name) {
        constexpr MemberKind kind = MemberDetail::KindOf(decltype(member){});
        if constexpr (kind == MemberKind::InputEvent) {
            // Named through the member's type, so only the types that have events are asked for their flags.
            auto& owner = MemberDetail::Same<decltype(member)>(node);
            owner.RegisterInputEvent(Identifier(name.Name), [&owner, event](float) { owner.Pending.Raise(event); });
            ++event;
        } else if constexpr (kind == MemberKind::OutputEvent) {
            node.RegisterOutputEvent(node.*member, name.Name);
        } else if constexpr (kind == MemberKind::IntOutput || kind == MemberKind::FloatOutput ||
                             kind == MemberKind::Int64Output) {
            node.RegisterOutputStream(node.*member, name.Name);
        } else {
            node.RegisterInputStream(&(node.*member), name.Name);
        }
    });
}

// Points each input member at the data its in-stream views, in list order; std::out_of_range for an input
// that was never registered.
template <typename T>
void BindInputMembers(T& node)
{
    ForEachMember<T>([&](auto member, const MemberName& name) {
        constexpr MemberKind kind = MemberDetail::KindOf(decltype(member){});
        if constexpr (kind == MemberKind::BoolInput || kind == MemberKind::IntInput || kind == MemberKind::FloatInput ||
                      kind == MemberKind::Int64Input)
            node.BindInputStream(node.*member, name.Name);
    });
}

// The creator of a node type: constructs the processor under the registry name (every member at its
// construction value), then registers its endpoints. Whatever throws frees the processor.
template <typename T>
std::unique_ptr<NodeProcessor> CreateProcessor(std::string_view registryName, UUID id)
{
    auto node = std::make_unique<T>(registryName, id);
    RegisterMembers(*node);
    return node;
}

} // namespace Tovin::SoundGraph
