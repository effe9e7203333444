/*
 * Covers how graph inputs stored with animation and robot controller components pass between YAML
 * and live graph instances. The fixture registers small graph assets under fixed handles; tests
 * read entity lists into one scene, look at the instance inputs or the log, and write entities
 * back as text. With an instance, values are converted to the kind each input already has; without
 * one, the raw entries are held so that saving does not lose them.
 */
#include "GraphTestSupport.h"
#include "Support/NullRenderer.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "SceneYAMLTestSupport.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Scene files key inputs by these numeric IDs rather than by name, so the tests format them into
// the YAML.
const uint32_t Count = InputID("Count"), Speed = InputID("Speed"), Aim = InputID("Aim"), Label = InputID("Label"),
               Armed = InputID("Armed");

class GraphComponentKeysTest : public SceneYAMLTest {
protected:
    void SetUp() override
    {
        // The base must be set up first, as the asset calls below use its m_Assets.
        SceneYAMLTest::SetUp();
        m_Scene = Ref<Scene>::Create("Graphs", false, false);
        StandIns::StandInRecorder::Reset();

        Ref<AnimationGraphAsset> animation = Ref<AnimationGraphAsset>::Create();
        animation->Mesh = 85; // not loaded: the graph has no skeleton
        animation->Prototype = AnimationPrototype(85);
        // These defaults show through wherever a file value is missing or rejected. Their order is
        // also the order in which inputs are written, whatever order the file used.
        animation->Prototype->Inputs = {Endpoint("Count", int32_t(4)), Endpoint("Speed", 2.0f), Endpoint("Aim", Vec3(0, 0, 0)),
                                        Endpoint("Label", "walk"), Endpoint("Nothing", GraphValue::Value())};
        m_Assets->AddObject(80, animation);
        m_Assets->AddObject(81, Ref<AnimationGraphAsset>::Create()); // no compiled prototype

        // A motion graph of one input on the arm, the MuJoCo scene below.
        Ref<MotionGraphAsset> motion = Ref<MotionGraphAsset>::Create();
        // Built for model 70, the handle under which the arm scene is added below.
        motion->Prototype = MotionPrototype(70);
        motion->Prototype->Inputs.push_back(Endpoint("Armed", true));
        m_Assets->AddObject(90, motion);
        m_Assets->AddObject(70, Ref<MujocoSceneAsset>::Create(std::filesystem::path(TV_TEST_DATA_DIR) /
                                                              "../../MotionGraph/data/TwoLinkArm.xml"));
        AddAsset(70, AssetType::MujocoScene);
    }

    // Returns an empty string on success and the message of a YAML exception otherwise, whether it
    // came from parsing or from reading the entities. Other exceptions pass through. Repeated
    // calls add to the same scene.
    std::string Read(const std::string& entities)
    {
        try {
            SceneSerializer::DeserializeEntities(YAML::Load(entities), m_Scene, nullptr);
        } catch (const YAML::Exception& e) {
            return e.what();
        }
        return {};
    }

    // Throws std::out_of_range when no entity has this ID.
    Entity Get(UUID id) { return m_Scene->GetEntityMap().at(id); }

    // Writes a single entity, so a component that comes last ends the text and can be checked with
    // ends_with.
    std::string Write(UUID id)
    {
        YAML::Emitter out;
        SceneSerializer::SerializeEntity(out, Get(id), m_Scene);
        return out.c_str();
    }

    // Dereferences the instance and the found input unchecked, so use it only where the graph has
    // an instance and knows the input.
    GraphValue::Value Input(UUID id, uint32_t input)
    {
        return GraphValue::Value(*Get(id).GetComponent<AnimationComponent>().Instance->FindInput(Identifier(input)));
    }

    Ref<Scene> m_Scene;
};

} // namespace

TEST_F(GraphComponentKeysTest, InputsTakeTheKindOfTheInstance)
{
    LogCapture log;
    // Doubled braces come out of fmt as single ones and the IDs fill the {} in order. Entity 1
    // takes Speed, Aim and Label; entity 2 takes Count and Aim with values of the wrong kind, plus
    // the unknown ID 44.
    ASSERT_EQ(Read(fmt::format(R"([
        {{Entity: 1, AnimationComponent: {{AnimationGraph: 80, GraphInputs: {{{}: 2.5, {}: [1, 2, 3], {}: 4}}}}}},
        {{Entity: 2, AnimationComponent: {{AnimationGraph: 80, GraphInputs: {{{}: 2.5, {}: 7, 44: 1}}}}}}])",
                               Speed, Aim, Label, Count, Aim)),
              "");
    EXPECT_EQ(Input(1, Speed), GraphValue::Value(2.5f));
    EXPECT_EQ(Input(1, Aim), Vec3(1, 2, 3));
    EXPECT_EQ(Input(1, Label), GraphValue::Value("walk")); // no file form: the input keeps its value
    // 2.5 is not truncated to 2 for an integer input; the conversion fails and the default 4
    // stays.
    EXPECT_EQ(Input(2, Count), GraphValue::Value(int32_t(4)));
    EXPECT_TRUE(log.Contains(fmt::format("Input with id {}: bad conversion while derializing animation component.",
                                         Count)))
        << log.Text();
    EXPECT_TRUE(log.Contains(fmt::format("Input with id {}: bad conversion while derializing animation component.", Aim)));
    EXPECT_TRUE(log.Contains("Input with id 44 was not found in animation graph, while deserializing animation "
                             "component."));

    // Void inputs are left out, kinds without a file form are written as 0.
    EXPECT_TRUE(Write(1).ends_with(fmt::format("AnimationGraph: 80\n  GraphInputs:\n    {}: 4\n    {}: 2.5\n"
                                               "    {}: [1, 2, 3]\n    {}: 0",
                                               Count, Speed, Aim, Label)))
        << Write(1);

    // A key that is not a number is not merely logged like a bad value: it throws out of the whole
    // read, so entity 4 further on is never created.
    EXPECT_NE(Read("[{Entity: 3, AnimationComponent: {AnimationGraph: 80, GraphInputs: {abc: 1}}}, {Entity: 4}]")
                  .find("bad conversion"),
              std::string::npos);
    EXPECT_FALSE(m_Scene->GetEntityMap().contains(4));
}

TEST_F(GraphComponentKeysTest, InputsWithoutAnInstanceAreKeptAndWrittenBack)
{
    ASSERT_EQ(Read("[{Entity: 1, AnimationComponent: {AnimationGraph: 81, GraphInputs: {123: 2.5}}}, "
                   "{Entity: 2, AnimationComponent: {AnimationGraph: 0}}]"),
              "");
    // Graph 81 has no prototype to instantiate, so the entry for 123 cannot be matched to an input
    // and is kept as read.
    EXPECT_FALSE(Get(1).GetComponent<AnimationComponent>().Instance);
    EXPECT_TRUE(Write(1).ends_with("AnimationGraph: 81\n  GraphInputs:\n    123: 2.5")) << Write(1);
    // With no inputs held, the GraphInputs key is left out altogether.
    EXPECT_TRUE(Write(2).ends_with("AnimationComponent:\n  AnimationGraph: 0"));
}

TEST_F(GraphComponentKeysTest, RobotControllersAreReadAfterTheMujocoInstancesExist)
{
    NullRendererScope renderer; // the arm's instance makes its visuals
    LogCapture log;
    // The controller comes before its MuJoCo root in the file; the third pass still finds the instance.
    ASSERT_EQ(Read(fmt::format(R"([
        {{Entity: 1, Children: [{{Handle: 2}}], RobotControllerComponent: {{MotionGraph: 90, GraphInputs: {{{}: false, 8: 1}}}}}},
        {{Entity: 2, Parent: 1, MujocoSceneComponent: {{MujocoScene: 70}}}},
        {{Entity: 3, RobotControllerComponent: {{MotionGraph: 90, GraphInputs: {{7: false}}}}}}])",
                               Armed)),
              "");
    const RobotControllerComponent& driven = Get(1).GetComponent<RobotControllerComponent>();
    ASSERT_TRUE(driven.Instance);
    // The controller on entity 1 is bound to the MuJoCo scene of its child, entity 2.
    EXPECT_EQ(driven.Instance->GetModelHandle(), 70u);
    // The file's false replaces the prototype's default of true.
    EXPECT_FALSE(driven.Instance->FindInput(Identifier(Armed))->GetBool());
    EXPECT_NE(Write(1).find(fmt::format("MotionGraph: 90\n  GraphInputs:\n    {}: false", Armed)), std::string::npos)
        << Write(1);
    EXPECT_TRUE(log.Contains("Input with id 8 was not found in motion graph, while deserializing robot controller "
                             "component."));

    // Entity 3 has no MuJoCo scene on itself or on a child, so no instance is made although its
    // graph is the same. The handle and the raw input are still kept for writing.
    EXPECT_FALSE(Get(3).GetComponent<RobotControllerComponent>().Instance);
    EXPECT_EQ(Get(3).GetComponent<RobotControllerComponent>().MotionGraph, 90u);
    EXPECT_TRUE(Write(3).ends_with("MotionGraph: 90\n  GraphInputs:\n    7: false")) << Write(3);
}
