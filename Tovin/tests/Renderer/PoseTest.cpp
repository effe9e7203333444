/*
 * Checks pose arithmetic on a five-bone skeleton: model-space chaining, full and subtree blends,
 * and additive blends. Poses of this skeleton have six slots, slot 0 for root motion and slot i +
 * 1 for bone i, and this shift by one runs through the expected values. SetUp fills the skeleton
 * and two arrays of slot transforms; tests may adjust these, copy them into owned poses with Make,
 * and hand those to the static Pose functions together with an output pose.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Tovin/Math/Math.h"
#include "Tovin/Renderer/Pose.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;

namespace {

constexpr uint32_t None = Skeleton::NullIndex;

// Rotations are compared component by component, so a quaternion and its negation count as
// different although they turn alike; the far-rotation check relies on this.
void ExpectNear(const BoneTransform& actual, const BoneTransform& expected, const std::string& what, float tolerance = 1e-6f)
{
    EXPECT_NEAR(glm::distance(actual.Translation, expected.Translation), 0.0f, tolerance) << what;
    EXPECT_NEAR(actual.Scale, expected.Scale, tolerance) << what;
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(actual.Rotation[i], expected.Rotation[i], tolerance) << what << " rotation " << i;
}

// hips -> spine -> (arm -> hand, head): bones in pre-order, so slot 3's subtree is slots 3 and 4.
class PoseTest : public testing::Test {
protected:
    // The second argument of AddBone is the parent's bone index, not its slot: the hand names 2,
    // the arm, whose slot is 3.
    void SetUp() override
    {
        m_Skeleton.AddBone("hips", None, {{0, 1, 0}});
        m_Skeleton.AddBone("spine", 0, {{0, 0.5f, 0}, 1.0f, glm::angleAxis(0.3f, glm::vec3(1, 0, 0))});
        m_Skeleton.AddBone("arm", 1, {{0.5f, 0, 0}});
        m_Skeleton.AddBone("hand", 2, {{0.25f, 0, 0}});
        m_Skeleton.AddBone("head", 1, {{0, 0.3f, 0}, 2.0f});
        m_Skeleton.CalculateBoneMatrices();
        for (uint32_t slot = 0; slot < 6; slot++) {
            // The first array has scale 1 in each slot and the second scale 3, so after a blend at
            // weight 1 the scale alone tells which pose a slot came from.
            A[slot] = {{float(slot), 0, 0}, 1.0f, glm::angleAxis(0.1f * float(slot), glm::vec3(0, 1, 0))};
            B[slot] = {{0, float(slot), 0}, 3.0f, glm::angleAxis(-0.2f * float(slot), glm::vec3(0, 0, 1))};
        }
    }

    // Reads count entries, so count must not exceed the array's six. RootMotion is not filled
    // here; tests that use it set it on the pose.
    Pose::Owned Make(const BoneTransform* slots, uint32_t count = 6)
    {
        Pose::Owned pose = Pose::Create(count);
        for (uint32_t i = 0; i < count; i++)
            pose->GetBoneTransforms()[i] = slots[i];
        return pose;
    }

    Skeleton m_Skeleton;
    BoneTransform A[6], B[6];
};

} // namespace

TEST_F(PoseTest, ModelSpaceChainsTheParentsWithoutTheRootMotionSlot)
{
    Pose::Owned pose = Pose::Create(6);
    Skeleton::FillBindPose(*pose, m_Skeleton);
    // A large offset in slot 0 would show up in each bone if the chain included it; the results
    // must still equal the bind pose.
    pose->GetBoneTransforms()[0].Translation = {100, 0, 0};
    const std::vector<BoneTransform> model = Pose::GetModelSpaceTransforms(*pose, m_Skeleton);
    ASSERT_EQ(model.size(), 5u);
    for (uint32_t bone = 0; bone < 5; bone++) {
        ExpectNear(model[bone], m_Skeleton.GetBindPoseTransform(bone), "bone " + std::to_string(bone), 1e-5f);
        ExpectNear(Pose::GetBoneModelTransform(bone, *pose, m_Skeleton), model[bone], "chain " + std::to_string(bone), 1e-5f);
    }
    // A pose with just the root slot has no bones to chain, so the result is empty.
    EXPECT_TRUE(Pose::GetModelSpaceTransforms(*Pose::Create(1), m_Skeleton).empty());
}

// The translation's direction comes from the interpolated vector and its length from the
// interpolated lengths. For (2,0,0) and (0,4,0) at 0.5 that is the direction of (1,2,0) with
// length 3, where plain interpolation would shorten it to about 2.24. Opposite vectors cancel, so
// no direction is left and the result is zero.
TEST_F(PoseTest, RootSlotsBlendDirectionAndLengthApart)
{
    struct Case {
        const char* Name;
        glm::vec3 TranslationA, TranslationB;
        float Weight;
        glm::vec3 Expected;
    } cases[] = {
        {"perpendicular", {2, 0, 0}, {0, 4, 0}, 0.5f, 3.0f * glm::normalize(glm::vec3(1, 2, 0))},
        {"opposite", {1, 0, 0}, {-1, 0, 0}, 0.5f, {0, 0, 0}},
        {"w 0", {1, 0, 0}, {0, 5, 0}, 0.0f, {1, 0, 0}},
        {"w 1", {1, 0, 0}, {0, 5, 0}, 1.0f, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        A[0].Translation = c.TranslationA;
        B[0].Translation = c.TranslationB;
        Pose::Owned a = Make(A), b = Make(B), out = Pose::Create(6);
        // RootMotion is stored apart from slot 0 and blended by its own call, so both get the same
        // input and must give the same result.
        a->RootMotion.Translation = c.TranslationA;
        b->RootMotion.Translation = c.TranslationB;
        Pose::Blend(*a, *b, c.Weight, *out);
        EXPECT_NEAR(glm::distance(out->GetBoneTransforms()[0].Translation, c.Expected), 0.0f, 1e-5f) << c.Name;
        Pose::BlendRootMotion(*a, *b, c.Weight, *out);
        EXPECT_NEAR(glm::distance(out->RootMotion.Translation, c.Expected), 0.0f, 1e-5f) << c.Name;
    }
    // A vector this short becomes zero instead of being scaled up to unit length, which also
    // avoids dividing by zero when translations cancel.
    EXPECT_EQ(Math::NormalizeSafe({1e-4f, 0, 0}), glm::vec3(0.0f));
    EXPECT_EQ(Math::NormalizeSafe({0, 0, -2}), glm::vec3(0, 0, -1));
}

TEST_F(PoseTest, BlendsReachTheirEndsAndTakeTheShortPath)
{
    // B's rotation on the far side of A's: w 1 gives it negated.
    B[2].Rotation = -A[2].Rotation * glm::angleAxis(0.5f, glm::vec3(1, 0, 0));
    Pose::Owned a = Make(A), b = Make(B), out = Pose::Create(6);
    out->AnimationTime = 4.0f;
    Pose::Blend(*a, *b, 0.0f, *out);
    // Starts at 1 because slot 0 follows the root rule tested above.
    for (uint32_t slot = 1; slot < 6; slot++)
        ExpectNear(out->GetBoneTransforms()[slot], A[slot], "w 0, slot " + std::to_string(slot));
    Pose::Blend(*a, *b, 1.0f, *out);
    EXPECT_EQ(out->GetBoneTransforms()[2].Translation, B[2].Translation);
    EXPECT_EQ(out->GetBoneTransforms()[2].Scale, B[2].Scale);
    // The dot product of the two rotations is about -0.97, so the second is negated before
    // blending; the end point is the same rotation with opposite signs.
    ExpectNear(out->GetBoneTransforms()[2], {B[2].Translation, B[2].Scale, -B[2].Rotation}, "w 1, far rotation");
    EXPECT_EQ(out->AnimationTime, 4.0f);
    EXPECT_EQ(out->NumBones, 6u);

    // Only the slots all three poses have are written.
    Pose::Owned shortA = Make(A, 5), shortOut = Pose::Create(4);
    Pose::Owned longB = Make(B, 6);
    // The poses have 5, 6 and 4 slots, so writing must stop after slot 3, the last one of the
    // output.
    Pose::Blend(*shortA, *longB, 1.0f, *shortOut);
    EXPECT_EQ(shortOut->GetBoneTransforms()[3].Scale, 3.0f);
}

TEST_F(PoseTest, BlendFromBoneBlendsOneSubtree)
{
    struct Case {
        const char* Name;
        uint32_t Start;
        std::vector<bool> Blended; // per slot 0..5
    } cases[] = {
        {"whole pose", 0, {true, true, true, true, true, true}},
        {"from the hips", 1, {false, true, true, true, true, true}},
        {"arm and hand", 3, {false, false, false, true, true, false}},
        {"a leaf", 4, {false, false, false, false, true, false}},
        {"the last bone", 5, {false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        Pose::Owned a = Make(A), b = Make(B), out = Pose::Create(6);
        // Start is a slot, not a bone index: 3 is the arm, so slots 3 and 4 take scale 3 and the
        // head in slot 5 keeps 1. Slots outside the subtree must still be copied from the first
        // pose, since the output is newly created.
        Pose::BlendFromBone(*a, *b, 1.0f, m_Skeleton, c.Start, *out);
        for (uint32_t slot = 0; slot < 6; slot++)
            EXPECT_EQ(out->GetBoneTransforms()[slot].Scale, c.Blended[slot] ? 3.0f : 1.0f) << c.Name << " slot " << slot;
    }
}

TEST_F(PoseTest, AdditiveBlendsOfTheBindPoseChangeNothing)
{
    Pose::Owned bind = Pose::Create(6), a = Make(A), out = Pose::Create(6);
    Skeleton::FillBindPose(*bind, m_Skeleton);
    // Additive root motion is measured from the identity, so an identity transform must add
    // nothing at any of the weights tried below.
    bind->RootMotion = {};
    a->RootMotion = {{1, 2, 3}, 1.5f, glm::angleAxis(0.4f, glm::vec3(0, 1, 0))};
    for (uint32_t start : {0u, 1u, 2u, 3u}) {
        Pose::AdditiveBlendFromBone(*a, *bind, 0.7f, m_Skeleton, start, *out);
        for (uint32_t slot = 0; slot < 6; slot++)
            ExpectNear(out->GetBoneTransforms()[slot], A[slot], "start " + std::to_string(start) + " slot " + std::to_string(slot));
    }
    Pose::Owned b = Make(B);
    Pose::AdditiveBlendFromBone(*a, *b, 0.0f, m_Skeleton, 0, *out);
    for (uint32_t slot = 0; slot < 6; slot++)
        ExpectNear(out->GetBoneTransforms()[slot], A[slot], "w 0 slot " + std::to_string(slot));
    for (float w : {0.0f, 0.5f, 1.0f}) {
        Pose::AdditiveBlendRootMotion(*a, *bind, w, *out);
        ExpectNear(out->RootMotion, a->RootMotion, "identity root motion");
    }
    // B's difference from the bind pose is added: the head's bind scale is 2, B's 3, so +1 at w 1.
    Pose::AdditiveBlendFromBone(*a, *b, 1.0f, m_Skeleton, 0, *out);
    EXPECT_FLOAT_EQ(out->GetBoneTransforms()[5].Scale, A[5].Scale + 1.0f);
    // Slot 0 is measured from a scale of 1, which gives 1 + (3 - 1) = 3.
    EXPECT_FLOAT_EQ(out->GetBoneTransforms()[0].Scale, A[0].Scale + (B[0].Scale - 1.0f));
}
