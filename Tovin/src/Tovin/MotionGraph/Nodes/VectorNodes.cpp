/*
 * Packs three floats into one vector value and splits a vector back into floats. In both nodes
 * Init resolves the inputs to pointers and Process reads through them each step, so Init must run
 * again after an input is connected elsewhere.
 */
#include "Tovin/MotionGraph/Nodes/VectorNodes.h"

#include <cstring>

namespace Tovin::MotionGraph {

namespace {
const Identifier ValueID("Value");
}

MakeVec3::MakeVec3(UUID id) : NodeProcessor(id), out_Value(Utils::MakeVec3Value(glm::vec3(0.0f)))
{
    RegisterInputStream(&in_X, "in_X");
    RegisterInputStream(&in_Y, "in_Y");
    RegisterInputStream(&in_Z, "in_Z");
    RegisterOutputStream(out_Value, "Value");
}

void MakeVec3::Init(const mjModel_*, const mjData_*)
{
    BindScalarInput(*this, in_X, "in_X");
    BindScalarInput(*this, in_Y, "in_Y");
    BindScalarInput(*this, in_Z, "in_Z");
}

float MakeVec3::Process(float)
{
    const float components[3] = {*in_X, *in_Y, *in_Z};
    std::memcpy(out_Value.GetRawData(), components, sizeof(components));
    return 0.0f;
}

SplitVec3::SplitVec3(UUID id) : NodeProcessor(id)
{
    // The empty entry lets Init look up "Value" even when nothing is connected.
    Streams.InStreams.try_emplace(ValueID, NodeGraph::EmptyView());
    RegisterOutputStream(out_X, "out_X");
    RegisterOutputStream(out_Y, "out_Y");
    RegisterOutputStream(out_Z, "out_Z");
}

void SplitVec3::Init(const mjModel_*, const mjData_*)
{
    static const float s_Zero[3] = {0.0f, 0.0f, 0.0f};
    const GraphValue::ValueView& view = Streams.InStreams.at(ValueID);
    // Only the size is checked: an absent value or one under 12 bytes reads as zeros, while a
    // larger one supplies its first three floats.
    const bool isVec3 = view.GetRawData() && view.GetType().GetValueDataSize() >= sizeof(s_Zero);
    in_Value = isVec3 ? reinterpret_cast<const float*>(view.GetRawData()) : s_Zero;
}

float SplitVec3::Process(float)
{
    out_X = in_Value[0];
    out_Y = in_Value[1];
    out_Z = in_Value[2];
    return 0.0f;
}

} // namespace Tovin::MotionGraph
