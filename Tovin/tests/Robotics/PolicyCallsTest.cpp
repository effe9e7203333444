/*
 * Sends named values through the script-facing command calls and reads them back with the getter
 * of the same type, first without a policy node and then with one on a MuJoCo humanoid. The node
 * then takes a policy request and an overlay request. Null names, vectors and outputs are passed
 * along the way to show that they change no stored value.
 */
#include <string>

#include "InternalCalls.g.h"
#include "Robotics/PolicyTestSupport.h"
#include "Script/CallResults.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Texts for the calls, freed at the end of the test.
class Texts {
public:
    ~Texts()
    {
        for (Brenn::String& text : m_Texts)
            text.Free();
    }
    Brenn::String operator()(const char* text) { return m_Texts.emplace_back(Brenn::String::New(text)); }

private:
    std::vector<Brenn::String> m_Texts;
};

} // namespace

TEST_F(PolicyTest, CommandCallsReachThePolicyNodes)
{
    Texts text;
    // Sent before any node exists. The value is kept, and the read after Init below finds it.
    InternalCalls::Command_SendFloat(text("SetVx"), 1.25f);
    EXPECT_EQ(InternalCalls::Command_GetFloat(text("BaseYaw")), 0.0f) << "no node";
    EXPECT_EQ(InternalCalls::Command_GetBool(text("IsActive")), 0);

    MjModelAndData sim(HumanoidXml);
    // MuJoCo counts positions and velocities separately: a free joint has 7 position values but 6
    // velocities, so both sizes are passed.
    Node node(UUID(1), uint32_t(sim.Model->nq), uint32_t(sim.Model->nv));
    node.Init(sim.Model, sim.Data);
    EXPECT_EQ(InternalCalls::Command_GetFloat(text("SetVx")), 1.25f);
    // The float nearest to pi/2: the model's rest pose is turned by a quarter circle.
    EXPECT_EQ(InternalCalls::Command_GetFloat(text("BaseYaw")), 1.5707964f) << "no policy: the base at rest";

    InternalCalls::Command_SendInt(text("Gait"), -3);
    InternalCalls::Command_SendUInt(text("Seed"), 7u);
    InternalCalls::Command_SendBool(text("Wave"), 1);
    InternalCalls::Command_SendString(text("Mode"), text("run"));
    glm::vec2 two(1.0f, 2.0f);
    glm::vec3 three(1.0f, 2.0f, 3.0f);
    InternalCalls::Command_SendVector2(text("Dir"), &two);
    InternalCalls::Command_SendVector3(text("Goal"), &three);
    // A null vector must leave the earlier value alone; Goal still reads 1, 2, 3 below.
    InternalCalls::Command_SendVector3(text("Goal"), nullptr);
    EXPECT_EQ(InternalCalls::Command_GetInt(text("Gait")), -3);
    EXPECT_EQ(InternalCalls::Command_GetUInt(text("Seed")), 7u);
    EXPECT_EQ(InternalCalls::Command_GetBool(text("Wave")), 1);
    EXPECT_EQ(TakeText(InternalCalls::Command_GetString(text("Mode"))), "run");
    glm::vec2 readTwo(9.0f);
    glm::vec3 readThree(9.0f);
    InternalCalls::Command_GetVector2(text("Dir"), &readTwo);
    InternalCalls::Command_GetVector3(text("Goal"), &readThree);
    EXPECT_EQ(readTwo, two);
    EXPECT_EQ(readThree, three);
    // A name that was never sent overwrites the output with zeros rather than leaving the previous
    // result in it.
    InternalCalls::Command_GetVector3(text("Unset"), &readThree);
    EXPECT_EQ(readThree, glm::vec3(0.0f));
    // Nothing to compare: the call only has to return when there is no output to write to.
    InternalCalls::Command_GetVector3(text("Goal"), nullptr);

    // A null name is refused with the call's report.
    InternalCalls::Command_SendFloat(Brenn::String{}, 5.0f);
    EXPECT_TRUE(m_Log.Contains("Command_SendFloat: argument 'name' is null")) << m_Log.Text();

    InternalCalls::Command_Policy(text("Policies/missing.json"));
    // The request is stored as given, although no such file exists. PolicyId stays empty because
    // no policy has been loaded.
    EXPECT_EQ(node.m_RequestedPolicyId, "Policies/missing.json");
    EXPECT_EQ(TakeText(InternalCalls::Command_GetString(text("PolicyId"))), "");
    InternalCalls::Command_OverlayPolicy(text("Policies/arms.json"));
    EXPECT_NE(Node::GetOverlayNode(), nullptr);
    InternalCalls::Command_OverlayPolicy(Brenn::String{});
    EXPECT_EQ(Node::GetOverlayNode(), nullptr) << "a null policy clears the overlay";

    InternalCalls::Command_SetIKOverlayEnabled(0);
    EXPECT_FALSE(MujocoSceneInstance::IsIKOverlayGloballyEnabled());
    // The switch is global, so it is turned back on for whatever runs next.
    InternalCalls::Command_SetIKOverlayEnabled(1);
    EXPECT_TRUE(m_Log.Contains("info: MujocoSceneInstance: IK overlay globally enabled.\n")) << m_Log.Text();
}
