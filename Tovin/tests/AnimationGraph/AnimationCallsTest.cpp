/*
 * Exercises the calls through which scripts reach an animation component's graph: typed inputs,
 * triggers and root motion. An entity is addressed by its UUID and an input by the hash of its
 * name, within the scene handed to the script engine during set-up. The fixture shares the graph
 * with the component, so a test can write through a call and check the graph directly, or the
 * reverse. Bad arguments give one log line and change nothing, while a component with no graph is
 * answered silently.
 */
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "Tovin/AnimationGraph/Nodes/SelectionNodes.h"
#include "InternalCalls.g.h"
#include "Scene/GraphTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/AnimationGraphFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using namespace Tovin::InternalCalls;

namespace {

// The calls take the 32-bit hash, so a misspelt name still compiles and simply matches no input.
uint32_t ID(const char* name) { return Identifier(name).GetHash(); }

// A character whose graph (on the 3-bone mesh) has an input of each kind and the input event "Jump" routed to
// a Get Random's "Next", and an entity whose animation component has no graph. The input calls share their
// steps with the robot controller's; these rows show the animation ones reach them.
class AnimationCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Report state and scene context live outside the fixture, so TearDown clears both instead
        // of leaving them to the next test.
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        auto prototype = AnimationPrototype(m_Mesh.MeshHandle);
        prototype->Inputs = {Endpoint("Armed", false), Endpoint("Count", int32_t(4)), Endpoint("Speed", 1.5f),
                             Endpoint("Aim", Vec3(1, 2, 3))};
        // The int64_t elements matter: a test below casts this node to GetRandom<int64_t>.
        prototype->Nodes.push_back(AnimationNode(
            "Get Random (Animation)", 1,
            {Endpoint("Array", GraphValue::CreateArray(2, [](uint32_t i) { return GraphValue::Value(int64_t(i)); })),
             Endpoint("Seed", int32_t(1))}));
        prototype->Connections.push_back(Connection(5, 0, "Jump", 1, "Next"));
        m_Graph = Instantiate(std::move(prototype), m_Mesh.MeshHandle);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_Graph
        // unchecked.
        ASSERT_TRUE(m_Graph);

        Entity character = m_Scene->CreateEntity("Character");
        character.AddComponent<AnimationComponent>().Instance = m_Graph;
        m_Character = character.GetUUID();
        Entity idle = m_Scene->CreateEntity("Idle");
        idle.AddComponent<AnimationComponent>();
        m_Idle = idle.GetUUID();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the engine lets go of the scene while
        // it is still alive.
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        ScriptCall::ResetReports();
    }

    // The lookup is dereferenced unchecked, so the name must be one of the inputs declared in
    // SetUp.
    GraphValue::ValueView Input(const char* name) { return *m_Graph->FindInput(Identifier(name)); }

    // Declared first, so it is constructed before the mesh and destroyed after the graph and the
    // scene.
    ScopedRuntimeAssets m_Assets;
    RiggedMesh m_Mesh = ThreeBoneMesh();
    Ref<AnimationGraph::AnimationGraph> m_Graph;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Animated");
    uint64_t m_Character = 0, m_Idle = 0;
};

} // namespace

TEST_F(AnimationCallsTest, InputsAreReadAndWrittenInPlace)
{
    LogCapture log;
    // A script's bool arrives as an integer: 2 is stored as true and reads back as 1.
    AnimationComponent_SetInputBool(m_Character, ID("Armed"), 2);
    EXPECT_TRUE(Input("Armed").GetBool());
    EXPECT_EQ(AnimationComponent_GetInputBool(m_Character, ID("Armed")), 1);
    AnimationComponent_SetInputInt(m_Character, ID("Count"), -7);
    EXPECT_EQ(AnimationComponent_GetInputInt(m_Character, ID("Count")), -7);
    AnimationComponent_SetInputFloat(m_Character, ID("Speed"), 2.25f);
    EXPECT_EQ(AnimationComponent_GetInputFloat(m_Character, ID("Speed")), 2.25f);
    glm::vec3 aim(0.0f);
    AnimationComponent_GetInputVector3(m_Character, ID("Aim"), &aim);
    EXPECT_EQ(aim, glm::vec3(1, 2, 3));
    glm::vec3 to(-4.0f, 0.5f, 8.0f);
    AnimationComponent_SetInputVector3(m_Character, ID("Aim"), &to);
    EXPECT_EQ(Input("Aim")["z"].GetFloat32(), 8.0f);
    EXPECT_EQ(log.Text(), "");

    // The trigger runs the event's handlers at once.
    AnimationComponent_SetInputTrigger(m_Character, ID("Jump"));
    EXPECT_TRUE(static_cast<AnimationGraph::GetRandom<int64_t>&>(*m_Graph->Nodes[0]).m_NextRequested);
}

TEST_F(AnimationCallsTest, AbsentOrMistypedInputsAreLoggedAndChangeNothing)
{
    struct Case {
        std::function<void()> Call;
        std::string Expected;
    };
    glm::vec3 kept(9.0f);
    // Speed is a float, and reading it as an integer gives 0, not a converted 1. A trigger looks
    // for an event, so the id of a value input is reported as absent rather than mistyped.
    const std::vector<Case> cases = {
        {[&] { EXPECT_EQ(AnimationComponent_GetInputInt(m_Character, ID("Speed")), 0); },
         fmt::format("AnimationComponent.GetInputInt() - input with id {} is not of integer type!", ID("Speed"))},
        {[&] { AnimationComponent_SetInputFloat(m_Character, 77, 1.0f); },
         "AnimationComponent.SetInputFloat() - input with id 77 does not exist!"},
        {[&] { AnimationComponent_GetInputVector3(m_Character, ID("Count"), &kept); },
         fmt::format("AnimationComponent.GetInputVector3() - input with id {} is not of Vector3 type!", ID("Count"))},
        {[&] { AnimationComponent_SetInputTrigger(m_Character, ID("Speed")); },
         fmt::format("AnimationComponent.SetInputTrigger() - input with id {} does not exist!", ID("Speed"))},
        {[&] { AnimationComponent_SetInputVector3(m_Character, ID("Aim"), nullptr); },
         "warning: [Scripting] AnimationComponent_SetInputVector3: argument 'value' is null"},
        {[&] { AnimationComponent_GetRootMotion(m_Character, nullptr); },
         "warning: [Scripting] AnimationComponent_GetRootMotion: argument 'rootMotion' is null"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps the line count to that one call.
        LogCapture log;
        c.Call();
        EXPECT_TRUE(log.Contains(c.Expected)) << c.Expected << "\n" << log.Text();
        EXPECT_EQ(log.Count("\n"), 1u) << log.Text();
    }
    EXPECT_EQ(kept, glm::vec3(9.0f));
    EXPECT_EQ(Input("Speed").GetFloat32(), 1.5f);
    EXPECT_EQ(Input("Aim")["x"].GetFloat32(), 1.0f);
}

TEST_F(AnimationCallsTest, WithoutAGraphEveryCallGivesItsDefaultSilently)
{
    LogCapture log;
    // Filled with 5 so that a zero or identity written by the call would show.
    TransformRecord motion{glm::vec3(5.0f), glm::vec3(5.0f), glm::vec3(5.0f)};
    EXPECT_EQ(AnimationComponent_GetInputFloat(m_Idle, ID("Speed")), 0.0f);
    AnimationComponent_SetInputTrigger(m_Idle, ID("Jump"));
    AnimationComponent_GetRootMotion(m_Idle, &motion);
    EXPECT_EQ(motion.Translation, glm::vec3(5.0f));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(AnimationCallsTest, RootMotionIsTheLastPosesAsATransform)
{
    // Set directly on the pose with no Process, so the call has to return what the pose holds now.
    // The rotation comes back as three angles, zero for none.
    m_Graph->GetPose()->RootMotion.Translation = {1.0f, 0.0f, 2.0f};
    TransformRecord motion{};
    AnimationComponent_GetRootMotion(m_Character, &motion);
    EXPECT_EQ(motion.Translation, glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(motion.Rotation, glm::vec3(0.0f));
    EXPECT_EQ(motion.Scale, glm::vec3(1.0f));

    // A graph without a pose of the skeleton's size (no skeleton here) leaves the record as it was.
    Entity bare = m_Scene->CreateEntity("Bare");
    bare.AddComponent<AnimationComponent>().Instance = Instantiate(AnimationPrototype(5151), 5151);
    TransformRecord kept{glm::vec3(5.0f), glm::vec3(5.0f), glm::vec3(5.0f)};
    AnimationComponent_GetRootMotion(bare.GetUUID(), &kept);
    // Falling back to an identity transform would have made this 1.
    EXPECT_EQ(kept.Scale, glm::vec3(5.0f));
}
