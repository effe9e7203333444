/*
 * Calls the generated robot controller functions straight from C++ and checks both the motion
 * graph they act on and the text they log. A call finds its entity by UUID in the scene set on the
 * ScriptEngine, then the component, then the component's graph instance, then the input by the
 * hash of its name. The tests stop that path at each stage: a missing entity, component or input
 * is reported, while a missing graph is silent. The engine's scene and the report limiter are
 * shared by the whole process, so the fixture sets both up and clears them again around each test.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Scene/GraphTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using namespace Tovin::InternalCalls;

namespace {

// The calls name an input by this 32-bit hash, and the log messages print the same number, so
// tests must hash names the way the graph does.
uint32_t ID(const char* name) { return Identifier(name).GetHash(); }

// A robot whose controller runs a graph (no model needed) with an input of each kind and the input event
// "Jump" routed to the outgoing queue, and a robot whose controller has no graph.
class RobotControllerCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Reports are limited by call name across tests; without the reset, a line written by an
        // earlier test could hold back one expected here.
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_Prototype->Inputs = {Endpoint("Armed", false), Endpoint("Count", int32_t(4)), Endpoint("Speed", 1.5f),
                               Endpoint("Aim", Vec3(1, 2, 3))};
        m_Prototype->Connections.push_back(Connection(8, 0, "Jump", 0, "Landed"));
        m_Graph = Ref<MotionGraph::MotionGraph>::Create(m_Prototype->ID, AssetHandle(7), nullptr, nullptr);
        // The prototype must have its inputs and connections before this step, because the graph
        // is built from it. A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(MotionGraph::Factory::Create(m_Graph, m_Graph, *m_Prototype, 0, 0));

        Entity robot = m_Scene->CreateEntity("Robot");
        robot.AddComponent<RobotControllerComponent>().Instance = m_Graph;
        m_Robot = robot.GetUUID();
        Entity idle = m_Scene->CreateEntity("Idle");
        // Instance is left unset, which gives the case of a component without a graph. The Bare
        // entity below has no component at all, and the two cases behave differently.
        idle.AddComponent<RobotControllerComponent>();
        m_Idle = idle.GetUUID();
        m_Bare = m_Scene->CreateEntity("Bare").GetUUID();
    }
    void TearDown() override
    {
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        ScriptCall::ResetReports();
    }

    // Dereferences the look-up unchecked, so the name must be one of the four inputs from SetUp.
    // The view reads the graph's own value, so it shows what a call has just written.
    GraphValue::ValueView Input(const char* name) { return *m_Graph->FindInput(Identifier(name)); }

    std::unique_ptr<GraphPrototype> m_Prototype = MotionPrototype(7);
    Ref<MotionGraph::MotionGraph> m_Graph;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Robots");
    uint64_t m_Robot = 0, m_Idle = 0, m_Bare = 0;
};

} // namespace

TEST_F(RobotControllerCallsTest, ValuesAreReadAndWrittenInPlace)
{
    LogCapture log;
    EXPECT_EQ(RobotControllerComponent_GetInputInt(m_Robot, ID("Count")), 4);
    EXPECT_EQ(RobotControllerComponent_GetInputFloat(m_Robot, ID("Speed")), 1.5f);
    glm::vec3 aim(0.0f);
    RobotControllerComponent_GetInputVector3(m_Robot, ID("Aim"), &aim);
    EXPECT_EQ(aim, glm::vec3(1, 2, 3));

    // The 5 is stored as true and comes back from GetInputBool as 1, not as 5.
    RobotControllerComponent_SetInputBool(m_Robot, ID("Armed"), 5);
    RobotControllerComponent_SetInputInt(m_Robot, ID("Count"), -7);
    RobotControllerComponent_SetInputFloat(m_Robot, ID("Speed"), 2.25f);
    glm::vec3 to(-4.0f, 0.5f, 8.0f);
    RobotControllerComponent_SetInputVector3(m_Robot, ID("Aim"), &to);
    EXPECT_TRUE(Input("Armed").GetBool()) << "any non-zero bool is true";
    EXPECT_EQ(RobotControllerComponent_GetInputBool(m_Robot, ID("Armed")), 1);
    EXPECT_EQ(Input("Count").GetInt32(), -7);
    EXPECT_EQ(Input("Speed").GetFloat32(), 2.25f);
    // A vector input is an object with named members, so its parts are checked one by one through
    // "x" and "z".
    EXPECT_EQ(Input("Aim")["x"].GetFloat32(), -4.0f);
    EXPECT_EQ(Input("Aim")["z"].GetFloat32(), 8.0f);
    EXPECT_TRUE(Input("Aim").IsObjectWithClassName("vec<3,float,0>")) << "written in place, no change of type";
    EXPECT_EQ(log.Text(), "");
}

TEST_F(RobotControllerCallsTest, AnAbsentInputOrOneOfAnotherKindIsLoggedAndChangesNothing)
{
    struct Case {
        std::function<void()> Call;
        std::string Expected;
    };
    // Serves both as the source of the refused set and as the target of the failed get. It must
    // still be 9 at the end, since a failed get leaves its output untouched.
    glm::vec3 kept(9.0f);
    // Kinds are not converted: a float written to the integer Count is refused, and so is an
    // integer read of the float Speed. A trigger on Speed is reported as not existing rather than
    // as the wrong kind, because a value input is no event.
    const std::vector<Case> cases = {
        {[&] { RobotControllerComponent_SetInputFloat(m_Robot, ID("Count"), 3.0f); },
         fmt::format("RobotControllerComponent.SetInputFloat() - input with id {} is not of float type!", ID("Count"))},
        {[&] { EXPECT_EQ(RobotControllerComponent_GetInputInt(m_Robot, ID("Speed")), 0); },
         fmt::format("RobotControllerComponent.GetInputInt() - input with id {} is not of integer type!", ID("Speed"))},
        {[&] { EXPECT_EQ(RobotControllerComponent_GetInputBool(m_Robot, ID("Aim")), 0); },
         fmt::format("RobotControllerComponent.GetInputBool() - input with id {} is not of boolean type!", ID("Aim"))},
        {[&] { RobotControllerComponent_SetInputVector3(m_Robot, ID("Speed"), &kept); },
         fmt::format("RobotControllerComponent.SetInputVector3() - input with id {} is not of Vector3 type!", ID("Speed"))},
        {[&] { RobotControllerComponent_GetInputVector3(m_Robot, ID("Missing"), &kept); },
         fmt::format("RobotControllerComponent.GetInputVector3() - input with id {} does not exist!", ID("Missing"))},
        {[&] { EXPECT_EQ(RobotControllerComponent_GetInputFloat(m_Robot, ID("Missing")), 0.0f); },
         fmt::format("RobotControllerComponent.GetInputFloat() - input with id {} does not exist!", ID("Missing"))},
        {[&] { RobotControllerComponent_SetInputTrigger(m_Robot, ID("Speed")); },
         fmt::format("RobotControllerComponent.SetInputTrigger() - input with id {} does not exist!", ID("Speed"))},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the line count below to that one call.
        LogCapture log;
        c.Call();
        EXPECT_TRUE(log.Contains(c.Expected)) << c.Expected << "\n" << log.Text();
        EXPECT_EQ(log.Count("\n"), 1u) << log.Text();
    }
    EXPECT_EQ(kept, glm::vec3(9.0f));
    EXPECT_EQ(Input("Count").GetInt32(), 4);
    EXPECT_EQ(Input("Speed").GetFloat32(), 1.5f);
    // The refused vector write was aimed at Speed, so its type is checked as well as its number.
    EXPECT_TRUE(Input("Speed").IsFloat32());
    std::vector<uint32_t> queued;
    m_Graph->HandleOutgoingEvents([&](const GraphEvent& event) { queued.push_back(event.GetID().GetHash()); });
    EXPECT_TRUE(queued.empty()) << "a value input fires nothing";
}

TEST_F(RobotControllerCallsTest, WithoutAGraphEveryCallGivesItsDefaultSilently)
{
    LogCapture log;
    glm::vec3 kept(9.0f);
    EXPECT_EQ(RobotControllerComponent_GetInputBool(m_Idle, ID("Armed")), 0);
    EXPECT_EQ(RobotControllerComponent_GetInputInt(m_Idle, ID("Count")), 0);
    EXPECT_EQ(RobotControllerComponent_GetInputFloat(m_Idle, ID("Speed")), 0.0f);
    RobotControllerComponent_GetInputVector3(m_Idle, ID("Aim"), &kept);
    // The missing graph ends the call before the vector is looked at, so this null is not
    // reported. The same null on m_Robot is, in the next test.
    RobotControllerComponent_SetInputVector3(m_Idle, ID("Aim"), nullptr);
    RobotControllerComponent_SetInputTrigger(m_Idle, ID("Jump"));
    EXPECT_EQ(kept, glm::vec3(9.0f));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(RobotControllerCallsTest, TheCallChecksReportAMissingComponentAndANullVector)
{
    LogCapture log;
    EXPECT_EQ(RobotControllerComponent_GetInputFloat(m_Bare, ID("Speed")), 0.0f);
    RobotControllerComponent_SetInputTrigger(424242, ID("Jump"));
    RobotControllerComponent_GetInputVector3(m_Robot, ID("Aim"), nullptr);
    RobotControllerComponent_SetInputVector3(m_Robot, ID("Aim"), nullptr);
    // The plain literals are wrapped in std::string because the braced list must have a single
    // element type, and fmt::format already returns std::string.
    for (const std::string& expected :
         {fmt::format("RobotControllerComponent_GetInputFloat: entity {} (\"Bare\") has no RobotControllerComponent", m_Bare),
          std::string("RobotControllerComponent_SetInputTrigger: entity 424242 is not in the active scene"),
          std::string("warning: [Scripting] RobotControllerComponent_GetInputVector3: argument 'value' is null"),
          std::string("warning: [Scripting] RobotControllerComponent_SetInputVector3: argument 'value' is null")})
        EXPECT_TRUE(log.Contains(expected)) << expected << "\n" << log.Text();
    // Aim.x still has the 1 from SetUp, so the null set wrote nothing.
    EXPECT_EQ(Input("Aim")["x"].GetFloat32(), 1.0f);
}

TEST_F(RobotControllerCallsTest, ATriggerFiresTheGraphInputEvent)
{
    LogCapture log;
    RobotControllerComponent_SetInputTrigger(m_Robot, ID("Jump"));
    RobotControllerComponent_SetInputTrigger(m_Robot, ID("Jump"));
    std::vector<uint32_t> queued;
    m_Graph->HandleOutgoingEvents([&](const GraphEvent& event) { queued.push_back(event.GetID().GetHash()); });
    // Two triggers before the queue is read give two entries, so equal events are not merged. The
    // entries carry the ID of the input event "Jump", not that of "Landed".
    EXPECT_EQ(queued, (std::vector<uint32_t>{ID("Jump"), ID("Jump")}));
    EXPECT_EQ(log.Text(), "");
}
