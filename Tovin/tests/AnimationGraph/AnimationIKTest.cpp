/*
 * Runs the AimIK and LimbIK nodes on a straight four-bone arm and compares the solved poses with
 * what its geometry demands. Node(key) makes a fresh harness whose "Pose" input views m_Input; the
 * test sets the pins, Init hands over the skeleton and Process solves. Out gives the local result,
 * and Model and AimOf turn it into model space. Changes to m_Input have to come before Process,
 * since the node reads that pose in place.
 */
#include <cmath>
#include <limits>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/AnimationGraphFixtures.h"
#include "Tovin/AnimationGraph/Nodes/AimIK.h"
#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/AnimationGraph/Nodes/LimbIK.h"
#include "Tovin/Math/BoneTransform.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Indices into the skeleton and the model-space list. The "Bone" pin and the slots of a pose count
// one higher, because slot 0 is the root track: the hand is bone 3 but pin value and slot 4.
constexpr uint32_t Shoulder = 0, Elbow = 1, Wrist = 2, Hand = 3;

GraphValue::Value IKBone(int32_t index)
{
    GraphValue::Value bone = GraphValue::CreateObject("Bone");
    bone.AddMember("Index", index);
    return bone;
}

GraphValue::Value Vec(float x, float y, float z) { return Utils::MakeVec3Value({x, y, z}); }

glm::quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

void ExpectRotationNear(const glm::quat& actual, const glm::quat& expected, float tolerance, const std::string& label)
{
    // The absolute value makes q and -q count as one rotation. The dot product is the cosine of
    // half the angle between the two, so a tolerance of 1e-6 allows about 0.16 degrees.
    EXPECT_GT(std::abs(glm::dot(actual, expected)), 1.0f - tolerance) << label;
}

// The 4-bone arm standing up the Y axis: shoulder at (0, 1, 0), elbow at 2, wrist at 3, hand at 4.
class AnimationIK : public testing::Test {
protected:
    // An IK node on the arm; its input pose is the bind pose with the hand turned 30 degrees about X, so that
    // a pose passed through is told apart from one the node made from the skeleton.
    AnimationNodeHarness& Node(const char* key)
    {
        // Replaces the harness of an earlier call, so a case inherits no pins or chain from the
        // last one, and references into the old node must not be used again.
        m_Node = std::make_unique<AnimationNodeHarness>(key, 4);
        m_Node->Node->Streams.InStreams.at(Identifier("Pose")) = AnimationGraph::PoseView(*m_Input);
        return *m_Node;
    }
    const Pose& Out() const { return *reinterpret_cast<const Pose*>(m_Node->Out("Pose").GetRawData()); }
    std::vector<BoneTransform> Model() const { return Pose::GetModelSpaceTransforms(Out(), *m_Arm.GetSkeleton()); }
    // Where the aim ray (0, 0, 1) of a bone points in model space.
    glm::vec3 AimOf(uint32_t bone) const { return Transform::TransformVector(Model()[bone], {0.0f, 0.0f, 1.0f}); }
    void ExpectPassedThrough(const std::string& label) const
    {
        // Five slots: the root track and the four bones. Only rotations are compared.
        for (uint32_t slot = 0; slot < 5; slot++)
            ExpectRotationNear(Out().GetBoneTransforms()[slot].Rotation, m_Input->GetBoneTransforms()[slot].Rotation, 1e-6f,
                               label + " slot " + std::to_string(slot));
    }

    ScopedRuntimeAssets m_Assets;
    RiggedMesh m_Arm = ArmMesh();
    // Reads m_Arm while being initialised, so it must stay declared after it. m_Node comes last
    // and is destroyed first, while the pose it views still exists.
    Pose::Owned m_Input = [this] {
        Pose::Owned pose = AnimationGraph::CreateNodePose(4);
        Skeleton::FillBindPose(*pose, *m_Arm.GetSkeleton());
        pose->GetBoneTransforms()[Hand + 1].Rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(1.0f, 0.0f, 0.0f));
        return pose;
    }();
    std::unique_ptr<AnimationNodeHarness> m_Node;
};

} // namespace

TEST_F(AnimationIK, TheCatalogueHoldsBothNodes)
{
    for (const auto& [key, type] : {std::pair<const char*, std::type_index>{"AimIK", typeid(AnimationGraph::AimIK)},
                                    std::pair<const char*, std::type_index>{"LimbIK", typeid(AnimationGraph::LimbIK)}}) {
        ASSERT_TRUE(AnimationGraph::Factory::Contains(Identifier(key))) << key;
        std::unique_ptr<AnimationGraph::NodeProcessor> node(AnimationGraph::Factory::Registry.at(Identifier(key))(UUID(1), 3));
        EXPECT_EQ(std::type_index(typeid(*node)), type) << key;
    }
}

TEST_F(AnimationIK, AnAimAlreadyOnTheTargetChangesNothing)
{
    m_Input->GetBoneTransforms()[Hand + 1].Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // With the tilt taken out, the hand at (0, 4, 0) aims along +Z, and the target lies 5 units
    // along that same ray, so the turn needed is zero.
    Node("AimIK").Set("Bone", IKBone(Hand + 1)).Set("Target", Vec(0.0f, 4.0f, 5.0f)).Set("ChainLength", 1).Init(m_Arm.GetSkeleton()).Process();
    ExpectPassedThrough("on target");
}

// The hand aims (0, 0, 1) at a target straight along +X from it: a quarter turn about Y in all.
TEST_F(AnimationIK, TheChainFactorSharesTheTurnAlongTheChain)
{
    m_Input->GetBoneTransforms()[Hand + 1].Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // The whole turn is 90 degrees. Factor 0.5 gives the hand 45 and leaves 45 to the wrist;
    // factor 1 gives the hand all of it, and factor 2 does the same without overshooting.
    const struct {
        float Factor;
        float HandDegrees;
    } cases[] = {{0.5f, 45.0f}, {1.0f, 90.0f}, {2.0f, 90.0f}};
    const glm::vec3 target(5.0f, 4.0f, 0.0f);
    for (const auto& c : cases) {
        Node("AimIK")
            .Set("Bone", IKBone(Hand + 1))
            .Set("Target", Vec(target.x, target.y, target.z))
            .Set("ChainLength", 2)
            .Set("ChainFactor", c.Factor)
            .Init(m_Arm.GetSkeleton())
            .Process();
        const std::string label = "factor " + std::to_string(c.Factor);
        ExpectRotationNear(Out().GetBoneTransforms()[Hand + 1].Rotation, AboutY(c.HandDegrees), 1e-6f, label);
        // The wrist, last of the chain, takes what is left: the aim ray passes through the target.
        const glm::vec3 toTarget = glm::normalize(target - Model()[Hand].Translation);
        // Model space shows the turns of wrist and hand combined. The limit allows the ray to be
        // about 0.26 degrees off.
        EXPECT_GT(glm::dot(AimOf(Hand), toTarget), 1.0f - 1e-5f) << label;
        // Once the hand has taken the full turn nothing is left over, so the wrist keeps its
        // identity rotation.
        if (c.Factor >= 1.0f)
            ExpectRotationNear(Out().GetBoneTransforms()[Wrist + 1].Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1e-6f, label);
    }
}

TEST_F(AnimationIK, APoleAlongTheTargetAndATargetAtTheBoneGiveNoTurn)
{
    m_Input->GetBoneTransforms()[Hand + 1].Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Once aimed, the pole (0, 0, 1) lies along the target direction: the plain quarter turn, no twist.
    Node("AimIK").Set("Bone", IKBone(Hand + 1)).Set("Target", Vec(5.0f, 4.0f, 0.0f)).Set("PoleVector", Vec(0.0f, 0.0f, 1.0f));
    m_Node->Set("ChainLength", 1).Init(m_Arm.GetSkeleton()).Process();
    ExpectRotationNear(Out().GetBoneTransforms()[Hand + 1].Rotation, AboutY(90.0f), 1e-6f, "parallel pole");
    // The target is the hand's own position, which gives no direction to aim in.
    Node("AimIK").Set("Bone", IKBone(Hand + 1)).Set("Target", Vec(0.0f, 4.0f, 0.0f)).Set("ChainLength", 1).Init(m_Arm.GetSkeleton()).Process();
    ExpectPassedThrough("target at the bone");
}

// Nothing to aim or reach with: the input pose passes unchanged.
TEST_F(AnimationIK, WithoutABoneAChainASkeletonOrAFiniteInputThePosePasses)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows each spoil one condition and keep the rest usable, so a failure points at that
    // condition.
    const struct {
        const char* What;
        int32_t Bone;
        int32_t ChainLength;
        bool Skeleton;
        float TargetX;
    } cases[] = {{"bone 0", 0, 1, true, 5.0f},
                 {"chain 0", Hand + 1, 0, true, 5.0f},
                 {"no skeleton", Hand + 1, 1, false, 5.0f},
                 {"NaN target", Hand + 1, 1, true, nan}};
    for (const char* key : {"AimIK", "LimbIK"}) {
        for (const auto& c : cases) {
            Node(key).Set("Bone", IKBone(c.Bone)).Set("Target", Vec(c.TargetX, 4.0f, 0.0f)).Set("ChainLength", c.ChainLength);
            m_Node->Init(c.Skeleton ? m_Arm.GetSkeleton() : nullptr).Process();
            // A NaN in the output would fail here too, because a comparison with NaN is false.
            ExpectPassedThrough(std::string(key) + " " + c.What);
        }
    }
    // The target is finite this time, so the axis alone has to stop the aim.
    Node("AimIK").Set("Bone", IKBone(Hand + 1)).Set("Target", Vec(5.0f, 4.0f, 0.0f)).Set("AimAxis", Vec(nan, 0.0f, 1.0f));
    m_Node->Init(m_Arm.GetSkeleton()).Process();
    ExpectPassedThrough("AimIK NaN axis");
}

// The wrist's chain of three (reach 3 from the shoulder): a target 2 away is reached, one 10 away pulls the
// arm straight towards it.
TEST_F(AnimationIK, ALimbReachesTheTargetOrStretchesTowardsIt)
{
    // The shoulder is at (0, 1, 0) and the three bones are 1 long each. The near target is 2 away
    // and is met exactly; the far one is 10 away, so the end stops at x = 0 + 3.
    const struct {
        glm::vec3 Target;
        glm::vec3 End;
    } cases[] = {{{2.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}}, {{10.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.0f}}};
    for (const auto& c : cases) {
        Node("LimbIK").Set("Bone", IKBone(Wrist + 1)).Set("Target", Vec(c.Target.x, c.Target.y, c.Target.z)).Set("ChainLength", 3);
        m_Node->Init(m_Arm.GetSkeleton()).Process();
        const std::vector<BoneTransform> model = Model();
        // The wrist's far end lies 1 unit along its own Y axis, where the hand is attached.
        const glm::vec3 end = Transform::TransformPoint(model[Wrist], {0.0f, 1.0f, 0.0f});
        const glm::vec3 miss = end - c.End;
        // A squared distance: 1e-4 allows a miss of 0.01.
        EXPECT_LT(glm::dot(miss, miss), 1e-4f) << c.Target.x;
        const auto& limb = static_cast<AnimationGraph::LimbIK&>(*m_Node->Node);
        const glm::vec3 solved = limb.ChainPositions.back() - c.End;
        // The solver's own last point is held to a tighter limit, about 0.003, than the end found
        // from the finished pose. This tells a poor solution apart from a loss in turning
        // positions into rotations.
        EXPECT_LT(glm::dot(solved, solved), 0.00001f) << c.Target.x;
        // Only the stretched arm fixes where the joints lie, at x = 1 and x = 2. A bent arm can
        // meet the near target with its elbow in different places.
        if (c.Target.x > 3.0f) {
            EXPECT_NEAR(model[Elbow].Translation.x, 1.0f, 1e-3f);
            EXPECT_NEAR(model[Wrist].Translation.x, 2.0f, 1e-3f);
        }
        EXPECT_NEAR(model[Shoulder].Translation.y, 1.0f, 1e-6f) << "the chain's top stays";
    }
}

// The chain follows "ChainLength" on the next frame and stops at the skeleton's root however long it is asked to be.
TEST_F(AnimationIK, TheLimbChainIsRebuiltOnChangeAndStopsAtTheRoot)
{
    Node("LimbIK").Set("Bone", IKBone(Wrist + 1)).Set("Target", Vec(2.0f, 1.0f, 0.0f)).Set("ChainLength", 2).Init(m_Arm.GetSkeleton()).Process();
    const auto& limb = static_cast<AnimationGraph::LimbIK&>(*m_Node->Node);
    // The bones run from the top of the chain down to the tip, and the tip stands twice: the extra
    // entry is for its far end. Two bones therefore make three entries.
    EXPECT_EQ(limb.ChainBones, (std::vector<uint32_t>{Elbow, Wrist, Wrist}));
    const struct {
        int32_t Length;
        std::vector<uint32_t> Bones;
    } cases[] = {{3, {Shoulder, Elbow, Wrist, Wrist}}, {1, {Wrist, Wrist}}, {9, {Shoulder, Elbow, Wrist, Wrist}},
                 {2000000000, {Shoulder, Elbow, Wrist, Wrist}}};
    // The lengths shrink, grow and overshoot on one node. From the wrist up there are just three
    // bones, so 9 and 2000000000 both end at the shoulder with four entries.
    for (const auto& c : cases) {
        // Init is not called again, so Process has to notice the new length by itself. Write
        // copies the raw bytes, which is why Length is an int32_t like the value bound to the pin.
        m_Node->Write("ChainLength", c.Length).Process();
        EXPECT_EQ(limb.ChainBones, c.Bones) << c.Length;
        EXPECT_EQ(limb.ChainCount, c.Bones.size()) << c.Length;
        // The buffers follow the chain actually found and not the length asked for.
        EXPECT_EQ(limb.ChainLengths.size(), c.Bones.size()) << c.Length;
        EXPECT_EQ(limb.ChainTip, int32_t(Wrist));
    }
}
