#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "Tovin/Core/Identifier.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/Scene/GraphEvent.h"

namespace Tovin::Testing {

inline uint32_t InputID(std::string_view name) { return uint32_t(Identifier(name)); }

inline GraphValue::Value Vec3(float x, float y, float z)
{
    GraphValue::Value value = GraphValue::CreateObject("vec<3,float,0>");
    value.AddMember("x", x);
    value.AddMember("y", y);
    value.AddMember("z", z);
    return value;
}

// An event record whose first byte is `first` and last byte 0xee, the rest zero.
inline GraphEvent MakeEvent(uint8_t first)
{
    GraphEvent event;
    event.Bytes[0] = first;
    event.Bytes[23] = 0xee;
    return event;
}

// The record's bytes in hex, two digits each.
inline std::string Hex(const GraphEvent& event)
{
    std::string text;
    for (uint8_t byte : event.Bytes)
        text += fmt::format("{:02x}", byte);
    return text;
}

// A graph asset with a compiled prototype (an empty one will do) and the given inputs.
template <typename T>
Ref<T> MakeCompiledGraph()
{
    Ref<T> graph = Ref<T>::Create();
    graph->Prototype = std::make_unique<GraphPrototype>();
    return graph;
}

} // namespace Tovin::Testing
