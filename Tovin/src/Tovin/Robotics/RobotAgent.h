#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin::Robotics {

class MotionData;
class PolicyNetwork;

// One script-driven robot: the MuJoCo addresses of its joints and its observation and action buffers.
// Entry i of the three address lists describes the same joint i. Nothing is checked against a model
// here; RobotEnv tests every address when it uses one. Made only by a RobotManager; main thread only.
class RobotAgent : public RefCounted {
public:
    RobotAgent();
    ~RobotAgent() override;

    // Resizes the observation buffer to obsDim and both action buffers to actDim: kept entries keep their
    // values, new ones are 0. A negative size changes nothing (an error names both sizes).
    void InitializeBuffers(int32_t obsDim, int32_t actDim);
    // Replaces the free joint, the two further integers and the four lists.
    void SetJointHandles(int32_t freeJoint, int32_t extra1, int32_t extra2, std::vector<int32_t> actuators,
                         std::vector<int32_t> qposAddresses, std::vector<int32_t> dofAddresses,
                         std::vector<float> values);

    int32_t m_FreeJointId = -1;
    int32_t m_ExtraHandle1 = -1; // stored for scripts, not read by the engine
    int32_t m_ExtraHandle2 = -1;
    std::vector<int32_t> m_ActuatorIds;   // per joint; out of range: the joint has no actuator
    std::vector<int32_t> m_QposAddresses; // per joint
    std::vector<int32_t> m_DofAddresses;  // per joint
    std::vector<float> m_ExtraValues;     // stored for scripts, not read by the engine
    PolicyNetwork* m_Policy = nullptr;    // not owned; nothing attaches one yet
    std::vector<float> m_ObservationBuffer;
    std::vector<float> m_ActionBuffer;
    std::vector<double> m_ActionBufferF64;
    std::unique_ptr<MotionData> m_MotionData; // the reference motion of the last dataset setup, if any
};

// Agents by index; a slot may be empty. The robot environment finds agents through it.
class RobotAgentRegistry {
public:
    // Grows to index + 1 slots when needed; the slot's previous agent is released. A negative index is
    // ignored.
    void Register(int32_t index, Ref<RobotAgent> agent);
    int32_t GetSlotCount() const { return int32_t(m_Slots.size()); }
    // Null for an index out of range or an empty slot.
    RobotAgent* GetAgent(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_Slots.size() ? m_Slots[size_t(index)].Raw() : nullptr;
    }

private:
    std::vector<Ref<RobotAgent>> m_Slots;
};

// A fixed set of agents made together, and after Setup the registry that holds them by index. A script
// owns it through a handle until it destroys it.
class RobotManager {
public:
    // count agents in their initial state; a negative count gives none (an error names it).
    explicit RobotManager(int32_t count);
    virtual ~RobotManager();
    RobotManager(const RobotManager&) = delete;
    RobotManager& operator=(const RobotManager&) = delete;

    // A new registry with agent i in slot i; the previous registry is released.
    void Setup();
    // Null for an index out of range.
    RobotAgent* GetAgent(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_Agents.size() ? m_Agents[size_t(index)].Raw() : nullptr;
    }
    RobotAgentRegistry* GetRegistry() const { return m_Registry.get(); }

    int32_t m_AgentCount = 0;
    std::unique_ptr<RobotAgentRegistry> m_Registry;
    std::vector<Ref<RobotAgent>> m_Agents;
};

} // namespace Tovin::Robotics
