/*
 * Tests the internal calls that reach robot managers and agents through an integer handle and an
 * agent index. The tests act through these calls, then look up the manager behind the handle to
 * inspect its agents and registry directly. Refused input is judged by the captured log and by
 * state that stays unchanged.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Tovin/Robotics/RobotAgent.h"
#include "Tovin/Robotics/RobotManagerHandles.h"
#include "Tovin/Script/ScriptCall.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using Tovin::Robotics::RobotManager;

namespace {

class RobotAgentTest : public testing::Test {
protected:
    // The clock passed in stands still, so the report counts expected below cannot depend on how
    // fast a test runs.
    void SetUp() override { ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; }); }
    void TearDown() override
    {
        // Handles made by Create are destroyed here, so a test that destroys a manager itself has
        // to make it with RobotManager_Create.
        for (const uint64_t handle : m_Managers)
            RobotManager_Destroy(handle);
    }
    uint64_t Create(int32_t count) { return m_Managers.emplace_back(RobotManager_Create(count)); }
    // Dereferences the lookup unchecked, so it is only for handles of live managers.
    static RobotManager& Manager(uint64_t handle) { return *Robotics::FindRobotManager(handle); }
    static std::vector<float> Observations(uint64_t manager, int32_t agent)
    {
        // The returned array is the caller's to free, so its values are copied out first.
        Brenn::InteropArray<float> array = RobotAgent_GetObservationBuffer(manager, agent);
        std::vector<float> values(array.m_Elements, array.m_Elements + array.m_Length);
        array.Free();
        return values;
    }
    // The array points into the vector and must not be freed; the vector has to stay alive and
    // unresized while the array is in use.
    template <typename T>
    static Brenn::InteropArray<T> Borrow(std::vector<T>& values)
    {
        Brenn::InteropArray<T> array;
        array.m_Elements = values.data();
        array.m_Length = int32_t(values.size());
        return array;
    }

    std::vector<uint64_t> m_Managers;
    Testing::LogCapture m_Log;
};

} // namespace

TEST_F(RobotAgentTest, ManagersMakeTheirAgentsAndHandlesAreChecked)
{
    const uint64_t none = Create(0);
    RobotManager_Setup(none);
    EXPECT_TRUE(Manager(none).m_Agents.empty());
    EXPECT_EQ(Manager(none).GetRegistry()->GetSlotCount(), 0);
    EXPECT_EQ(RobotAgent_IsPolicyLoaded(none, 0), 0);
    EXPECT_TRUE(Observations(none, 0).empty());
    RobotAgent_InitializeBuffers(none, 0, 4, 2);
    EXPECT_EQ(m_Log.Text(), "") << "an agent index out of range is silent";

    // A negative count still yields a usable handle, to a manager without agents.
    const uint64_t negative = Create(-3);
    EXPECT_TRUE(Manager(negative).m_Agents.empty());
    EXPECT_TRUE(m_Log.Contains("error: RobotManager: invalid agent count -3"));

    m_Log.Clear();
    EXPECT_EQ(RobotAgent_IsPolicyLoaded(12345, 0), 0);
    RobotManager_Setup(12345);
    RobotManager_Destroy(12345);
    // One line for each of the three calls above: repeats for the same handle are not merged.
    EXPECT_EQ(m_Log.Count("[Scripting] RobotManager handle 12345 is not valid"), 3u);
    m_Log.Clear();
    RobotManager_Setup(0);
    RobotManager_Destroy(0);
    EXPECT_EQ(m_Log.Text(), "") << "handle 0 is nothing";

    const uint64_t gone = RobotManager_Create(1);
    RobotManager_Destroy(gone);
    EXPECT_EQ(RobotAgent_IsPolicyLoaded(gone, 0), 0);
    EXPECT_TRUE(m_Log.Contains("is not valid")) << "a destroyed manager's handle";
}

TEST_F(RobotAgentTest, BuffersResizeAndKeepTheirValues)
{
    const uint64_t manager = Create(2);
    Robotics::RobotAgent& agent = *Manager(manager).m_Agents[0];
    RobotAgent_InitializeBuffers(manager, 0, 4, 2);
    // Growing from 4 to 6 observations must keep these four and append two zeros; the action count
    // stays at 2, so its values survive too.
    agent.m_ObservationBuffer = {1.0f, 2.0f, 3.0f, 4.0f};
    agent.m_ActionBuffer = {5.0f, 6.0f};
    RobotAgent_InitializeBuffers(manager, 0, 6, 2);
    EXPECT_EQ(Observations(manager, 0), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 0.0f, 0.0f}));
    EXPECT_EQ(agent.m_ActionBuffer, (std::vector<float>{5.0f, 6.0f}));
    EXPECT_EQ(agent.m_ActionBufferF64.size(), 2u);

    RobotAgent_InitializeBuffers(manager, 0, -1, 2);
    EXPECT_TRUE(m_Log.Contains("error: RobotAgent: invalid buffer sizes (-1, 2)"));
    EXPECT_EQ(agent.m_ObservationBuffer.size(), 6u) << "a refused size changes nothing";

    // Agent 1 has buffers of its own, zeroed when first sized. With two agents, indices 2 and -1
    // both miss and read as empty.
    RobotAgent_InitializeBuffers(manager, 1, 5, 1);
    EXPECT_EQ(Observations(manager, 1), std::vector<float>(5, 0.0f));
    EXPECT_TRUE(Observations(manager, 2).empty());
    EXPECT_TRUE(Observations(manager, -1).empty());
}

TEST_F(RobotAgentTest, JointHandlesAreCopiedAndSetupRegistersEveryAgent)
{
    const uint64_t manager = Create(2);
    std::vector<int32_t> actuators = {0, 1}, positions = {7, 8}, velocities = {6, 7};
    // Three values are given but the call passes a count of 2, so 9.0 must not reach the agent.
    float defaults[] = {0.5f, 0.25f, 9.0f};
    Brenn::InteropArray<int32_t> a = Borrow(actuators), p = Borrow(positions), v = Borrow(velocities);
    RobotAgent_SetJointHandles(manager, 1, 0, 11, 12, &a, &p, &v, defaults, 2);
    actuators[0] = 99; // the lists are the agent's own copies
    const Robotics::RobotAgent& agent = *Manager(manager).m_Agents[1];
    EXPECT_EQ(agent.m_FreeJointId, 0);
    EXPECT_EQ(agent.m_ExtraHandle1, 11);
    EXPECT_EQ(agent.m_ExtraHandle2, 12);
    EXPECT_EQ(agent.m_ActuatorIds, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(agent.m_DofAddresses, velocities);
    EXPECT_EQ(agent.m_ExtraValues, (std::vector<float>{0.5f, 0.25f}));
    Brenn::InteropArray<int32_t> noData;
    noData.m_Length = 3;
    // The second call replaces the earlier lists. A null list, a length of 3 without elements and
    // null defaults with a count of 4 must each end up empty instead of being read.
    RobotAgent_SetJointHandles(manager, 1, 3, 0, 0, nullptr, &noData, &v, nullptr, 4);
    EXPECT_TRUE(agent.m_ActuatorIds.empty());
    EXPECT_TRUE(agent.m_QposAddresses.empty()) << "a count without data";
    EXPECT_TRUE(agent.m_ExtraValues.empty());

    // Setup again: a new registry with the same picture; the old one let its references go.
    RobotManager& owner = Manager(manager);
    RobotManager_Setup(manager);
    // One reference is held by m_Agents and one by the registry. If the replaced registry kept its
    // own, the count after the second Setup would be 3.
    EXPECT_EQ(owner.m_Agents[0]->GetRefCount(), 2u);
    RobotManager_Setup(manager);
    // Stops the test on a wrong slot count, before the loop asks for slots 0 and 1.
    ASSERT_EQ(owner.GetRegistry()->GetSlotCount(), 2);
    for (int32_t i = 0; i < 2; i++)
        EXPECT_EQ(owner.GetRegistry()->GetAgent(i), owner.m_Agents[size_t(i)].Raw());
    EXPECT_EQ(owner.m_Agents[0]->GetRefCount(), 2u);
    EXPECT_EQ(RobotAgent_IsPolicyLoaded(manager, 1), 0) << "nothing attaches a policy";
}
