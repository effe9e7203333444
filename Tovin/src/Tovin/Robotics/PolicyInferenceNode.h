#pragma once

// Tovin::MotionGraph::PolicyInferenceNode: the motion-graph processor that runs a policy. It fills the seam
// the MuJoCo step calls, Tovin::PolicyInferenceNode (Physics/Mujoco/PolicyInferenceNode.h).

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/Physics/Mujoco/PolicyInferenceNode.h"
#include "Tovin/Robotics/ObservationTerm.h"
#include "Tovin/Scene/JointStates.h"

struct OrtEnv;
struct OrtSession;

namespace Tovin::MotionGraph {

// True when the extension of the path's last element is ".json" in any letter case.
bool HasJsonExtension(const std::filesystem::path& path);
// The name of the session's first input or output; empty when the model has none.
std::string GetFirstInputName(OrtSession* session);
std::string GetFirstOutputName(OrtSession* session);

// The motion-graph processor that drives a robot with a trained ONNX policy. Its Process only keeps the
// requested policy loaded, publishes the joint state and clamps the velocity commands; the control runs in
// the MuJoCo step, which steps the primary node and then the overlay node (the seam's StepPolicies).
//
// At most two nodes are live for the simulation: the primary one (the last whose Init got a model and data)
// and the overlay one, made by an overlay request over the primary's model and data and owned by the class.
// The seam's flags are the node's: IsActive is "ready" (a policy is loaded and stepped), IsEnabled "controls
// joints", the joint indices those the policy drives. Main thread only; nothing is locked.
class PolicyInferenceNode : public NodeProcessor, public ::Tovin::PolicyInferenceNode {
public:
    PolicyInferenceNode(UUID id, uint32_t nq, uint32_t nv);
    ~PolicyInferenceNode() override;

    // Installs this node's creator in the motion-graph catalogue (the systems' start-up).
    static void Install();

    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    // True when the requested policy is loaded, loading it when needed; never makes the node ready.
    bool EnsurePolicyLoaded();
    // One control step of this node on the data of its own model.
    void Step(mjData_* data);
    // The seam's step: the primary node steps; the overlay node first loads a pending policy.
    void Step(const mjModel_* model, mjData_* data) override;
    void InitBasePose();
    void InitDefaultJointPose();

    // Policy files (descriptor, model configuration) and the model.
    bool LoadDescriptor(std::string_view policyId);
    bool LoadModelConfig(const std::filesystem::path& path);
    bool LoadOnnxModel();
    void OnPolicyLoaded();
    static bool ParseBoolFlag(const char* value);

    // Joint tables of a loaded policy.
    void BuildJointDefaults();
    void BuildJointGains();
    void MapJoints();
    std::vector<float> BuildObservation() const;
    // The same into out (cleared first), without allocating once out has grown.
    void BuildObservation(std::vector<float>& out) const;
    // The observation width the terms produce with the current joint list.
    int32_t ObservationWidth() const;

    // Commands from scripts, by name after the node's aliases.
    std::string ResolveAlias(std::string_view name) const;
    float GetFloat(std::string_view name, float fallback) const;

    static PolicyInferenceNode* GetPrimaryNode();
    static PolicyInferenceNode* GetOverlayNode();
    static PolicyInferenceNode* GetCommandTargetNode();
    static void SetCommandTarget(std::string_view name);
    static void SendCommandBool(std::string_view name, bool value);
    static void SendCommandFloat(std::string_view name, float value);
    static void SendCommandInt(std::string_view name, int32_t value);
    static void SendCommandUInt(std::string_view name, uint32_t value);
    static void SendCommandVector2(std::string_view name, const std::array<float, 2>& value);
    static void SendCommandVector3(std::string_view name, const std::array<float, 3>& value);
    static void SendCommandVector4(std::string_view name, const std::array<float, 4>& value);
    static void SendCommandString(std::string_view name, std::string_view value);
    static bool GetCommandBool(std::string_view name);
    static float GetCommandFloat(std::string_view name);
    static int32_t GetCommandInt(std::string_view name);
    static uint32_t GetCommandUInt(std::string_view name);
    static std::array<float, 2> GetCommandVector2(std::string_view name);
    static std::array<float, 3> GetCommandVector3(std::string_view name);
    static std::string GetCommandString(std::string_view name);
    static void RequestPolicy(std::string_view policyId);
    static void RequestOverlayPolicy(std::string_view policyId);

    // Tests: deletes the overlay node and clears the statics, the pending commands and the requests.
    static void ResetForTests();

    bool IsReady() const { return IsActive(); }
    bool ControlsJoints() const { return IsEnabled(); }

    JointStates out_JointStates;
    const mjModel_* m_Model = nullptr; // not owned
    mjData_* m_Data = nullptr;         // not owned; the MuJoCo step writes through it
    int32_t m_BaseQposAdr = 0;         // the first free joint's position address
    int32_t m_BaseDofAdr = 0;          // and its velocity address
    bool m_BaseFound = false;          // a free joint with a full pose inside nq and nv was found
    bool m_IsOverlay = false;
    std::string m_RequestedPolicyId;
    std::string m_PolicyId;
    std::unordered_map<std::string, std::string> m_Aliases;
    std::filesystem::path m_DescriptorDir, m_ModelConfigPath, m_ModelPath;
    std::vector<ObservationTerm> m_ObservationTerms;
    float m_KpDefault = 30.0f, m_KdDefault = 1.0f, m_EffortDefault = 0.0f, m_ArmatureDefault = -1.0f;
    std::unordered_map<std::string, float> m_JointKp, m_JointKd, m_JointEffort, m_JointArmature;
    std::vector<std::string> m_FreezeJoints;
    std::vector<int32_t> m_FrozenIndices; // positions in m_ActuatedJoints
    bool m_FreezeArms = false;
    OrtEnv* m_Env = nullptr;         // owned
    OrtSession* m_Session = nullptr; // owned; the node counts as loaded only while it is present
    std::string m_InputName = "observation";
    std::string m_OutputName = "action";
    std::vector<std::string> m_ActuatedJoints; // in action order; every per-joint vector is indexed like it
    std::vector<float> m_DefaultPositions, m_ActionScaleValues;
    std::unordered_map<std::string, float> m_DefaultJointPos, m_ActionScales;
    std::vector<int32_t> m_QposAdr, m_DofAdr, m_JointIds; // -1 for a joint missing from the model
    std::vector<float> m_LastAction, m_Targets;
    std::vector<float> m_KpValues, m_KdValues, m_EffortLimits, m_ArmatureValues;
    int32_t m_Decimation = 4;         // physics steps per control step
    float m_ControlPeriod = 0.02f;    // seconds between inferences
    float m_TimeAccumulator = 0.0f;   // simulated seconds since the last control step
    int32_t m_SettleControlTicks = 20;
    int32_t m_SettleTicksLeft = 0;
    bool m_TorqueFaultReported = false;
    int32_t m_OverlayDebugLinesLeft = 0;
    int32_t m_ControlStepCount = 0;
    std::unordered_map<std::string, float> m_FloatCommands;
    std::unordered_map<std::string, bool> m_BoolCommands;
    std::unordered_map<std::string, int32_t> m_IntCommands;
    std::unordered_map<std::string, uint32_t> m_UIntCommands;
    std::unordered_map<std::string, std::array<float, 2>> m_Vector2Commands;
    std::unordered_map<std::string, std::array<float, 3>> m_Vector3Commands;
    std::unordered_map<std::string, std::array<float, 4>> m_Vector4Commands;
    std::unordered_map<std::string, std::string> m_StringCommands;

private:
    void SetReady(bool ready) { SetActive(ready); }
    void SetControlsJoints(bool controls) { SetEnabled(controls); }
    void ReleaseSession();
    void ReleaseEnv();
    // One inference on the current observation; false when the step ends without torques.
    bool RunInference();
    // Sanitized actions to targets (n values).
    bool ApplyActions(const float* actions);
    void ApplyTorques(mjData_* data);
    // Every check of the PD law, for a step with a torque out of bounds or joints the IK overlay may own.
    void ApplyGuardedTorques(mjData_* data, bool askOverlay);
    void CompensateUndrivenJoints(mjData_* data);
    [[gnu::cold]] void ReportTorqueFault(const char* kind, size_t joint, int32_t dof, float q, float qd, float target,
                                         float kp, float kd, float lim, const float* tau);

    // Per load: the joints with an actuator that this node does not drive, with their velocity address,
    // whose bias forces the primary node cancels (the overlay's joints are skipped at each step).
    std::vector<std::pair<int32_t, int32_t>> m_UndrivenJoints;
    // Per load (BuildJointGains, after MapJoints): what the step's usual pass reads of each joint in the model.
    struct PdJoint {
        uint32_t Index; // in m_ActuatedJoints
        int32_t Qpos, Dof;
        float Kp, Kd, Bound, ReportAbove;
    };
    std::vector<PdJoint> m_PdJoints;
    size_t m_PdJointsFor = 0; // the joint count they were made for
    // Per step, reused: the observation and its joint columns.
    std::vector<float> m_Observation;
    mutable std::vector<float> m_RelativePositions, m_Velocities;

    static inline std::string s_RequestedPolicyId;
    static inline std::string s_RequestedOverlayPolicyId;
    static inline std::string s_CommandTarget;
    static inline std::map<std::string, float> s_PendingFloatCommands;
    static inline std::map<std::string, bool> s_PendingBoolCommands;
};

} // namespace Tovin::MotionGraph
