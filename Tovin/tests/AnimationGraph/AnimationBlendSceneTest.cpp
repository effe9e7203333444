#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationGraph/AnimationClipTestSupport.h"
#include "InternalCalls.g.h"
#include "Scene/GraphSceneFixture.h"
#include "Support/PrototypeFixtures.h"
#include "Support/StandInCalls.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class AnimationBlendSceneTest : public GraphSceneFixture {
protected:
    // The chain's blend read back as the pack holds it, instantiated on the chain.
    Ref<AnimationGraph::AnimationGraph> PackedGraph()
    {
        const std::vector<uint8_t> bytes = WritePrototype(*WaveBlendPrototype(m_Three.MeshHandle, m_Clips));
        MemoryStreamReader stream(bytes);
        auto read = std::make_unique<GraphPrototype>();
        EXPECT_TRUE(GraphPrototypeSerializer::Deserialize(stream, *read));
        return Instantiate(std::move(read), m_Three.MeshHandle);
    }

    // "Turn" and "Lift" sampled at the normalised time and blended half and half, as the blend space does.
    Pose::Owned HandBlend(float time)
    {
        AnimationNodeHarness turn("Sample Animation", 3), lift("Sample Animation", 3);
        turn.Set("Animation", int64_t(uint64_t(m_Clips.Turn))).Set("Ratio", time).Init(m_Three.GetSkeleton());
        lift.Set("Animation", int64_t(uint64_t(m_Clips.Lift))).Set("Ratio", time).Init(m_Three.GetSkeleton());
        Pose::Owned blend = Pose::Create(4);
        Pose::Blend(PoseOf(turn), PoseOf(lift), 0.5f, *blend);
        return blend;
    }

    ScopedRuntimeAssets m_Assets;
    RiggedMesh m_Three = ThreeBoneMesh();
    RiggedMesh m_Four = FourBoneMesh();
    ChainClips m_Clips = AddChainClips(m_Three, m_Four);
};

} // namespace

// A character in a playing scene runs the packed blend: at "Speed" 0.5 its bones follow the half-and-half
// blend of the two synchronised clips; "Wave" layers the one shot, whose end reaches the character's script.
TEST_F(AnimationBlendSceneTest, ABlendSpaceUnderAOneShotPosesTheCharacterAndReportsTheShotsEnd)
{
    Ref<AnimationGraph::AnimationGraph> graph = PackedGraph();
    ASSERT_TRUE(graph);
    Character character = MakeCharacter(*m_Scene, m_Three.MeshHandle);
    AnimationComponent& component = character.Root.AddComponent<AnimationComponent>();
    component.Instance = graph;
    for (Entity bone : character.Bones)
        component.BoneEntityIds.push_back(bone.GetUUID());
    GiveScript(character.Root, 42);
    graph->FindInput(Identifier("Speed"))->Set(0.5f);

    auto bone = [&](size_t k) {
        const TransformComponent& transform = character.Bones[k].GetComponent<TransformComponent>();
        return BoneTransform{transform.Translation, transform.Scale.x, transform.Rotation};
    };
    for (int frame = 1; frame <= 10; frame++) {
        m_Scene->UpdateAnimation(Step, true, nullptr);
        // Both clips advance by the frame over their weighted length, 1.5 s.
        const Pose::Owned expected = HandBlend(0.02f * float(frame) / 1.5f);
        for (size_t k = 0; k < 3; k++)
            ExpectSlotNear(bone(k), expected->GetBoneTransforms()[k + 1],
                           "frame " + std::to_string(frame) + " bone " + std::to_string(k));
    }

    ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    InternalCalls::AnimationComponent_SetInputTrigger(uint64_t(character.Root.GetUUID()), Identifier("Wave").GetHash());
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    // Past its fade-in the shot shows alone: "Turn" from its start, 0.2 s in (the blend's spine would be raised).
    for (int frame = 0; frame < 10; frame++)
        m_Scene->UpdateAnimation(Step, true, nullptr);
    EXPECT_NEAR(bone(1).Translation.y, 1.0f, 1e-4f);
    ExpectSlotNear(bone(2), {{0.0f, 1.0f, 0.0f}, 1.0f, glm::angleAxis(glm::radians(18.0f), glm::vec3(0.0f, 0.0f, 1.0f))},
                   "the shot's arm");

    auto reported = [] {
        int count = 0;
        for (const std::string& call : StandInArguments("Managed::InvokeMethod"))
            count += call.find("OnAnimationEventInternal") != std::string::npos;
        return count;
    };
    EXPECT_EQ(reported(), 0);
    for (int frame = 0; frame < 50; frame++)
        m_Scene->UpdateAnimation(Step, true, nullptr);
    EXPECT_EQ(reported(), 1) << "the shot of 1 s has ended once";
}
