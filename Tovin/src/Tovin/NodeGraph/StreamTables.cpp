/*
 * Keeps the named input and output streams of a node processor and hands their data pointers to
 * its members. An input is first registered with an empty view, something then puts a real view in
 * its place, and binding copies that view's data pointer into the processor's member. Binding
 * therefore has to come after both steps.
 */
#include "Tovin/NodeGraph/StreamTables.h"

namespace Tovin::NodeGraph {

EndpointKey MakeEndpointKey(std::string_view memberName)
{
    std::string_view name = memberName;
    if (name.starts_with("in_"))
        name.remove_prefix(3);
    else if (name.starts_with("out_"))
        name.remove_prefix(4);
    EndpointKey key{Identifier(name)};
    // The key keeps a view of the name, and the maps store the key, so names must outlive the
    // tables.
    key.Text = name;
    return key;
}

GraphValue::ValueView EmptyView()
{
    static const GraphValue::Type s_Void;
    return GraphValue::ValueView(s_Void, nullptr, nullptr);
}

GraphValue::ValueView ScalarView(GraphValue::Kind kind, void* data)
{
    using GraphValue::Kind;
    using GraphValue::Type;
    static const Type s_Bool(Kind::Bool), s_Int32(Kind::Int32), s_Int64(Kind::Int64), s_Float32(Kind::Float32),
        s_Float64(Kind::Float64);
    // The address is taken as given: the caller ensures that it holds a value of this kind. Kinds
    // outside these five throw.
    switch (kind) {
    case Kind::Bool: return GraphValue::ValueView(s_Bool, data, nullptr);
    case Kind::Int32: return GraphValue::ValueView(s_Int32, data, nullptr);
    case Kind::Int64: return GraphValue::ValueView(s_Int64, data, nullptr);
    case Kind::Float32: return GraphValue::ValueView(s_Float32, data, nullptr);
    case Kind::Float64: return GraphValue::ValueView(s_Float64, data, nullptr);
    default: throw GraphValue::Error("Invalid type");
    }
}

bool StreamTables::RegisterInputStream(std::string_view memberName)
{
    InStreams.try_emplace(MakeEndpointKey(memberName), EmptyView());
    return true;
}

bool StreamTables::RegisterOutputStream(const GraphValue::ValueView& value, std::string_view memberName)
{
    OutStreams.try_emplace(MakeEndpointKey(memberName), value);
    return true;
}

// The pointer is a snapshot. A view replaced later does not reach the member until it is bound
// again.
bool StreamTables::BindInputStream(const void** member, std::string_view memberName) const
{
    *member = InStreams.at(MakeEndpointKey(memberName)).GetRawData();
    return true;
}

bool StreamTables::RegisterNextInputStream(const char* const* memberNames)
{
    // Each call uses up one name, so calls must follow the list's order and not outnumber its
    // entries.
    return RegisterInputStream(memberNames[m_NextRegistered++]);
}

bool StreamTables::BindNextInputStream(const void** member, const char* const* memberNames)
{
    // A counter of its own lets binding start again at the first name after registration has
    // walked the whole list.
    return BindInputStream(member, memberNames[m_NextBound++]);
}

} // namespace Tovin::NodeGraph
