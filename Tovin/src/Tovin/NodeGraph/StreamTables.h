#pragma once

#include <string_view>
#include <unordered_map>

#include "Tovin/Core/Identifier.h"
#include "Tovin/GraphValue/Value.h"

namespace Tovin::NodeGraph {

// The key of a node processor's stream: the Identifier of a member name with a leading "in_" (or else
// "out_") removed, and that text for messages. Keys compare by the hash alone.
struct EndpointKey {
    Identifier ID;
    std::string_view Text;

    EndpointKey() = default;
    EndpointKey(Identifier id) : ID(id) {}
    bool operator==(const EndpointKey& other) const { return ID == other.ID; }
};

// "in_Pose" and "out_Pose" both give "Pose"; other names are taken whole. The text views the argument.
EndpointKey MakeEndpointKey(std::string_view memberName);

struct EndpointKeyHash {
    size_t operator()(const EndpointKey& key) const noexcept { return key.ID.GetHash(); }
};

// A view with no type, no data and no dictionary: a registered input nothing is bound to yet.
GraphValue::ValueView EmptyView();
// A view of one scalar of that kind at the address.
GraphValue::ValueView ScalarView(GraphValue::Kind kind, void* data);

// The stream maps of a runtime node processor (motion and animation graphs). Views never own: they point
// at a member of a processor, a writer's value or a prototype value.
struct StreamTables {
    using Map = std::unordered_map<EndpointKey, GraphValue::ValueView, EndpointKeyHash>;
    Map InStreams;
    Map OutStreams;

    // Each adds nothing when the endpoint exists already (the first one stays) and returns true.
    bool RegisterInputStream(std::string_view memberName);
    bool RegisterOutputStream(const GraphValue::ValueView& value, std::string_view memberName);
    // *member = the data of the endpoint's in-stream; std::out_of_range when it was never registered.
    bool BindInputStream(const void** member, std::string_view memberName) const;

    // The same, taking the next name of the node type's member list; the counters start at 0 per node.
    bool RegisterNextInputStream(const char* const* memberNames);
    bool BindNextInputStream(const void** member, const char* const* memberNames);

private:
    size_t m_NextRegistered = 0;
    size_t m_NextBound = 0;
};

} // namespace Tovin::NodeGraph
