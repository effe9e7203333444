#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationGraph/AnimationClipTestSupport.h"
#include "InternalCalls.g.h"
#include "Scene/GraphSceneFixture.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/AnimationGraph/Nodes/LimbIK.h"
#include "Tovin/AnimationGraph/Nodes/StateMachine.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphNodeEditorModel.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetFileRoad.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class AnimationStateMachineEndToEnd : public GraphSceneFixture {
protected:
    // The stored design read and compiled as a file load does, on the 3-bone chain.
    Ref<AnimationGraphAsset> Compile()
    {
        Ref<AnimationGraphAsset> asset;
        const std::string text = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "IdleLift.tanimgraph");
        EXPECT_TRUE(DeserializeFromYAML(text, "IdleLift.tanimgraph", asset));
        if (!asset)
            return nullptr;
        asset->Mesh = m_Three.MeshHandle;
        AnimationGraphNodeEditorModel model(asset);
        GraphAssetFileRoad::CompileOnLoad(model);
        return asset;
    }

    // The clip of that handle sampled at that time on the chain.
    Pose::Owned ClipAt(AssetHandle clip, float seconds, float duration)
    {
        AnimationNodeHarness sample("Sample Animation", 3);
        sample.Set("Animation", int64_t(uint64_t(clip))).Set("Ratio", seconds / duration).Init(m_Three.GetSkeleton());
        Pose::Owned pose = Pose::Create(4);
        AnimationGraph::CopyPose(PoseOf(sample), *pose);
        return pose;
    }

    void Call(const std::function<void()>& call)
    {
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        call();
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
    }

    ScopedRuntimeAssets m_Assets;
    RiggedMesh m_Three = ThreeBoneMesh();
    RiggedMesh m_Four = FourBoneMesh();
    ChainClips m_Clips = AddChainClips(m_Three, m_Four, 7001);
};

} // namespace

// A stored machine of two quick states ("Idle" plays "Turn", "Lift" plays "Lift"; "Idle" -> "Lift" on the
// graph input event "Go", "Lift" -> "Idle" automatically, both over 0.2 s) feeding a limb IK on the "arm"
// whose target is the graph input "Reach", compiled from its file and run on a character of a playing scene:
// the script's trigger starts the cross-fade at the next frame, the machine comes back to "Idle" after "Lift",
// and the script's reach moves the arm's end there.
TEST_F(AnimationStateMachineEndToEnd, AScriptSwitchesTheCompiledMachineAndMovesTheLimb)
{
    LogCapture log;
    Ref<AnimationGraphAsset> asset = Compile();
    ASSERT_TRUE(asset && asset->Prototype) << log.Text() << log.ConsoleText();
    Ref<AnimationGraph::AnimationGraph> graph = asset->CreateInstance(m_Three.MeshHandle, nullptr);
    ASSERT_TRUE(graph) << log.Text();
    ASSERT_EQ(graph->Nodes.size(), 2u);
    auto& machine = dynamic_cast<AnimationGraph::StateMachine&>(*graph->Nodes[0]);
    auto& limb = dynamic_cast<AnimationGraph::LimbIK&>(*graph->Nodes[1]);
    ASSERT_EQ(machine.States.size(), 2u);
    AnimationGraph::StateBase* idle = machine.States[0].get();
    AnimationGraph::StateBase* lift = machine.States[1].get();

    Character character = MakeCharacter(*m_Scene, m_Three.MeshHandle);
    AnimationComponent& component = character.Root.AddComponent<AnimationComponent>();
    component.Instance = graph;
    for (Entity bone : character.Bones)
        component.BoneEntityIds.push_back(bone.GetUUID());
    const uint64_t entity = uint64_t(character.Root.GetUUID());
    auto frame = [&] { m_Scene->UpdateAnimation(Step, true, nullptr); };

    for (int i = 0; i < 4; i++)
        frame();
    EXPECT_EQ(machine.Current, idle);
    Call([&] { InternalCalls::AnimationComponent_SetInputTrigger(entity, Identifier("Go").GetHash()); });
    EXPECT_EQ(machine.Current, idle) << "nothing runs until the next frame";
    frame();
    auto* fade = dynamic_cast<AnimationGraph::TransitionNode*>(machine.Current);
    ASSERT_TRUE(fade) << "the cross-fade begins in the next frame";
    EXPECT_EQ(fade->Target, lift);
    for (int i = 0; i < 4; i++)
        frame();
    // 0.1 s into the 0.2 s fade: "Turn" 0.18 s in and "Lift" 0.1 s in, half and half. The limb IK changes
    // only rotations, so the bones keep the blend's translations.
    Pose::Owned blend = Pose::Create(4);
    Pose::Blend(*ClipAt(m_Clips.Turn, 0.18f, 1.0f), *ClipAt(m_Clips.Lift, 0.1f, 2.0f), 0.5f, *blend);
    for (size_t k = 0; k < 3; k++) {
        ExpectSlotNear(machine.out_Pose->GetBoneTransforms()[k + 1], blend->GetBoneTransforms()[k + 1], "bone " + std::to_string(k));
        const glm::vec3 translation = character.Bones[k].GetComponent<TransformComponent>().Translation;
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(translation[i], blend->GetBoneTransforms()[k + 1].Translation[i], 1e-4f) << "bone " << k;
    }

    // "Lift" (2 s) hands back to "Idle" once its last 0.2 s have blended out.
    for (int i = 0; i < 110; i++)
        frame();
    EXPECT_EQ(machine.Current, idle);

    // A reach within the chain (the spine and the arm): the arm's end, the arm's own length (a model-space
    // length) along its Y axis, is there.
    const Skeleton& skeleton = *m_Three.GetSkeleton();
    const uint32_t arm = skeleton.GetBoneIndex("arm");
    ASSERT_EQ(limb.ChainCount, 3u);
    const glm::vec3 root = limb.ChainPositions[0];
    glm::vec3 reach = root + 0.8f * (limb.ChainLengths[1] + limb.ChainLengths[2]) * glm::normalize(glm::vec3(1.0f, 1.0f, 0.5f));
    Call([&] { InternalCalls::AnimationComponent_SetInputVector3(entity, Identifier("Reach").GetHash(), &reach); });
    frame();
    const std::vector<BoneTransform> model = Pose::GetModelSpaceTransforms(*graph->GetPose(), skeleton);
    const glm::vec3 end = model[arm].Translation + model[arm].Rotation * glm::vec3(0.0f, limb.ChainLengths[2], 0.0f);
    // Within the solver's own reach: a squared miss below 0.00001.
    const glm::vec3 miss = end - reach;
    EXPECT_LT(glm::dot(miss, miss), 0.00001f) << end.x << " " << end.y << " " << end.z;
    EXPECT_FALSE(log.Contains("error")) << log.Text();
}
