#include "Tovin/MotionGraph/MotionGraph.h"

#include <mujoco/mujoco.h>

#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {

constexpr std::string_view Vec3ClassName = "vec<3,float,0>";

bool IsJointStatesView(const GraphValue::ValueView& view) { return view.IsObjectWithClassName("JointStates"); }

void CopyInput(const GraphValue::ValueView& from, GraphValue::ValueView& to)
{
    using GraphValue::Kind;
    if (from.GetKind() != to.GetKind() || !from.GetRawData() || !to.GetRawData())
        return;
    switch (from.GetKind()) {
    case Kind::Bool: to.Set(from.GetBool()); break;
    case Kind::Int32: to.Set(from.GetInt32()); break;
    case Kind::Int64: to.Set(from.GetInt64()); break;
    case Kind::Float32: to.Set(from.GetFloat32()); break;
    case Kind::Float64: to.Set(from.GetFloat64()); break;
    case Kind::String:
        if (from.GetDictionary() && to.GetDictionary())
            to.Set(from.GetString());
        break;
    case Kind::Object:
        if (from.IsObjectWithClassName(Vec3ClassName) && to.IsObjectWithClassName(Vec3ClassName) &&
            from.Size() >= 3 && to.Size() >= 3) {
            for (uint32_t i = 0; i < 3; i++)
                to[i].Set(from[i].GetFloat32());
        }
        break;
    default: break;
    }
}

} // namespace

MotionGraph::MotionGraph(UUID id, AssetHandle modelHandle, const mjModel_* model, const mjData_* data)
    : Graph(id), ModelHandle(modelHandle), Model(model), Data(data)
{
    GraphEvent.Destinations.push_back(std::make_shared<InputEvent>(
        [this](Identifier event) { OutgoingEvents.Push(MakeGraphEvent(event)); }));
    OutEvents.try_emplace(GraphEventID, &GraphEvent);
}

MotionGraph::~MotionGraph() = default;

void MotionGraph::Initialize(Ref<MotionGraph> source)
{
    Init(Model, Data);
    GraphValue::ValueView& output = OutputEndpoint.Streams.InStreams.at(JointStatesOutput);
    if (output.IsInt64() && Model) {
        DefaultJointStates = JointStates::CreateValue(Model->nq, Model->nv);
        MujocoJointStates::SetRestPose(DefaultJointStates, Model);
        output = GraphValue::ValueView(JointStatesValueType(), &DefaultJointStates, nullptr);
    }
    if (source)
        CopyGraphInputs(*source, *this);
}

void CopyGraphInputs(MotionGraph& from, MotionGraph& to)
{
    for (const auto& [key, view] : from.Streams.InStreams) {
        if (GraphValue::ValueView* input = to.FindInput(key.ID))
            CopyInput(view, *input);
    }
}

void MotionGraph::SetTime(float time)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->SetTime(time);
    Process(0.0f);
}

JointStates* MotionGraph::GetJointStates()
{
    const GraphValue::ValueView& output = OutputEndpoint.Streams.InStreams.at(JointStatesOutput);
    return IsJointStatesView(output) ? reinterpret_cast<JointStates*>(output.GetRawData()) : nullptr;
}

float MotionGraph::GetMotionDuration()
{
    const JointStates* states = GetJointStates();
    return states ? states->MotionDuration : 0.0f;
}

float MotionGraph::GetMotionTime()
{
    const JointStates* states = GetJointStates();
    return states ? states->MotionTimePos : 0.0f;
}

void MotionGraph::HandleOutgoingEvents(void* context, OutgoingEventHandler callback)
{
    ::Tovin::GraphEvent event;
    while (OutgoingEvents.Pop(event)) {
        if (callback)
            callback(context, event);
    }
}

bool MotionGraph::FireInputEvent(Identifier id)
{
    auto it = InEvents.find(id);
    if (it == InEvents.end())
        return false;
    it->second(Identifier(id.GetHash()));
    return true;
}

} // namespace Tovin::MotionGraph
