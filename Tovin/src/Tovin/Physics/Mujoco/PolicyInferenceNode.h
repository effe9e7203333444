#pragma once

#include <cstdint>
#include <vector>

struct mjModel_;
struct mjData_;

namespace Tovin {

// A trained policy that drives some joints of a MuJoCo model with its own controls and torques. The
// simulation knows two process-wide nodes, the primary one and the overlay one (each null when there is
// none), reads their flags and joint sets to decide who owns each actuator, and steps them in its control
// phase. The policy runtime derives the real node; how its flags are set is its own business. Main thread.
class PolicyInferenceNode {
public:
    PolicyInferenceNode() = default;
    virtual ~PolicyInferenceNode();
    PolicyInferenceNode(const PolicyInferenceNode&) = delete;
    PolicyInferenceNode& operator=(const PolicyInferenceNode&) = delete;

    // A loaded policy runs (cleared on inference faults).
    bool IsActive() const { return m_Active; }
    // True from construction.
    bool IsEnabled() const { return m_Enabled; }
    // The MuJoCo joint indices the policy drives, ascending, each once.
    const std::vector<int32_t>& GetJointIndices() const { return m_Joints; }
    bool DrivesJoint(int32_t joint) const;

    // One control step: writes the policy's controls and torques into the data.
    virtual void Step(const mjModel_* model, mjData_* data) = 0;

    // The process-wide nodes; not owned. A node that is destroyed while installed is taken out.
    static PolicyInferenceNode* GetPrimary() { return s_Primary; }
    static PolicyInferenceNode* GetOverlay() { return s_Overlay; }
    static void SetPrimary(PolicyInferenceNode* node) { s_Primary = node; }
    static void SetOverlay(PolicyInferenceNode* node) { s_Overlay = node; }
    // Steps the primary node, then the overlay node, those that exist.
    static void StepPolicies(const mjModel_* model, mjData_* data);

protected:
    void SetActive(bool active) { m_Active = active; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    void SetJointIndices(std::vector<int32_t> joints);

private:
    static inline PolicyInferenceNode* s_Primary = nullptr;
    static inline PolicyInferenceNode* s_Overlay = nullptr;

    bool m_Active = false;
    bool m_Enabled = true;
    std::vector<int32_t> m_Joints;
};

} // namespace Tovin
