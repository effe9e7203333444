/*
 * Carries script calls across to the policy nodes and the MuJoCo scenes, converting strings,
 * vectors and integer flags on the way. Senders and readers first pass the name through one check
 * and touch the node layer only when it yields a key; a refused reader answers with zero or the
 * empty text. Nothing is kept here: the values live in the nodes, where senders write to the
 * current command target while readers ask the primary node.
 */
#include <array>
#include <optional>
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

// The empty text carries meaning further on: as an overlay policy it removes the overlay, and as a
// command target it sends commands back to the primary node.
std::string Text(const Brenn::String& text) { return text.IsNull() ? std::string() : std::string(text); }

// The command's name, or nothing after the call's report of a null one.
std::optional<std::string> CommandName(const char* callName, const Brenn::String& name)
{
    ScriptCall call(callName);
    if (!call.NotNull(name, "name"))
        return std::nullopt;
    return std::string(name);
}

} // namespace

void Command_Policy(Brenn::String policy) { Node::RequestPolicy(Text(policy)); }

void Command_OverlayPolicy(Brenn::String policy) { Node::RequestOverlayPolicy(Text(policy)); }

// Flags arrive as 32-bit integers and count as true for any nonzero value, so 2 enables just as 1
// does.
void Command_SetIKOverlayEnabled(int32_t enabled) { MujocoSceneInstance::SetIKOverlayEnabled(enabled != 0); }

void Command_AddIK(Brenn::String chain) { MujocoSceneInstance::AddIKChain(Text(chain)); }

void Command_RemoveIK(Brenn::String chain) { MujocoSceneInstance::RemoveIKChain(Text(chain)); }

void Command_SetCommandTarget(Brenn::String node) { Node::SetCommandTarget(Text(node)); }

void Command_SendFloat(Brenn::String name, float value)
{
    if (const auto key = CommandName("Command_SendFloat", name))
        Node::SendCommandFloat(*key, value);
}

void Command_SendBool(Brenn::String name, int32_t value)
{
    if (const auto key = CommandName("Command_SendBool", name))
        Node::SendCommandBool(*key, value != 0);
}

void Command_SendInt(Brenn::String name, int32_t value)
{
    if (const auto key = CommandName("Command_SendInt", name))
        Node::SendCommandInt(*key, value);
}

void Command_SendUInt(Brenn::String name, uint32_t value)
{
    if (const auto key = CommandName("Command_SendUInt", name))
        Node::SendCommandUInt(*key, value);
}

void Command_SendVector2(Brenn::String name, glm::vec2* value)
{
    // Tested before the name, so a null vector drops the command without a report even when the
    // name is null too.
    if (!value)
        return;
    if (const auto key = CommandName("Command_SendVector2", name))
        Node::SendCommandVector2(*key, {value->x, value->y});
}

void Command_SendVector3(Brenn::String name, glm::vec3* value)
{
    if (!value)
        return;
    if (const auto key = CommandName("Command_SendVector3", name))
        Node::SendCommandVector3(*key, {value->x, value->y, value->z});
}

void Command_SendVector4(Brenn::String name, glm::vec4* value)
{
    if (!value)
        return;
    if (const auto key = CommandName("Command_SendVector4", name))
        Node::SendCommandVector4(*key, {value->x, value->y, value->z, value->w});
}

void Command_SendString(Brenn::String name, Brenn::String value)
{
    // A null value is still sent, as the empty text; a null name drops the command.
    if (const auto key = CommandName("Command_SendString", name))
        Node::SendCommandString(*key, Text(value));
}

int32_t Command_GetBool(Brenn::String name)
{
    const auto key = CommandName("Command_GetBool", name);
    // The conditional covers the whole conjunction, so a null name gives 0 without asking the
    // node.
    return key && Node::GetCommandBool(*key) ? 1 : 0;
}

float Command_GetFloat(Brenn::String name)
{
    const auto key = CommandName("Command_GetFloat", name);
    return key ? Node::GetCommandFloat(*key) : 0.0f;
}

int32_t Command_GetInt(Brenn::String name)
{
    const auto key = CommandName("Command_GetInt", name);
    return key ? Node::GetCommandInt(*key) : 0;
}

uint32_t Command_GetUInt(Brenn::String name)
{
    const auto key = CommandName("Command_GetUInt", name);
    return key ? Node::GetCommandUInt(*key) : 0u;
}

void Command_GetVector2(Brenn::String name, glm::vec2* value)
{
    // Past this test the output is zeroed before the name is looked at, so with a null name the
    // caller reads zeros and not its old contents.
    if (!value)
        return;
    *value = glm::vec2(0.0f);
    if (const auto key = CommandName("Command_GetVector2", name)) {
        const std::array<float, 2> read = Node::GetCommandVector2(*key);
        *value = {read[0], read[1]};
    }
}

void Command_GetVector3(Brenn::String name, glm::vec3* value)
{
    if (!value)
        return;
    *value = glm::vec3(0.0f);
    if (const auto key = CommandName("Command_GetVector3", name)) {
        const std::array<float, 3> read = Node::GetCommandVector3(*key);
        *value = {read[0], read[1], read[2]};
    }
}

Brenn::String Command_GetString(Brenn::String name)
{
    const auto key = CommandName("Command_GetString", name);
    // Both paths return a new string; a null name gives an empty one, not a null.
    return Brenn::String::New(key ? Node::GetCommandString(*key) : std::string());
}

} // namespace Tovin::InternalCalls
