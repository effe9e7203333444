/*
 * Stores named commands on the running policy nodes, reads them back, and handles requests for a
 * new primary or overlay policy. A send goes to the overlay or the primary, as the command target
 * decides, and is filed under the name that node's alias table gives; readers consult the primary
 * alone. The target, the requested ids and the bool and float values that found no node are
 * static, so they outlast a single node. Requests record an id and mark the node concerned not
 * ready, which stops its Step.
 */
#include <cmath>
#include <string>

#include "Tovin/Core/Log.h"
#include "Tovin/Robotics/PolicyBase.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

#include <mujoco/mujoco.h>

namespace Tovin::MotionGraph {

namespace {

constexpr float HalfPi = 1.5707964f;

template <typename Map, typename T>
void Store(Map& map, const std::string& key, const T& value)
{
    map.insert_or_assign(key, value);
}

template <typename Map>
typename Map::mapped_type Find(const Map& map, const std::string& key)
{
    auto it = map.find(key);
    // A missing key reads as its type's zero: false, 0, zeros for a vector or the empty text.
    // Callers cannot tell it from a stored zero.
    return it != map.end() ? it->second : typename Map::mapped_type{};
}

} // namespace

PolicyInferenceNode* PolicyInferenceNode::GetPrimaryNode()
{
    // Null both when no primary is set and when the primary is of another node type, so callers
    // test one condition.
    return dynamic_cast<PolicyInferenceNode*>(::Tovin::PolicyInferenceNode::GetPrimary());
}

PolicyInferenceNode* PolicyInferenceNode::GetOverlayNode()
{
    return dynamic_cast<PolicyInferenceNode*>(::Tovin::PolicyInferenceNode::GetOverlay());
}

std::string PolicyInferenceNode::ResolveAlias(std::string_view name) const
{
    // One lookup only: an alias that leads to another alias is not followed, and a name without an
    // entry stands for itself.
    auto it = m_Aliases.find(std::string(name));
    return it != m_Aliases.end() ? it->second : std::string(name);
}

float PolicyInferenceNode::GetFloat(std::string_view name, float fallback) const
{
    if (auto it = m_FloatCommands.find(ResolveAlias(name)); it != m_FloatCommands.end())
        return it->second;
    // An overlay without its own value falls back to the primary's. The raw name is passed on,
    // because the primary has its own alias table and may file the same command under another key.
    if (const PolicyInferenceNode* primary = GetPrimaryNode(); m_IsOverlay && primary)
        if (auto it = primary->m_FloatCommands.find(primary->ResolveAlias(name)); it != primary->m_FloatCommands.end())
            return it->second;
    return fallback;
}

PolicyInferenceNode* PolicyInferenceNode::GetCommandTargetNode()
{
    PolicyInferenceNode* overlay = GetOverlayNode();
    // The target is compared with the id the overlay's descriptor was loaded under, so both must
    // be spelled alike. With an empty target, no overlay or a different id, commands go to the
    // primary.
    if (!s_CommandTarget.empty() && overlay && overlay->m_PolicyId == s_CommandTarget)
        return overlay;
    return GetPrimaryNode();
}

void PolicyInferenceNode::SetCommandTarget(std::string_view name) { s_CommandTarget = std::string(name); }

void PolicyInferenceNode::SendCommandBool(std::string_view name, bool value)
{
    // Without a node there is no alias table, so the pending value keeps the name as sent; a
    // second send of that name replaces the first.
    if (PolicyInferenceNode* node = GetCommandTargetNode())
        Store(node->m_BoolCommands, node->ResolveAlias(name), value);
    else
        s_PendingBoolCommands.insert_or_assign(std::string(name), value);
}

void PolicyInferenceNode::SendCommandFloat(std::string_view name, float value)
{
    if (PolicyInferenceNode* node = GetCommandTargetNode())
        Store(node->m_FloatCommands, node->ResolveAlias(name), value);
    else
        s_PendingFloatCommands.insert_or_assign(std::string(name), value);
}

// Values of the other kinds sent while no node can take them are dropped.
template <typename Map, typename T>
void SendToTarget(Map PolicyInferenceNode::*map, std::string_view name, const T& value)
{
    if (PolicyInferenceNode* node = PolicyInferenceNode::GetCommandTargetNode())
        Store(node->*map, node->ResolveAlias(name), value);
}

void PolicyInferenceNode::SendCommandInt(std::string_view name, int32_t value) { SendToTarget(&PolicyInferenceNode::m_IntCommands, name, value); }
void PolicyInferenceNode::SendCommandUInt(std::string_view name, uint32_t value) { SendToTarget(&PolicyInferenceNode::m_UIntCommands, name, value); }
void PolicyInferenceNode::SendCommandVector2(std::string_view name, const std::array<float, 2>& value)
{
    SendToTarget(&PolicyInferenceNode::m_Vector2Commands, name, value);
}
void PolicyInferenceNode::SendCommandVector3(std::string_view name, const std::array<float, 3>& value)
{
    SendToTarget(&PolicyInferenceNode::m_Vector3Commands, name, value);
}
void PolicyInferenceNode::SendCommandVector4(std::string_view name, const std::array<float, 4>& value)
{
    SendToTarget(&PolicyInferenceNode::m_Vector4Commands, name, value);
}
void PolicyInferenceNode::SendCommandString(std::string_view name, std::string_view value)
{
    SendToTarget(&PolicyInferenceNode::m_StringCommands, name, std::string(value));
}

bool PolicyInferenceNode::GetCommandBool(std::string_view name)
{
    const PolicyInferenceNode* node = GetPrimaryNode();
    if (!node)
        return false;
    const std::string key = node->ResolveAlias(name);
    // IsActive is answered from the node's state and hides a bool command stored under that key.
    return key == "IsActive" ? node->IsReady() : Find(node->m_BoolCommands, key);
}

// The base reads come from the primary's floating base; without data, or on a model without a floating
// base, they describe a base at the origin facing along the heading of the identity orientation.
float PolicyInferenceNode::GetCommandFloat(std::string_view name)
{
    const PolicyInferenceNode* node = GetPrimaryNode();
    if (!node)
        return 0.0f;
    const std::string key = node->ResolveAlias(name);
    // These three names, after aliasing, hide float commands stored under the same key.
    if (key == "BaseX" || key == "BaseZ" || key == "BaseYaw") {
        const BaseState base =
            ReadBaseState(node->m_Model, node->m_Data, node->m_BaseFound, node->m_BaseQposAdr, node->m_BaseDofAdr);
        if (key == "BaseX")
            return -base.Position[0];
        if (key == "BaseZ")
            return base.Position[1];
        const auto [w, x, y, z] = base.Orientation;
        // Heading about the world z axis, shifted a quarter turn and not wrapped: the identity
        // gives atan2(0, 1) + HalfPi, about 1.571, and a quarter turn with w = z = 0.7071 gives
        // about 3.142.
        return std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) + HalfPi;
    }
    return Find(node->m_FloatCommands, key);
}

int32_t PolicyInferenceNode::GetCommandInt(std::string_view name)
{
    const PolicyInferenceNode* node = GetPrimaryNode();
    return node ? Find(node->m_IntCommands, node->ResolveAlias(name)) : 0;
}

uint32_t PolicyInferenceNode::GetCommandUInt(std::string_view name)
{
    const PolicyInferenceNode* node = GetPrimaryNode();
    return node ? Find(node->m_UIntCommands, node->ResolveAlias(name)) : 0u;
}

std::array<float, 2> PolicyInferenceNode::GetCommandVector2(std::string_view name)
{
    const PolicyInferenceNode* node = GetPrimaryNode();
    return node ? Find(node->m_Vector2Commands, node->ResolveAlias(name)) : std::array<float, 2>{};
}

std::array<float, 3> PolicyInferenceNode::GetCommandVector3(std::string_view name)
{
    const PolicyInferenceNode* node = GetPrimaryNode();
    return node ? Find(node->m_Vector3Commands, node->ResolveAlias(name)) : std::array<float, 3>{};
}

std::string PolicyInferenceNode::GetCommandString(std::string_view name)
{
    const PolicyInferenceNode* node = GetPrimaryNode();
    if (!node)
        return {};
    const std::string key = node->ResolveAlias(name);
    return key == "PolicyId" ? node->m_PolicyId : Find(node->m_StringCommands, key);
}

void PolicyInferenceNode::RequestPolicy(std::string_view policyId)
{
    // Kept statically as well, so the request survives when there is no primary to take it.
    s_RequestedPolicyId = std::string(policyId);
    if (PolicyInferenceNode* node = GetPrimaryNode()) {
        node->m_RequestedPolicyId = s_RequestedPolicyId;
        node->SetReady(false);
    }
}

void PolicyInferenceNode::RequestOverlayPolicy(std::string_view policyId)
{
    if (policyId.empty()) {
        s_RequestedOverlayPolicyId.clear();
        if (PolicyInferenceNode* overlay = GetOverlayNode()) {
            TV_CORE_INFO("PolicyInferenceNode: clearing overlay policy.");
            delete overlay;
            SetOverlay(nullptr);
        }
        return;
    }
    s_RequestedOverlayPolicyId = std::string(policyId);
    PolicyInferenceNode* primary = GetPrimaryNode();
    // The overlay borrows the primary's model, so it cannot be built before one exists. The id
    // stays recorded in the static member.
    if (!primary || !primary->m_Model) {
        TV_CORE_WARN("PolicyInferenceNode: overlay requested but no active primary; deferring.");
        return;
    }
    PolicyInferenceNode* overlay = GetOverlayNode();
    if (!overlay) {
        // Model, data and base addresses are copied from the primary once, on creation. A later
        // request reuses the node and changes only its requested id and readiness.
        overlay = new PolicyInferenceNode(UUID(), uint32_t(primary->m_Model->nq), uint32_t(primary->m_Model->nv));
        overlay->m_IsOverlay = true;
        overlay->m_Model = primary->m_Model;
        overlay->m_Data = primary->m_Data;
        overlay->m_BaseQposAdr = primary->m_BaseQposAdr;
        overlay->m_BaseDofAdr = primary->m_BaseDofAdr;
        overlay->m_BaseFound = primary->m_BaseFound;
        SetOverlay(overlay);
    }
    overlay->m_RequestedPolicyId = s_RequestedOverlayPolicyId;
    overlay->SetReady(false);
    TV_CORE_INFO("PolicyInferenceNode: overlay policy '{}' requested.", policyId);
}

void PolicyInferenceNode::ResetForTests()
{
    // The overlay is deleted, since this class creates it; the primary is only unregistered, not
    // deleted.
    if (PolicyInferenceNode* overlay = GetOverlayNode())
        delete overlay;
    SetOverlay(nullptr);
    SetPrimary(nullptr);
    s_RequestedPolicyId.clear();
    s_RequestedOverlayPolicyId.clear();
    s_CommandTarget.clear();
    s_PendingFloatCommands.clear();
    s_PendingBoolCommands.clear();
}

} // namespace Tovin::MotionGraph
