/*
 * Loads a character from scene YAML, runs frames and checks that the animation graph reaches both
 * the bone entities and its own outputs. The fixture registers a graph asset first, because the
 * scene text refers to it by handle and the graph instance is expected right after loading. The
 * graph doubles its "Speed" input into "Scaled", which makes it visible which input value a frame
 * has used. Speed comes first from the file and later from a script call.
 */
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "InternalCalls.g.h"
#include "Scene/SceneYAMLTestSupport.h"
#include "Support/AnimationGraphFixtures.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Renderer/Skeleton.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

constexpr AssetHandle GraphHandle = 1650;
// The scene text and the script call both address the input by this hash, so the name must match
// the endpoint in PackedPrototype.
const uint32_t Speed = Identifier("Speed").GetHash();

// "Pose" unfed; input "Speed" -> Multiply (Float) by 2 -> output "Scaled"; as the pack holds it.
std::unique_ptr<GraphPrototype> PackedPrototype(AssetHandle mesh)
{
    auto prototype = AnimationPrototype(mesh);
    prototype->Inputs = {Endpoint("Speed", 0.0f)};
    prototype->Outputs.push_back(Endpoint("Scaled", 0.0f));
    prototype->Nodes.push_back(AnimationNode("Multiply (Float)", 2, {Endpoint("Multiplier", 2.0f)}));
    // The list is replaced as a whole, which leaves "Pose" without a source, while the outputs
    // above are appended to so that "Pose" stays declared. Id 0 stands for the graph's own
    // endpoints.
    prototype->Connections = {Connection(2, 0, "Speed", 2, "Value"), Connection(6, 2, "Out", 0, "Scaled")};
    const std::vector<uint8_t> bytes = WritePrototype(*prototype);
    MemoryStreamReader stream(bytes);
    auto read = std::make_unique<GraphPrototype>();
    // ASSERT_TRUE needs a function returning void, so a failed read is only recorded here and the
    // prototype is still returned.
    EXPECT_TRUE(GraphPrototypeSerializer::Deserialize(stream, *read));
    return read;
}

class AnimationSceneTest : public SceneYAMLTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since m_Assets, used below, comes from it.
        SceneYAMLTest::SetUp();
        m_Mesh = ThreeBoneMesh();
        Ref<AnimationGraphAsset> graph = Ref<AnimationGraphAsset>::Create();
        graph->Mesh = m_Mesh.MeshHandle;
        graph->Prototype = PackedPrototype(m_Mesh.MeshHandle);
        m_Assets->AddObject(GraphHandle, graph);
    }

    // One mesh handle serves the asset, its prototype and the scene's SubmeshComponent, so all
    // three name the same skeleton.
    RiggedMesh m_Mesh;
    ScopedRecordingPhysics m_Physics{true};
};

} // namespace

// The scene file's character: its graph is made on the mesh with the file's inputs, its bone entities are
// found by name, and each frame's pose (the bind pose here) reaches them; a script's write lands next frame.
TEST_F(AnimationSceneTest, APackedGraphPosesTheCharacterWithTheFilesInputs)
{
    Ref<Scene> scene = Ref<Scene>::Create("Animated", false, true);
    // Doubled braces are literal ones for fmt; the three single pairs take the graph handle, the
    // input hash and the mesh handle, in that order. The bone entities' tags are what ties them to
    // the skeleton.
    ASSERT_TRUE(SceneSerializer(scene).DeserializeFromYAML(fmt::format(R"(Scene: Animated
Entities: [
        {{Entity: 1, TagComponent: {{Tag: Character}}, Children: [{{Handle: 2}}, {{Handle: 5}}],
          AnimationComponent: {{AnimationGraph: {}, GraphInputs: {{{}: 1.5}}}}}},
        {{Entity: 2, TagComponent: {{Tag: hips}}, Parent: 1, Children: [{{Handle: 3}}],
          TransformComponent: {{Position: [0, 5, 0], Rotation: [0, 0, 0], Scale: [1, 1, 1]}}}},
        {{Entity: 3, TagComponent: {{Tag: spine}}, Parent: 2, Children: [{{Handle: 4}}]}},
        {{Entity: 4, TagComponent: {{Tag: arm}}, Parent: 3}},
        {{Entity: 5, TagComponent: {{Tag: Body}}, Parent: 1, SubmeshComponent: {{AssetID: {}}}}}])",
                                                                GraphHandle, Speed, uint64_t(m_Mesh.MeshHandle))));
    const AnimationComponent& component = scene->GetEntityWithUUID(1).GetComponent<AnimationComponent>();
    Ref<AnimationGraph::AnimationGraph> graph = component.Instance;
    ASSERT_TRUE(graph);
    // Ids stand in bone order: hips, spine, arm. "Body" is also a child of the character but no
    // bone, so 5 is absent. The loop below relies on this order when it maps bone to entity bone +
    // 2.
    EXPECT_EQ(component.BoneEntityIds, (std::vector<UUID>{2, 3, 4}));
    scene->GetSettings().UpdateAnimationSettings.Enabled = true;
    scene->OnRuntimeStart();
    for (int frame = 0; frame < 10; frame++)
        scene->GetTimeManager().Tick();

    const Skeleton& skeleton = *m_Mesh.GetSkeleton();
    for (uint32_t bone = 0; bone < 3; bone++) {
        const TransformComponent& transform = scene->GetEntityWithUUID(bone + 2).GetComponent<TransformComponent>();
        EXPECT_EQ(transform.Translation, skeleton.GetBoneTransform(bone).Translation) << bone;
        EXPECT_EQ(transform.Scale, glm::vec3(skeleton.GetBoneTransform(bone).Scale)) << bone;
        // The dot product of two equal unit quaternions is 1. The opposite sign, though the same
        // rotation, would give -1 and fail.
        EXPECT_NEAR(glm::dot(transform.Rotation, skeleton.GetBoneTransform(bone).Rotation), 1.0f, 1e-5f) << bone;
    }
    // Reads the stream anew on each call, so the same lambda shows the value before and after a
    // frame. With the file's input it is 1.5 * 2 = 3.
    auto scaled = [&] { return graph->OutputEndpoint.Streams.InStreams.at(Identifier("Scaled")).GetFloat32(); };
    EXPECT_EQ(scaled(), 3.0f);

    // The call receives only entity id 1, so the engine needs a scene in which to find it. The
    // context is cleared straight afterwards so that the engine is not left pointing at this
    // test's scene.
    ScriptEngine::GetMutable().SetSceneContext(scene);
    InternalCalls::AnimationComponent_SetInputFloat(1, Speed, 2.0f);
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    EXPECT_EQ(scaled(), 3.0f) << "nothing runs until the next frame";
    // This frame is the first to run with the written input: 2 * 2 = 4.
    scene->GetTimeManager().Tick();
    EXPECT_EQ(scaled(), 4.0f);
    scene->OnRuntimeStop();
}
