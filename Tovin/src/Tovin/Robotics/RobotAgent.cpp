/*
 * Makes and stores script-driven robots: a manager creates its agents up front, and Setup builds a
 * registry that finds the same agents by index. Both lists hold references to shared agents, so
 * buffers or joint addresses changed through one are seen through the other. Until Setup runs,
 * GetRegistry gives null.
 */
#include "Tovin/Robotics/RobotAgent.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Robotics/MotionData.h"

namespace Tovin::Robotics {

RobotAgent::RobotAgent() = default;
RobotAgent::~RobotAgent() = default;

void RobotAgent::InitializeBuffers(int32_t obsDim, int32_t actDim)
{
    // Tested before the casts below: -1 as a size_t would be an enormous length.
    if (obsDim < 0 || actDim < 0) {
        TV_ERROR("RobotAgent: invalid buffer sizes ({}, {})", obsDim, actDim);
        return;
    }
    m_ObservationBuffer.resize(size_t(obsDim), 0.0f);
    m_ActionBuffer.resize(size_t(actDim), 0.0f);
    m_ActionBufferF64.resize(size_t(actDim), 0.0);
}

void RobotAgent::SetJointHandles(int32_t freeJoint, int32_t extra1, int32_t extra2, std::vector<int32_t> actuators,
                                 std::vector<int32_t> qposAddresses, std::vector<int32_t> dofAddresses,
                                 std::vector<float> values)
{
    m_FreeJointId = freeJoint;
    m_ExtraHandle1 = extra1;
    m_ExtraHandle2 = extra2;
    m_ActuatorIds = std::move(actuators);
    m_QposAddresses = std::move(qposAddresses);
    m_DofAddresses = std::move(dofAddresses);
    m_ExtraValues = std::move(values);
}

void RobotAgentRegistry::Register(int32_t index, Ref<RobotAgent> agent)
{
    if (index < 0)
        return;
    // Growth can leave gaps: index 3 registered in an empty registry makes four slots, with 0 to 2
    // null.
    if (size_t(index) >= m_Slots.size())
        m_Slots.resize(size_t(index) + 1);
    m_Slots[size_t(index)] = std::move(agent);
}

RobotManager::RobotManager(int32_t count)
{
    if (count < 0) {
        TV_ERROR("RobotManager: invalid agent count {}", count);
        count = 0;
    }
    m_AgentCount = count;
    m_Agents.reserve(size_t(count));
    for (int32_t i = 0; i < count; i++)
        m_Agents.push_back(Ref<RobotAgent>::Create());
}

RobotManager::~RobotManager()
{
    // The registry's references still hold its agents here; they are given up by the reset.
    m_Agents.clear();
    m_Registry.reset();
}

void RobotManager::Setup()
{
    m_Registry = std::make_unique<RobotAgentRegistry>();
    for (size_t i = 0; i < m_Agents.size(); i++)
        m_Registry->Register(int32_t(i), m_Agents[i]);
}

} // namespace Tovin::Robotics
