#include <string>

#include "InternalCalls.g.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"
#include "Tovin/Script/ScriptCall.h"

// The command layer of the policy nodes and the IK switches of the MuJoCo scenes. A null name is refused
// with the call's report; a null policy, chain or target reads as the empty text.
namespace Tovin::InternalCalls {

using Node = MotionGraph::PolicyInferenceNode;

namespace {

std::string Text(const Brenn::String& text) { return text.IsNull() ? std::string() : std::string(text); }

} // namespace

void Command_Policy(Brenn::String policy) { Node::RequestPolicy(Text(policy)); }

void Command_OverlayPolicy(Brenn::String policy) { Node::RequestOverlayPolicy(Text(policy)); }

void Command_SetIKOverlayEnabled(int32_t enabled) { MujocoSceneInstance::SetIKOverlayEnabled(enabled != 0); }

void Command_AddIK(Brenn::String chain) { MujocoSceneInstance::AddIKChain(Text(chain)); }

void Command_RemoveIK(Brenn::String chain) { MujocoSceneInstance::RemoveIKChain(Text(chain)); }

void Command_SetCommandTarget(Brenn::String node) { Node::SetCommandTarget(Text(node)); }

void Command_SendFloat(Brenn::String name, float value)
{
    ScriptCall call("Command_SendFloat");
    if (call.NotNull(name, "name"))
        Node::SendCommandFloat(std::string(name), value);
}

void Command_SendBool(Brenn::String name, int32_t value)
{
    ScriptCall call("Command_SendBool");
    if (call.NotNull(name, "name"))
        Node::SendCommandBool(std::string(name), value != 0);
}

void Command_SendInt(Brenn::String name, int32_t value)
{
    ScriptCall call("Command_SendInt");
    if (call.NotNull(name, "name"))
        Node::SendCommandInt(std::string(name), value);
}

void Command_SendUInt(Brenn::String name, uint32_t value)
{
    ScriptCall call("Command_SendUInt");
    if (call.NotNull(name, "name"))
        Node::SendCommandUInt(std::string(name), value);
}

void Command_SendVector2(Brenn::String name, glm::vec2* value)
{
    ScriptCall call("Command_SendVector2");
    if (value && call.NotNull(name, "name"))
        Node::SendCommandVector2(std::string(name), {value->x, value->y});
}

void Command_SendVector3(Brenn::String name, glm::vec3* value)
{
    ScriptCall call("Command_SendVector3");
    if (value && call.NotNull(name, "name"))
        Node::SendCommandVector3(std::string(name), {value->x, value->y, value->z});
}

void Command_SendVector4(Brenn::String name, glm::vec4* value)
{
    ScriptCall call("Command_SendVector4");
    if (value && call.NotNull(name, "name"))
        Node::SendCommandVector4(std::string(name), {value->x, value->y, value->z, value->w});
}

void Command_SendString(Brenn::String name, Brenn::String value)
{
    ScriptCall call("Command_SendString");
    if (call.NotNull(name, "name"))
        Node::SendCommandString(std::string(name), Text(value));
}

int32_t Command_GetBool(Brenn::String name)
{
    ScriptCall call("Command_GetBool");
    return call.NotNull(name, "name") && Node::GetCommandBool(std::string(name)) ? 1 : 0;
}

float Command_GetFloat(Brenn::String name)
{
    ScriptCall call("Command_GetFloat");
    return call.NotNull(name, "name") ? Node::GetCommandFloat(std::string(name)) : 0.0f;
}

int32_t Command_GetInt(Brenn::String name)
{
    ScriptCall call("Command_GetInt");
    return call.NotNull(name, "name") ? Node::GetCommandInt(std::string(name)) : 0;
}

uint32_t Command_GetUInt(Brenn::String name)
{
    ScriptCall call("Command_GetUInt");
    return call.NotNull(name, "name") ? Node::GetCommandUInt(std::string(name)) : 0u;
}

void Command_GetVector2(Brenn::String name, glm::vec2* value)
{
    ScriptCall call("Command_GetVector2");
    if (!value)
        return;
    *value = glm::vec2(0.0f);
    if (call.NotNull(name, "name")) {
        const std::array<float, 2> read = Node::GetCommandVector2(std::string(name));
        *value = {read[0], read[1]};
    }
}

void Command_GetVector3(Brenn::String name, glm::vec3* value)
{
    ScriptCall call("Command_GetVector3");
    if (!value)
        return;
    *value = glm::vec3(0.0f);
    if (call.NotNull(name, "name")) {
        const std::array<float, 3> read = Node::GetCommandVector3(std::string(name));
        *value = {read[0], read[1], read[2]};
    }
}

Brenn::String Command_GetString(Brenn::String name)
{
    ScriptCall call("Command_GetString");
    return Brenn::String::New(call.NotNull(name, "name") ? Node::GetCommandString(std::string(name)) : std::string());
}

} // namespace Tovin::InternalCalls
