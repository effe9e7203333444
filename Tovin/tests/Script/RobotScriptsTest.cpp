/*
 * Runs the script class Game.RobotProbe against a MuJoCo scene with two arms and compares what the
 * script reports with what reached the simulation. The test passes the root entity's UUID to the
 * probe, whose Drive method must run first because the actions and controls read afterwards come
 * from it. The fixture starts the runtime, sets the scene and puts the model file in place before
 * that, and Destroy ends the probe's work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <mujoco/mujoco.h>

#include "Robotics/RobotFixtures.h"
#include "ScriptRuntimeSupport.h"
#include "Tovin/Robotics/PolicyNetwork.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The look-up is dereferenced unchecked, so the runtime must already be started and the type
// loaded.
Brenn::Type& Probe() { return *ScriptEngine::GetInstance().GetTypeByName("Game.RobotProbe"); }

// A probe method of no argument or one 64-bit unsigned one, and its result.
template <typename Result, typename... Id>
Result CallRobot(const char* method, Id... id)
{
    return CallStatic<Result>(Probe(), method, id...);
}

// The free arms under a scene root that is the scripts' scene, and the batch model where the probe looks.
class RobotScriptsTest : public RobotSceneTest {
protected:
    void SetUp() override
    {
        StartRuntime();
        // The report clock stands still, so a slow run cannot let a second line through for the
        // same call name.
        ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; });
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        // The probe has to build the same path, process ID included. Overwriting lets a file left
        // by an earlier process with the same ID be replaced instead of failing the copy.
        std::filesystem::copy_file(std::filesystem::path(TV_TEST_MODEL_DIR) / "batch_linear.onnx", m_Model,
                                   std::filesystem::copy_options::overwrite_existing);
        m_Arms = Build(FreeArmsXml());
        Entity root = m_Scene->CreateEntity("Arms");
        root.AddComponent<MujocoSceneComponent>() = {m_Arms->SceneAssetHandle, m_Arms};
        m_Root = root.GetUUID();
    }
    void TearDown() override
    {
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        // The networks are unloaded before the file they came from is deleted.
        Robotics::PolicyNetwork::UnloadAllForTests();
        std::filesystem::remove(m_Model);
    }

    std::filesystem::path m_Model =
        std::filesystem::temp_directory_path() / ("tovin-robot-" + std::to_string(::getpid()) + ".onnx");
    Ref<Scene> m_Scene = Ref<Scene>::Create("Robots");
    Ref<CountingMujocoInstance> m_Arms;
    uint64_t m_Root = 0;
};

} // namespace

TEST_F(RobotScriptsTest, AScriptDrivesTwoArmsWithABatchPolicy)
{
    ASSERT_EQ(CallRobot<int32_t>("Drive", m_Root), 1) << m_Log.Text();
    const mjModel* m = m_Arms->GetModel();
    const double* ctrl = m_Arms->GetData()->ctrl;
    // Which action drives which actuator: actuators 0 and 1 take actions 0 and 1, while actuators
    // 2 and 3 take 12 and 13.
    const int32_t actions[] = {0, 1, 12, 13};
    bool clamped = false, beyondRange = false;
    for (int i = 0; i < 4; i++) {
        const double action = CallRobot<float>("Action", uint64_t(actions[i]));
        // An action of 4.5 is expected as 3.0 on a limited actuator and as 4.5 on an unlimited
        // one.
        const double expected = m->actuator_ctrllimited[i] ? std::clamp(action, -3.0, 3.0) : action;
        EXPECT_EQ(ctrl[i], expected) << "actuator " << i;
        clamped |= expected != action;
        beyondRange |= !m->actuator_ctrllimited[i] && std::abs(action) > 3.0;
    }
    // Without an action beyond the range on both kinds, the comparisons above would pass even if
    // clamping were missing or applied everywhere.
    EXPECT_TRUE(clamped && beyondRange) << "the fixture's actions reach past [-3, 3] on both kinds of actuator";

    CallRobot<void>("ResetShort", m_Root);
    // Two values for each agent put agent 1 at indices 2 and 3, but three values end at index 2.
    // Agent 0, with indices 0 and 1, is still reset.
    EXPECT_TRUE(m_Log.Contains("error: RobotEnv::Reset: agent 1 needs values 2..3 but the joint arrays hold 3"))
        << m_Log.Text();
    EXPECT_FLOAT_EQ(float(m_Arms->GetData()->qpos[8]), 0.25f) << "agent 0 is reset";
    EXPECT_FLOAT_EQ(float(ctrl[1]), 0.25f);
    EXPECT_EQ(m_Arms->Forwards, 1);
    EXPECT_EQ(m_Arms->Syncs, 1);
    CallRobot<void>("Destroy");
}
