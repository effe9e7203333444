/*
 * Lets scripts read, set and trigger the inputs of the motion graph that an entity's robot
 * controller runs. A row opens a ScriptCall under its own name, gets the graph from FindGraph and
 * hands it, with the input ID and a Caller, to the GraphInputs function for that input type. The
 * rows do not test the graph themselves: a null from FindGraph goes straight on to GraphInputs.
 * Nothing is kept here between calls.
 */
#include "InternalCalls.g.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/Script/Calls/GraphInputCalls.h"
#include "Tovin/Script/ScriptCall.h"

namespace Tovin::InternalCalls {

namespace {

using GraphInputs::Caller;

// The entity's running graph; null after the call's report, or silently when its controller has none.
MotionGraph::MotionGraph* FindGraph(ScriptCall& call, uint64_t entityID)
{
    auto* controller = call.Component<RobotControllerComponent>(UUID(entityID));
    // The pointer is borrowed: rows use it within a single statement and do not store it.
    return controller ? controller->Instance.Raw() : nullptr;
}

// Rows pass just the method part: Robot("GetInputInt") gives {"RobotControllerComponent",
// "GetInputInt"}.
Caller Robot(std::string_view call) { return {"RobotControllerComponent", call}; }

} // namespace

int32_t RobotControllerComponent_GetInputBool(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_GetInputBool");
    // The bool crosses to the script as an int32_t, here and in the setter.
    return GraphInputs::GetBool(FindGraph(call, entityID), inputID, Robot("GetInputBool"));
}

void RobotControllerComponent_SetInputBool(uint64_t entityID, uint32_t inputID, int32_t value)
{
    ScriptCall call("RobotControllerComponent_SetInputBool");
    GraphInputs::SetBool(FindGraph(call, entityID), inputID, value, Robot("SetInputBool"));
}

int32_t RobotControllerComponent_GetInputInt(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_GetInputInt");
    return GraphInputs::GetInt(FindGraph(call, entityID), inputID, Robot("GetInputInt"));
}

void RobotControllerComponent_SetInputInt(uint64_t entityID, uint32_t inputID, int32_t value)
{
    ScriptCall call("RobotControllerComponent_SetInputInt");
    GraphInputs::SetInt(FindGraph(call, entityID), inputID, value, Robot("SetInputInt"));
}

float RobotControllerComponent_GetInputFloat(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_GetInputFloat");
    return GraphInputs::GetFloat(FindGraph(call, entityID), inputID, Robot("GetInputFloat"));
}

void RobotControllerComponent_SetInputFloat(uint64_t entityID, uint32_t inputID, float value)
{
    ScriptCall call("RobotControllerComponent_SetInputFloat");
    GraphInputs::SetFloat(FindGraph(call, entityID), inputID, value, Robot("SetInputFloat"));
}

void RobotControllerComponent_GetInputVector3(uint64_t entityID, uint32_t inputID, glm::vec3* value)
{
    ScriptCall call("RobotControllerComponent_GetInputVector3");
    // The ScriptCall goes along as well, unlike in the scalar rows, because value is a pointer
    // from the script and has not been tested for null at this point.
    GraphInputs::GetVector3(call, FindGraph(call, entityID), inputID, value, Robot("GetInputVector3"));
}

void RobotControllerComponent_SetInputVector3(uint64_t entityID, uint32_t inputID, glm::vec3* value)
{
    ScriptCall call("RobotControllerComponent_SetInputVector3");
    GraphInputs::SetVector3(call, FindGraph(call, entityID), inputID, value, Robot("SetInputVector3"));
}

void RobotControllerComponent_SetInputTrigger(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_SetInputTrigger");
    GraphInputs::Trigger(FindGraph(call, entityID), inputID, Robot("SetInputTrigger"));
}

} // namespace Tovin::InternalCalls
