#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"

#include <algorithm>

namespace Tovin {

namespace {

PolicyInferenceNode* s_Primary = nullptr;
PolicyInferenceNode* s_Overlay = nullptr;

} // namespace

PolicyInferenceNode::~PolicyInferenceNode()
{
    if (s_Primary == this)
        s_Primary = nullptr;
    if (s_Overlay == this)
        s_Overlay = nullptr;
}

bool PolicyInferenceNode::DrivesJoint(int32_t joint) const
{
    return std::binary_search(m_Joints.begin(), m_Joints.end(), joint);
}

void PolicyInferenceNode::SetJointIndices(std::vector<int32_t> joints)
{
    std::sort(joints.begin(), joints.end());
    joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
    m_Joints = std::move(joints);
}

PolicyInferenceNode* PolicyInferenceNode::GetPrimary() { return s_Primary; }
PolicyInferenceNode* PolicyInferenceNode::GetOverlay() { return s_Overlay; }
void PolicyInferenceNode::SetPrimary(PolicyInferenceNode* node) { s_Primary = node; }
void PolicyInferenceNode::SetOverlay(PolicyInferenceNode* node) { s_Overlay = node; }

void PolicyInferenceNode::StepPolicies(const mjModel_* model, mjData_* data)
{
    if (s_Primary)
        s_Primary->Step(model, data);
    if (s_Overlay)
        s_Overlay->Step(model, data);
}

} // namespace Tovin
