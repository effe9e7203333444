#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Scene/JointStates.h"

namespace Tovin::MotionGraph {

// A "JointStates" value is viewed over the record itself: the packed header (two floats, two counts) is the
// record's first 16 bytes.
static_assert(offsetof(JointStates, MotionDuration) == 0 && offsetof(JointStates, MotionTimePos) == 4 &&
              offsetof(JointStates, NQ) == 8 && offsetof(JointStates, NV) == 12);

inline GraphValue::ValueView JointStatesView(JointStates& states)
{
    return GraphValue::ValueView(JointStatesValueType(), &states, nullptr);
}

// The joint states an input is bound to, or null when the in-stream holds anything else (a default value
// of another kind), so a node never reads a scalar as a record.
inline const JointStates* BindJointStatesInput(NodeProcessor& node, std::string_view memberName)
{
    const GraphValue::ValueView& view = node.Streams.InStreams.at(NodeGraph::MakeEndpointKey(memberName));
    return view.GetRawData() && view.IsObjectWithClassName("JointStates") ? reinterpret_cast<const JointStates*>(view.GetRawData())
                                                     : nullptr;
}

} // namespace Tovin::MotionGraph

namespace Tovin::MotionGraph {

// How a pin of type T is held in memory: a bool is one byte, any value but 0 being true.
template <typename T>
using PinStorage = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;

template <typename T>
T ReadPin(const PinStorage<T>* pin)
{
    if constexpr (std::is_same_v<T, bool>)
        return *pin != 0;
    else
        return *pin;
}

// Binds a scalar input; a bound value too small to hold a T (a default of another kind) reads as zero
// instead of past its end.
template <typename T>
void BindScalarInput(NodeProcessor& node, const T*& member, std::string_view memberName)
{
    static const T s_Zero{};
    const GraphValue::ValueView& view = node.Streams.InStreams.at(NodeGraph::MakeEndpointKey(memberName));
    const bool fits = view.GetRawData() && view.GetType().GetValueDataSize() >= sizeof(T);
    member = fits ? reinterpret_cast<const T*>(view.GetRawData()) : &s_Zero;
}

// Binds a scalar input, or leaves it at the node's own default when nothing of that size is bound.
template <typename T>
void BindScalarInputOr(NodeProcessor& node, const T*& member, std::string_view memberName, const T* fallback)
{
    BindScalarInput(node, member, memberName);
    const GraphValue::ValueView& view = node.Streams.InStreams.at(NodeGraph::MakeEndpointKey(memberName));
    if (!view.GetRawData() || view.GetType().GetValueDataSize() < sizeof(T))
        member = fallback;
}

} // namespace Tovin::MotionGraph
