/*
 * Runs a motion graph on a MuJoCo model and exposes its joint-state output, time and queued
 * events. The constructor wires the output event to the queue, Initialize makes the output
 * readable, and the getters then look at whatever record that output views.
 */
#include "Tovin/MotionGraph/MotionGraph.h"

#include <mujoco/mujoco.h>

#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {

bool IsJointStatesView(const GraphValue::ValueView& view) { return view.IsObjectWithClassName("JointStates"); }

} // namespace

MotionGraph::MotionGraph(UUID id, AssetHandle modelHandle, const mjModel_* model, const mjData_* data)
    : Graph(id), ModelHandle(modelHandle), Model(model), Data(data)
{
    // The handler captures this and OutEvents holds a member's address, so the graph must stay
    // where it was built.
    GraphEvent.Destinations.push_back(std::make_shared<InputEvent>(
        [this](Identifier event) { OutgoingEvents.Push(MakeGraphEvent(event)); }));
    OutEvents.try_emplace(GraphEventID, &GraphEvent);
}

MotionGraph::~MotionGraph() = default;

void MotionGraph::Initialize(Ref<MotionGraph> source)
{
    Init(Model, Data);
    GraphValue::ValueView& output = OutputEndpoint.Streams.InStreams.at(JointStatesOutput);
    // An int64 in this stream marks an output that no node drives.
    if (output.IsInt64() && Model) {
        DefaultJointStates = JointStates::CreateValue(Model->nq, Model->nv);
        MujocoJointStates::SetRestPose(DefaultJointStates, Model);
        // The view points into this graph's own member and is valid only as long as the graph
        // lives.
        output = GraphValue::ValueView(JointStatesValueType(), &DefaultJointStates, nullptr);
    }
    if (source)
        CopyGraphInputs(*source, *this);
}

void CopyGraphInputs(MotionGraph& from, MotionGraph& to) { NodeGraph::CopyGraphInputs(from, to); }

void MotionGraph::SetTime(float time)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->SetTime(time);
    // A zero timestep recomputes the outputs at the new time without advancing it.
    Process(0.0f);
}

JointStates* MotionGraph::GetJointStates()
{
    const GraphValue::ValueView& output = OutputEndpoint.Streams.InStreams.at(JointStatesOutput);
    // The class name is checked first because the cast itself verifies nothing.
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
    OutgoingEvents.Drain(context, callback);
}

} // namespace Tovin::MotionGraph
