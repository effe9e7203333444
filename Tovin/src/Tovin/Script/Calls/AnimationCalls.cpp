/*
 * Lets scripts read and set the inputs of an entity's animation graph and read its root motion.
 * The input calls share one path: open a ScriptCall under the exported name, find the running
 * graph, and pass it, null or not, to the matching GraphInputs helper. The root motion call has no
 * such helper and checks the graph, the pointer and the pose itself.
 */
#include <glm/gtc/quaternion.hpp>

#include "InternalCalls.g.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/Script/Calls/GraphInputCalls.h"
#include "Tovin/Script/ScriptCall.h"

namespace Tovin::InternalCalls {

namespace {

using GraphInputs::Caller;

// The entity's running graph; null after the call's report, or silently when its component has none.
AnimationGraph::AnimationGraph* FindGraph(ScriptCall& call, uint64_t entityID)
{
    // The raw pointer is borrowed from the component's reference, so use it within the call and do
    // not store it.
    auto* animation = call.Component<AnimationComponent>(UUID(entityID));
    return animation ? animation->Instance.Raw() : nullptr;
}

// Pairs the component's name with the bare method name, so "GetInputBool" here goes with the
// exported "AnimationComponent_GetInputBool".
Caller Animation(std::string_view call) { return {"AnimationComponent", call}; }

} // namespace

// Truth values cross to scripts as 32-bit integers, here and in the setter below.
int32_t AnimationComponent_GetInputBool(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("AnimationComponent_GetInputBool");
    return GraphInputs::GetBool(FindGraph(call, entityID), inputID, Animation("GetInputBool"));
}

void AnimationComponent_SetInputBool(uint64_t entityID, uint32_t inputID, int32_t value)
{
    ScriptCall call("AnimationComponent_SetInputBool");
    GraphInputs::SetBool(FindGraph(call, entityID), inputID, value, Animation("SetInputBool"));
}

int32_t AnimationComponent_GetInputInt(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("AnimationComponent_GetInputInt");
    return GraphInputs::GetInt(FindGraph(call, entityID), inputID, Animation("GetInputInt"));
}

void AnimationComponent_SetInputInt(uint64_t entityID, uint32_t inputID, int32_t value)
{
    ScriptCall call("AnimationComponent_SetInputInt");
    GraphInputs::SetInt(FindGraph(call, entityID), inputID, value, Animation("SetInputInt"));
}

float AnimationComponent_GetInputFloat(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("AnimationComponent_GetInputFloat");
    return GraphInputs::GetFloat(FindGraph(call, entityID), inputID, Animation("GetInputFloat"));
}

void AnimationComponent_SetInputFloat(uint64_t entityID, uint32_t inputID, float value)
{
    ScriptCall call("AnimationComponent_SetInputFloat");
    GraphInputs::SetFloat(FindGraph(call, entityID), inputID, value, Animation("SetInputFloat"));
}

void AnimationComponent_GetInputVector3(uint64_t entityID, uint32_t inputID, glm::vec3* value)
{
    ScriptCall call("AnimationComponent_GetInputVector3");
    // The helper also gets the ScriptCall, because the value travels through a pointer from the
    // script and not as a return value.
    GraphInputs::GetVector3(call, FindGraph(call, entityID), inputID, value, Animation("GetInputVector3"));
}

void AnimationComponent_SetInputVector3(uint64_t entityID, uint32_t inputID, glm::vec3* value)
{
    ScriptCall call("AnimationComponent_SetInputVector3");
    GraphInputs::SetVector3(call, FindGraph(call, entityID), inputID, value, Animation("SetInputVector3"));
}

void AnimationComponent_SetInputTrigger(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("AnimationComponent_SetInputTrigger");
    GraphInputs::Trigger(FindGraph(call, entityID), inputID, Animation("SetInputTrigger"));
}

// The root motion of the last evaluated pose: translation, Euler angles of the rotation (pitch, yaw, roll) and
// the uniform scale in all three components. Unchanged without a graph or a pose.
void AnimationComponent_GetRootMotion(uint64_t entityID, TransformRecord* rootMotion)
{
    ScriptCall call("AnimationComponent_GetRootMotion");
    AnimationGraph::AnimationGraph* graph = FindGraph(call, entityID);
    // The graph is tested first, so without one a null rootMotion goes unreported.
    if (!graph || !call.NotNull(rootMotion, "rootMotion"))
        return;
    const Pose* pose = graph->GetPose();
    // Both early returns come before the first write, so the record is either filled completely or
    // left alone.
    if (!pose)
        return;
    rootMotion->Translation = pose->RootMotion.Translation;
    // The angles are in radians: a quarter turn about x gives about (1.571, 0, 0).
    rootMotion->Rotation = glm::eulerAngles(pose->RootMotion.Rotation);
    // A single scale factor is spread over the axes: 2 becomes (2, 2, 2).
    rootMotion->Scale = glm::vec3(pose->RootMotion.Scale);
}

} // namespace Tovin::InternalCalls
