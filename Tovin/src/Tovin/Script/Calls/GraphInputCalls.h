#pragma once

#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Log.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/Script/ScriptCall.h"

// The input calls of the graph components (AnimationComponent, RobotControllerComponent): the same steps
// over any live graph with FindInput and FireInputEvent. Their messages name the component and the call,
// "{Component}.{Call}() - input with id {id} does not exist!", at error level.
namespace Tovin::InternalCalls::GraphInputs {

enum class InputKind { Bool, Float, Int, Vector3 };

inline bool IsKind(const GraphValue::ValueView& value, InputKind kind)
{
    switch (kind) {
    case InputKind::Bool: return value.IsBool();
    case InputKind::Float: return value.IsFloat32();
    case InputKind::Int: return value.IsInt32();
    case InputKind::Vector3: return value.IsObjectWithClassName("vec<3,float,0>") && value.Size() >= 3;
    }
    return false;
}

inline const char* KindName(InputKind kind)
{
    switch (kind) {
    case InputKind::Bool: return "boolean";
    case InputKind::Float: return "float";
    case InputKind::Int: return "integer";
    case InputKind::Vector3: return "Vector3";
    }
    return "";
}

// Who is asking: "AnimationComponent" and "GetInputBool".
struct Caller {
    std::string_view Component;
    std::string_view Call;
};

inline void ReportAbsent(const Caller& caller, uint32_t inputID)
{
    TV_CORE_ERROR("{}.{}() - input with id {} does not exist!", caller.Component, caller.Call, inputID);
}

// The graph's input of that id and kind, read and written in place; null for a null graph, and after a
// logged message when the input is absent or of another kind.
template <typename Graph>
GraphValue::ValueView* FindInput(Graph* graph, uint32_t inputID, InputKind kind, const Caller& caller)
{
    if (!graph)
        return nullptr;
    GraphValue::ValueView* input = graph->FindInput(Identifier(inputID));
    if (!input) {
        ReportAbsent(caller, inputID);
        return nullptr;
    }
    if (!IsKind(*input, kind)) {
        TV_CORE_ERROR("{}.{}() - input with id {} is not of {} type!", caller.Component, caller.Call, inputID,
                      KindName(kind));
        return nullptr;
    }
    return input;
}

template <typename Graph>
int32_t GetBool(Graph* graph, uint32_t inputID, const Caller& caller)
{
    const GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Bool, caller);
    return input && input->GetBool() ? 1 : 0;
}

template <typename Graph>
void SetBool(Graph* graph, uint32_t inputID, int32_t value, const Caller& caller)
{
    if (GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Bool, caller))
        input->Set(value != 0);
}

template <typename Graph>
int32_t GetInt(Graph* graph, uint32_t inputID, const Caller& caller)
{
    const GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Int, caller);
    return input ? input->GetInt32() : 0;
}

template <typename Graph>
void SetInt(Graph* graph, uint32_t inputID, int32_t value, const Caller& caller)
{
    if (GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Int, caller))
        input->Set(value);
}

template <typename Graph>
float GetFloat(Graph* graph, uint32_t inputID, const Caller& caller)
{
    const GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Float, caller);
    return input ? input->GetFloat32() : 0.0f;
}

template <typename Graph>
void SetFloat(Graph* graph, uint32_t inputID, float value, const Caller& caller)
{
    if (GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Float, caller))
        input->Set(value);
}

// On every failure the vector is left unchanged.
template <typename Graph>
void GetVector3(ScriptCall& call, Graph* graph, uint32_t inputID, glm::vec3* value, const Caller& caller)
{
    if (!graph || !call.NotNull(value, "value"))
        return;
    if (const GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Vector3, caller))
        *value = {(*input)[0u].GetFloat32(), (*input)[1u].GetFloat32(), (*input)[2u].GetFloat32()};
}

template <typename Graph>
void SetVector3(ScriptCall& call, Graph* graph, uint32_t inputID, const glm::vec3* value, const Caller& caller)
{
    if (!graph || !call.NotNull(value, "value"))
        return;
    GraphValue::ValueView* input = FindInput(graph, inputID, InputKind::Vector3, caller);
    if (!input)
        return;
    for (uint32_t i = 0; i < 3; i++)
        (*input)[i].Set((*value)[int(i)]);
}

// Runs the input event's handlers at once; no kind check.
template <typename Graph>
void Trigger(Graph* graph, uint32_t inputID, const Caller& caller)
{
    if (graph && !graph->FireInputEvent(Identifier(inputID)))
        ReportAbsent(caller, inputID);
}

} // namespace Tovin::InternalCalls::GraphInputs
