#include "InternalCalls.g.h"
#include "Tovin/Core/Log.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/Script/ScriptCall.h"

namespace Tovin::InternalCalls {

namespace {

enum class InputKind { Bool, Float, Int, Vector3 };

struct InputMessages {
    const char* Absent;
    const char* WrongKind;
};

bool IsKind(const GraphValue::ValueView& value, InputKind kind)
{
    switch (kind) {
    case InputKind::Bool: return value.IsBool();
    case InputKind::Float: return value.IsFloat32();
    case InputKind::Int: return value.IsInt32();
    case InputKind::Vector3: return value.IsObjectWithClassName("vec<3,float,0>") && value.Size() >= 3;
    }
    return false;
}

// The entity's running graph; null after the call's report, or silently when its controller has none.
MotionGraph::MotionGraph* FindGraph(ScriptCall& call, uint64_t entityID)
{
    auto* controller = call.Component<RobotControllerComponent>(UUID(entityID));
    return controller ? controller->Instance.Raw() : nullptr;
}

// The graph's input of that id and kind, read and written in place; null for a null graph, and after a
// logged message when the input is absent or of another kind.
GraphValue::ValueView* FindInput(MotionGraph::MotionGraph* graph, uint32_t inputID, InputKind kind,
                                 const InputMessages& messages)
{
    if (!graph)
        return nullptr;
    GraphValue::ValueView* input = graph->FindInput(Identifier(inputID));
    if (!input) {
        TV_CORE_ERROR(fmt::runtime(messages.Absent), inputID);
        return nullptr;
    }
    if (!IsKind(*input, kind)) {
        TV_CORE_ERROR(fmt::runtime(messages.WrongKind), inputID);
        return nullptr;
    }
    return input;
}

constexpr InputMessages GetBool = {"RobotControllerComponent.GetInputBool() - input with id {0} does not exist!",
                                   "RobotControllerComponent.GetInputBool() - input with id {0} is not of boolean type!"};
constexpr InputMessages SetBool = {"RobotControllerComponent.SetInputBool() - input with id {0} does not exist!",
                                   "RobotControllerComponent.SetInputBool() - input with id {0} is not of boolean type!"};
constexpr InputMessages GetFloat = {"RobotControllerComponent.GetInputFloat() - input with id {0} does not exist!",
                                    "RobotControllerComponent.GetInputFloat() - input with id {0} is not of float type!"};
constexpr InputMessages SetFloat = {"RobotControllerComponent.SetInputFloat() - input with id {0} does not exist!",
                                    "RobotControllerComponent.SetInputFloat() - input with id {0} is not of float type!"};
constexpr InputMessages GetInt = {"RobotControllerComponent.GetInputInt() - input with id {0} does not exist!",
                                  "RobotControllerComponent.GetInputInt() - input with id {0} is not of integer type!"};
constexpr InputMessages SetInt = {"RobotControllerComponent.SetInputInt() - input with id {0} does not exist!",
                                  "RobotControllerComponent.SetInputInt() - input with id {0} is not of integer type!"};
constexpr InputMessages GetVector3 = {
    "RobotControllerComponent.GetInputVector3() - input with id {0} does not exist!",
    "RobotControllerComponent.GetInputVector3() - input with id {0} is not of Vector3 type!"};
constexpr InputMessages SetVector3 = {
    "RobotControllerComponent.SetInputVector3() - input with id {0} does not exist!",
    "RobotControllerComponent.SetInputVector3() - input with id {0} is not of Vector3 type!"};

} // namespace

int32_t RobotControllerComponent_GetInputBool(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_GetInputBool");
    const GraphValue::ValueView* input = FindInput(FindGraph(call, entityID), inputID, InputKind::Bool, GetBool);
    return input && input->GetBool() ? 1 : 0;
}

void RobotControllerComponent_SetInputBool(uint64_t entityID, uint32_t inputID, int32_t value)
{
    ScriptCall call("RobotControllerComponent_SetInputBool");
    if (GraphValue::ValueView* input = FindInput(FindGraph(call, entityID), inputID, InputKind::Bool, SetBool))
        input->Set(value != 0);
}

int32_t RobotControllerComponent_GetInputInt(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_GetInputInt");
    const GraphValue::ValueView* input = FindInput(FindGraph(call, entityID), inputID, InputKind::Int, GetInt);
    return input ? input->GetInt32() : 0;
}

void RobotControllerComponent_SetInputInt(uint64_t entityID, uint32_t inputID, int32_t value)
{
    ScriptCall call("RobotControllerComponent_SetInputInt");
    if (GraphValue::ValueView* input = FindInput(FindGraph(call, entityID), inputID, InputKind::Int, SetInt))
        input->Set(value);
}

float RobotControllerComponent_GetInputFloat(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_GetInputFloat");
    const GraphValue::ValueView* input = FindInput(FindGraph(call, entityID), inputID, InputKind::Float, GetFloat);
    return input ? input->GetFloat32() : 0.0f;
}

void RobotControllerComponent_SetInputFloat(uint64_t entityID, uint32_t inputID, float value)
{
    ScriptCall call("RobotControllerComponent_SetInputFloat");
    if (GraphValue::ValueView* input = FindInput(FindGraph(call, entityID), inputID, InputKind::Float, SetFloat))
        input->Set(value);
}

void RobotControllerComponent_GetInputVector3(uint64_t entityID, uint32_t inputID, glm::vec3* value)
{
    ScriptCall call("RobotControllerComponent_GetInputVector3");
    MotionGraph::MotionGraph* graph = FindGraph(call, entityID);
    if (!graph || !call.NotNull(value, "value"))
        return;
    if (const GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Vector3, GetVector3))
        *value = {(*input)[0u].GetFloat32(), (*input)[1u].GetFloat32(), (*input)[2u].GetFloat32()};
}

void RobotControllerComponent_SetInputVector3(uint64_t entityID, uint32_t inputID, glm::vec3* value)
{
    ScriptCall call("RobotControllerComponent_SetInputVector3");
    MotionGraph::MotionGraph* graph = FindGraph(call, entityID);
    if (!graph || !call.NotNull(value, "value"))
        return;
    GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Vector3, SetVector3);
    if (!input)
        return;
    for (uint32_t i = 0; i < 3; i++)
        (*input)[i].Set((*value)[int(i)]);
}

void RobotControllerComponent_SetInputTrigger(uint64_t entityID, uint32_t inputID)
{
    ScriptCall call("RobotControllerComponent_SetInputTrigger");
    MotionGraph::MotionGraph* graph = FindGraph(call, entityID);
    if (!graph)
        return;
    if (!graph->FireInputEvent(Identifier(inputID)))
        TV_CORE_ERROR("RobotControllerComponent.SetInputTrigger() - input with id {0} does not exist!", inputID);
}

} // namespace Tovin::InternalCalls
