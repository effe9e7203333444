#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scene/GraphSceneFixture.h"
#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "Support/AnimationGraphFixtures.h"
#include "Scene/GraphTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/RecordingPhysics.h"
#include "Support/StandInCalls.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Support/FakeScripts.h"

using namespace Tovin;
using Tovin::Testing::Hex;
using Tovin::Testing::MakeEvent;
using Tovin::StandIns::StandInRecorder;

namespace {

using SceneGraphsTest = Testing::GraphSceneFixture;

// Counts the steps it is given.
struct CountingNode : AnimationGraph::NodeProcessor {
    // The count lives outside the node, so a test can read it after the graph has taken over the
    // node. It must outlive the last Process call.
    explicit CountingNode(uint32_t& count) : NodeProcessor(UUID(9)), Count(count) {}
    float Process(float) override
    {
        Count++;
        return 0.0f;
    }
    uint32_t& Count;
};

class SceneAnimationTest : public SceneGraphsTest {
protected:
    // An animated entity with one bone entity; its graph (on the 3-bone mesh, without processors but one
    // that counts) holds a pose that moves the root by (1, 0, 0) and turns it by `turn` each update.
    Entity MakeAnimated(const std::string& name, const glm::quat& turn)
    {
        Entity animated = m_Scene->CreateEntity(name);
        Entity bone = m_Scene->CreateChildEntity(animated, name + "Bone");
        AnimationComponent& component = animated.AddComponent<AnimationComponent>();
        // The list has no entry for the root, so its first entity belongs to transform 1 of the
        // pose, which is set below.
        component.BoneEntityIds = {bone.GetUUID()};
        // This doubles the root motion: a pose that moves by (1, 0, 0) moves the entity by (2, 0,
        // 0).
        component.RootTransform = glm::mat3(2.0f);
        Ref<AnimationGraph::AnimationGraph> graph = Testing::Instantiate(Testing::AnimationPrototype(m_Mesh.MeshHandle), m_Mesh.MeshHandle);
        // A std::map keeps references to its values valid while names are added, so the counters
        // of entities made earlier stay bound.
        graph->AddNode(std::make_unique<CountingNode>(m_Updates[name]));
        component.Instance = graph;
        Pose& pose = *graph->GetPose();
        pose.RootMotion.Translation = {1.0f, 0.0f, 0.0f};
        pose.RootMotion.Rotation = turn;
        pose.GetBoneTransforms()[1] = {{0.0f, 1.0f, 0.0f}, 3.0f, glm::angleAxis(0.5f, glm::vec3(0.0f, 0.0f, 1.0f))};
        return animated;
    }
    static AnimationGraph::AnimationGraph& GraphOf(Entity entity)
    {
        return *entity.GetComponent<AnimationComponent>().Instance.Raw();
    }
    static size_t QueuedEvents(Entity entity)
    {
        size_t count = 0;
        GraphOf(entity).HandleOutgoingEvents([&](const GraphEvent&) { count++; });
        return count;
    }

    ScopedRuntimeAssets m_Assets;
    Testing::RiggedMesh m_Mesh = Testing::ThreeBoneMesh();
    std::map<std::string, uint32_t> m_Updates;
};

} // namespace

TEST_F(SceneAnimationTest, PosesBonesAndAppliesRootMotion)
{
    const glm::quat turn = glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f));
    Entity walker = MakeAnimated("Walker", turn);
    // This turn is off the identity by 1e-7 only. The entity gets a real rotation next, so that
    // any change to it would show.
    Entity still = MakeAnimated("Still", glm::quat(1.0f, 1e-7f, 0.0f, -1e-7f));
    still.GetComponent<TransformComponent>().SetRotation(turn);
    const glm::quat stillRotation = still.GetComponent<TransformComponent>().Rotation;
    Entity body = MakeAnimated("Body", turn);
    body.AddComponent<RigidBodyComponent>();
    Entity boneless = MakeAnimated("Boneless", turn);
    // An entity without bone entities is passed over before its graph runs. Its count stays 0 and
    // the event pushed next stays in the queue.
    boneless.GetComponent<AnimationComponent>().BoneEntityIds.clear();
    GraphOf(boneless).OutgoingEvents.Push(MakeEvent(9));

    m_Scene->UpdateAnimation(Step, true, nullptr);

    const TransformComponent& bone = m_Scene->FindEntityByTag("WalkerBone").GetComponent<TransformComponent>();
    EXPECT_EQ(bone.Translation, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(bone.Scale, glm::vec3(3.0f));
    EXPECT_NEAR(bone.RotationEuler.z, 0.5f, 1e-5f);

    const TransformComponent& moved = walker.GetComponent<TransformComponent>();
    EXPECT_EQ(moved.Translation, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(moved.RotationEuler.y, 0.5f, 1e-5f);
    const TransformComponent& kept = still.GetComponent<TransformComponent>();
    // The small turn leaves only the rotation alone; the translation is applied as usual.
    EXPECT_EQ(kept.Translation, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(kept.Rotation, stillRotation) << "a turn within epsilon of the identity keeps the rotation";
    EXPECT_EQ(body.GetComponent<TransformComponent>().Translation, glm::vec3(0.0f)) << "physics moves rigid bodies";

    EXPECT_EQ(m_Updates["Boneless"], 0u);
    EXPECT_EQ(QueuedEvents(boneless), 1u);
    EXPECT_EQ(boneless.GetComponent<TransformComponent>().Translation, glm::vec3(0.0f));

    // Outside the runtime only the bones move; a stopped scene animates nothing.
    m_Scene->UpdateAnimation(Step, false, nullptr);
    // A second round of root motion would have given (4, 0, 0). The count of 2 below shows that
    // the graph did run.
    EXPECT_EQ(walker.GetComponent<TransformComponent>().Translation, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Updates["Walker"], 2u);
    SceneTestAccess::SetPlaying(*m_Scene, false);
    m_Scene->UpdateAnimation(Step, true, nullptr);
    EXPECT_EQ(m_Updates["Walker"], 2u);
}

TEST_F(SceneAnimationTest, ControllersTakeTheRootMotionAndScriptsTheEvents)
{
    // The fixture's scene is already playing, so the flag is cleared to let OnRuntimeStart begin
    // from a stopped scene.
    SceneTestAccess::SetPlaying(*m_Scene, false);
    m_Scene->OnRuntimeStart();
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    Entity controlled = MakeAnimated("Controlled", quarter);
    controlled.AddComponent<CharacterControllerComponent>();
    GiveScript(controlled, 42);
    Entity unscripted = MakeAnimated("Unscripted", quarter);
    for (Entity entity : {controlled, unscripted})
        GraphOf(entity).OutgoingEvents.Push(MakeEvent(2));
    // Drops the calls made by the start and the setup, so the exact lists below hold only what the
    // update does.
    StandInRecorder::Reset();

    std::vector<std::string> sunk;
    const Scene::GraphEventSink sink = [&](Entity entity, const GraphEvent&) { sunk.push_back(entity.Name()); };
    m_Scene->UpdateAnimation(Step, true, &sink);
    EXPECT_EQ(Testing::StandInArguments("CharacterController::Move"), std::vector<std::string>{"2 0 0"});
    const std::vector<std::string> rotate = Testing::StandInArguments("CharacterController::Rotate");
    ASSERT_EQ(rotate.size(), 1u);
    // The quaternion is recorded with w first, so index 2 is y, here sin(45 degrees) or about
    // 0.7071. The tolerance allows for the trip through text.
    EXPECT_NEAR(std::stof(Testing::SplitArguments(rotate[0]).at(2)), quarter.y, 1e-6f);
    // The controller has been given the motion, so adding it to the transform as well would apply
    // it twice.
    EXPECT_EQ(controlled.GetComponent<TransformComponent>().Translation, glm::vec3(0.0f));
    EXPECT_EQ(Testing::StandInArguments("Managed::InvokeMethod"),
              std::vector<std::string>{"42 OnAnimationEventInternal " + Hex(MakeEvent(2))});
    // The event of the scripted entity went to its script and is not handed to the sink a second
    // time.
    EXPECT_EQ(sunk, std::vector<std::string>{"Unscripted"});
    m_Scene->OnRuntimeStop();
}

using SceneGraphsDeathTest = SceneGraphsTest;

// Googletest runs suites whose names end in DeathTest ahead of the others, which is what the alias
// for the fixture is for.
TEST_F(SceneGraphsDeathTest, AnEventForAnEntityWithoutInstanceIsFatal)
{
    Entity entity = m_Scene->CreateEntity("E");
    // The id is set directly, without GiveScript and without starting the runtime, so no instance
    // stands behind it.
    entity.AddComponent<ScriptComponent>().ScriptID = ValidScript;
    // The call runs in a child process, so its exit with code 1 does not end the test program. The
    // pattern takes any line number, so edits to the named source do not break it.
    EXPECT_EXIT(m_Scene->OnAnimationGraphEvent(entity, MakeEvent(0)), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Script/CSharpObject:[0-9]+\\)");
}
