#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

namespace Tovin::Testing {

// The sample's arm with its servos' controls limited to [-3, 3], and a motor on the elbow whose control
// MuJoCo leaves unlimited (range [0, 0]).
inline const char* LimitedArmXml = R"(<mujoco model="two_link_arm">
  <compiler angle="radian"/>
  <worldbody>
    <body name="upper" pos="0 0 1">
      <joint name="shoulder" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
      <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.04" mass="1"/>
      <body name="lower" pos="0.4 0 0">
        <joint name="elbow" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
        <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.035" mass="0.5"/>
      </body>
    </body>
  </worldbody>
  <actuator>
    <position name="shoulder_servo" joint="shoulder" kp="200" ctrllimited="true" ctrlrange="-3 3"/>
    <position name="elbow_servo" joint="elbow" kp="200" ctrllimited="true" ctrlrange="-3 3"/>
    <motor name="elbow_motor" joint="elbow"/>
  </actuator>
</mujoco>)";

// Two free-floating arms (nq 18, nv 16): joints root, shoulder, elbow per arm (ids 0-2 and 3-5), qpos
// addresses 0, 7, 8 and 9, 16, 17, dof addresses 0, 6, 7 and 8, 14, 15. Actuators: servos on shoulder0,
// elbow0 and shoulder1, and an integrator (the one stateful actuator, last) on elbow1.
inline std::string FreeArmsXml()
{
    std::string arms;
    for (int i = 0; i < 2; i++)
        arms += fmt::format(R"(
    <body name="base{0}" pos="{1} 0 1"><freejoint name="root{0}"/><geom type="box" size="0.1 0.1 0.1" mass="1"/>
      <body name="upper{0}"><joint name="shoulder{0}" type="hinge" axis="0 1 0" range="-3 3"/>
        <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.04" mass="1"/>
        <body name="lower{0}" pos="0.4 0 0"><joint name="elbow{0}" type="hinge" axis="0 1 0" range="-3 3"/>
          <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.035" mass="0.5"/></body></body></body>)",
                            i, 2 * i);
    return R"(<mujoco model="free_arms"><compiler angle="radian"/><option gravity="0 0 0"/><worldbody>)" + arms +
           R"(</worldbody><actuator>
    <position name="shoulder0_servo" joint="shoulder0" kp="200" ctrllimited="true" ctrlrange="-3 3"/>
    <position name="elbow0_servo" joint="elbow0" kp="200" ctrllimited="true" ctrlrange="-3 3"/>
    <position name="shoulder1_servo" joint="shoulder1" kp="200" ctrllimited="true" ctrlrange="-3 3"/>
    <general name="elbow1_integrator" joint="elbow1" dyntype="integrator" gainprm="1"/>
  </actuator></mujoco>)";
}

// A scene instance that counts the passes a reset ends with.
class CountingMujocoInstance : public MujocoSceneInstance {
public:
    using MujocoSceneInstance::MujocoSceneInstance;
    void Forward() override
    {
        Forwards++;
        MujocoSceneInstance::Forward();
    }
    void SyncToEntities(Scene* scene) override
    {
        Syncs++;
        MujocoSceneInstance::SyncToEntities(scene);
    }
    int Forwards = 0;
    int Syncs = 0;
};

// Scene instances compiled from MJCF text, without a scene.
class RobotSceneTest : public testing::Test {
protected:
    Ref<CountingMujocoInstance> Build(const std::string& xml)
    {
        const std::filesystem::path path = m_Dir.Path() / fmt::format("model{}.xml", m_Count++);
        WriteTextFile(path, xml);
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(path));
        Ref<CountingMujocoInstance> instance = Ref<CountingMujocoInstance>::Create(asset, nullptr, glm::mat4(1.0f));
        EXPECT_TRUE(instance->HasSimulation());
        m_Log.Clear(); // the compile's own lines
        return instance;
    }

    TempDirectory m_Dir;
    int m_Count = 0;
    ScopedRuntimeAssets m_Assets;
    LogCapture m_Log;
};

} // namespace Tovin::Testing
