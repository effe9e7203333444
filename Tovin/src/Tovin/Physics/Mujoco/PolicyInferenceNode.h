#pragma once

// Tovin::PolicyInferenceNode: the seam the MuJoCo step calls. The node that fills it, a motion-graph processor,
// is Tovin::MotionGraph::PolicyInferenceNode (Robotics/PolicyInferenceNode.h).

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
    // The model the policy was loaded for; null when none. The simulation asks the node about an instance's
    // joints, and steps it, only when this is the instance's own model.
    const mjModel_* GetModel() const { return m_Model; }
    // The node runs on that model: it exists, is active, and was loaded for it.
    static bool RunsOn(const PolicyInferenceNode* node, const mjModel_* model)
    {
        return node && node->IsActive() && node->m_Model == model;
    }

    // One control step: writes the policy's controls and torques into the data.
    virtual void Step(const mjModel_* model, mjData_* data) = 0;

    // The process-wide nodes; not owned. A node that is destroyed while installed is taken out.
    static PolicyInferenceNode* GetPrimary() { return s_Primary; }
    static PolicyInferenceNode* GetOverlay() { return s_Overlay; }
    static void SetPrimary(PolicyInferenceNode* node) { s_Primary = node; }
    static void SetOverlay(PolicyInferenceNode* node) { s_Overlay = node; }
    // Steps the primary node, then the overlay node when it exists, while the primary node runs on that model.
    static void StepPolicies(const mjModel_* model, mjData_* data);

protected:
    void SetActive(bool active) { m_Active = active; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    void SetJointIndices(std::vector<int32_t> joints);
    void SetModel(const mjModel_* model) { m_Model = model; }

private:
    static inline PolicyInferenceNode* s_Primary = nullptr;
    static inline PolicyInferenceNode* s_Overlay = nullptr;

    bool m_Active = false;
    bool m_Enabled = true;
    const mjModel_* m_Model = nullptr;
    std::vector<int32_t> m_Joints;
};

} // namespace Tovin
