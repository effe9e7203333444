/*
 * Keeps the two process-wide node slots free of dangling pointers, keeps joint sets sorted for
 * lookup, and steps the primary node ahead of the overlay.
 */
#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"

#include <algorithm>

namespace Tovin {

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
    // std::unique drops only adjacent repeats, hence the sort first: {5, 2, 5} becomes {2, 5},
    // ready for DrivesJoint's binary search.
    joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
    m_Joints = std::move(joints);
}

void PolicyInferenceNode::StepPolicies(const mjModel_* model, mjData_* data)
{
    if (!RunsOn(s_Primary, model))
        return;
    s_Primary->Step(model, data);
    if (s_Overlay)
        s_Overlay->Step(model, data);
}

} // namespace Tovin
