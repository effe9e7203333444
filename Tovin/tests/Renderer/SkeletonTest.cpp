/*
 * Checks skeletons from the single bone transform up to the name matching used for retargeting.
 * Bones builds a skeleton from parent indices and translations and derives its data, and the tests
 * then compare model-space transforms, bone lengths and the up-axis rotation with values worked
 * out by hand. Broken hierarchies are built the same way, to show that Validate names the fault
 * while the derived data stays finite. Canonical wraps the renaming of bone lists, which needs no
 * skeleton.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Tovin/Renderer/Pose.h"
#include "Tovin/Renderer/Retargeting.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;

namespace {

// Both the parent of a root and the answer of a failed lookup.
constexpr uint32_t NoBone = Skeleton::NullIndex;

// Compares component by component, so q and -q differ here although they are the same rotation;
// expected values need the sign the code produces.
void ExpectQuat(const glm::quat& actual, const glm::quat& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
}

// Both lists need the same length. The names bone0, bone1 and so on appear in the expected
// Validate messages.
Skeleton Bones(const std::vector<uint32_t>& parents, const std::vector<glm::vec3>& translations)
{
    Skeleton skeleton;
    for (size_t i = 0; i < parents.size(); i++)
        skeleton.AddBone("bone" + std::to_string(i), parents[i], {translations[i]});
    // Runs after the last bone, since a bone's length depends on children that are added after it.
    skeleton.CalculateBoneMatrices();
    return skeleton;
}

// Taken by value because the renaming works in place; the caller's list stays as it was for the
// failure message.
std::vector<std::string> Canonical(std::vector<std::string> names)
{
    Retargeting::CanonicalizeBoneNames(names);
    return names;
}

} // namespace

TEST(SkeletonTest, TransformsComposeParentFirstAndInvertFully)
{
    const BoneTransform parent{{1.0f, 2.0f, 3.0f}, 2.0f, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))};
    const BoneTransform local{{1.0f, 0.0f, 0.0f}, 0.5f, glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0))};
    const BoneTransform model = parent * local;
    // The parent scales, then rotates, then moves: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0),
    // then (1, 4, 3).
    EXPECT_NEAR(glm::distance(model.Translation, glm::vec3(1.0f, 4.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(model.Scale, 1.0f);
    const BoneTransform back = model * model.Inverse();
    EXPECT_NEAR(glm::length(back.Translation), 0.0f, 1e-5f);
    EXPECT_NEAR(back.Scale, 1.0f, 1e-6f);
    ExpectQuat(back.Rotation, glm::quat(1, 0, 0, 0), "model * inverse");
    // The inverse divides by the squared norm, so a rotation of length 2 inverts as well.
    const BoneTransform scaled{{}, 1.0f, glm::quat(2.0f, 0.0f, 0.0f, 0.0f)};
    // The quaternion constructor takes w first. The conjugate of 2 divided by the squared norm 4
    // is 0.5; dividing by the norm would give 1.
    ExpectQuat(scaled.Inverse().Rotation, glm::quat(0.5f, 0.0f, 0.0f, 0.0f), "unnormalised inverse");
    // A point takes the translation, a vector only rotation and scale.
    EXPECT_EQ(Transform::TransformPoint(parent, {1, 0, 0}), parent.Translation + Transform::TransformVector(parent, {1, 0, 0}));
}

TEST(SkeletonTest, DerivedDataFollowsTheBones)
{
    const float half = std::sqrt(0.5f);
    struct Case {
        const char* Name;
        std::vector<uint32_t> Parents;
        std::vector<glm::vec3> Translations;
        // A bone is as long as the distance to its first child, a leaf half as long as its parent,
        // and a lone root 0.25.
        std::vector<float> Lengths;
        // Turns the skeleton's main axis onto +Y. With the root at the origin the child gives the
        // axis; for a root at (5, 1, 0) the larger x wins, so the turn is 90 degrees about z.
        glm::quat UpAxis;
    } cases[] = {
        {"one bone at the origin", {NoBone}, {{0, 0, 0}}, {0.25f}, {1, 0, 0, 0}},
        {"child along +Z", {NoBone, 0}, {{0, 0, 0}, {0, 0, 2}}, {2.0f, 1.0f}, {half, -half, 0, 0}},
        {"child along -Y", {NoBone, 0}, {{0, 0, 0}, {0, -3, 0}}, {3.0f, 1.5f}, {0, 1, 0, 0}},
        {"root off the origin", {NoBone}, {{5, 1, 0}}, {0.25f}, {half, 0, 0, half}},
    };
    for (const Case& c : cases) {
        const Skeleton skeleton = Bones(c.Parents, c.Translations);
        EXPECT_EQ(skeleton.GetBoneLengths(), c.Lengths) << c.Name;
        ExpectQuat(skeleton.GetUpAxisRotation(), c.UpAxis, c.Name);
        EXPECT_TRUE(skeleton.Validate().empty()) << c.Name;
    }
    // Model space chains the parents; the first child gives the length.
    const Skeleton chain = Bones({NoBone, 0, 1, 1}, {{0, 1, 0}, {0, 2, 0}, {3, 0, 0}, {0, 0, 4}});
    // (0, 1, 0) + (0, 2, 0) + (3, 0, 0), as no bone here is rotated or scaled.
    EXPECT_EQ(chain.GetBindPoseTransform(2).Translation, glm::vec3(3, 3, 0));
    EXPECT_EQ(chain.GetInverseBindPoseTransform(2).Translation, glm::vec3(-3, -3, 0));
    // Bone 1 takes its length 3 from bone 2, not 4 from bone 3, and both leaves get half of that.
    EXPECT_EQ(chain.GetBoneLengths(), (std::vector<float>{2.0f, 3.0f, 1.5f, 1.5f}));
    EXPECT_EQ(chain.GetChildBoneIndices(1), (std::vector<uint32_t>{2, 3}));
    ExpectQuat(chain.GetUpAxisRotation(), glm::quat(1, 0, 0, 0), "+Y up");
}

TEST(SkeletonTest, LookupIsExactAndTheBindPoseFillsSlotsAfterTheRoot)
{
    // The 4 adds no bones: the first AddBone still returns index 0.
    Skeleton skeleton(4);
    EXPECT_EQ(skeleton.GetBoneIndex("hips"), NoBone);
    EXPECT_EQ(skeleton.AddBone("hips", NoBone, {{0, 1, 0}, 2.0f}), 0u);
    EXPECT_EQ(skeleton.AddBone("spine", 0, {{0, 0.5f, 0}}), 1u);
    EXPECT_EQ(skeleton.GetBoneIndex("spine"), 1u);
    EXPECT_EQ(skeleton.GetBoneIndex("Hips"), NoBone);

    // Slot 0 is not a bone: bone i fills slot i + 1, so two bones need three slots. The sevens
    // show that slot 0 is left alone.
    Pose::Owned pose = Pose::Create(3);
    pose->GetBoneTransforms()[0].Translation = {7, 7, 7};
    Skeleton::FillBindPose(*pose, skeleton);
    EXPECT_EQ(pose->GetBoneTransforms()[0].Translation, glm::vec3(7, 7, 7));
    EXPECT_EQ(pose->GetBoneTransforms()[1].Scale, 2.0f);
    EXPECT_EQ(pose->GetBoneTransforms()[2].Translation, glm::vec3(0, 0.5f, 0));

    // SetBones takes the lists over and derives at once; a copy is a skeleton of its own.
    std::vector<std::string> names = {"a", "b"};
    std::vector<uint32_t> parents = {NoBone, 0};
    std::vector<glm::vec3> translations = {{0, 0, 0}, {0, 0, 2}};
    std::vector<glm::quat> rotations(2, glm::quat(1, 0, 0, 0));
    std::vector<float> scales(2, 1.0f);
    skeleton.SetBones(std::move(names), std::move(parents), std::move(translations), std::move(rotations), std::move(scales));
    EXPECT_TRUE(names.empty());
    // The new lengths are there without a call to CalculateBoneMatrices.
    EXPECT_EQ(skeleton.GetBoneLengths(), (std::vector<float>{2.0f, 1.0f}));
    const Skeleton copy(skeleton);
    EXPECT_NE(copy.GetID(), skeleton.GetID());
    EXPECT_EQ(copy.GetBoneNames(), skeleton.GetBoneNames());
}

TEST(SkeletonTest, BrokenParentsAreReportedAndReadAsTheIdentity)
{
    struct Case {
        const char* Name;
        std::vector<uint32_t> Parents;
        // Only the first fault in bone order is reported: in the last case bone 1 is a root as
        // well, but the message names bone 0.
        const char* Error;
    } cases[] = {
        {"parent past the bones", {NoBone, 0, 5}, "bone 2 'bone2' has parent 5, which does not come before it"},
        {"parent after the bone", {NoBone, 2, 0}, "bone 1 'bone1' has parent 2, which does not come before it"},
        {"second root", {NoBone, 0, NoBone}, "bone 2 'bone2' is a second root"},
        {"parent on bone 0", {1, NoBone, 0}, "bone 0 'bone0' is the root but has parent 1"},
    };
    for (const Case& c : cases) {
        const Skeleton skeleton = Bones(c.Parents, {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}});
        EXPECT_EQ(skeleton.Validate(), c.Error) << c.Name;
        for (uint32_t i = 0; i < 3; i++) {
            const uint32_t parent = c.Parents[i];
            // A parent counts only if its index is lower than the bone's own. With parents
            // {NoBone, 2, 0} bone 1 keeps its local (0, 2, 0), while bone 2 adds bone 0 and lands
            // on (0, 4, 0).
            const glm::vec3 expected = parent < i ? skeleton.GetBindPoseTransform(parent).Translation + glm::vec3(0, float(i + 1), 0)
                                                  : glm::vec3(0, float(i + 1), 0);
            EXPECT_EQ(skeleton.GetBindPoseTransform(i).Translation, expected) << c.Name << " bone " << i;
            EXPECT_TRUE(std::isfinite(skeleton.GetBoneLengths()[i])) << c.Name;
        }
    }
    Skeleton uneven = Bones({NoBone, 0}, {{0, 0, 0}, {0, 1, 0}});
    uneven.SetBones({"a", "b", "c"}, {NoBone, 0}, {}, {}, {});
    EXPECT_EQ(uneven.Validate(), "the bone lists differ in length (3 names, 2 parents, 0 translations, 0 rotations, 0 scales)");
    // Bone 2 has a name but no entry in the other lists, and reads as the identity.
    EXPECT_EQ(uneven.GetBindPoseTransform(2).Translation, glm::vec3(0.0f));
    // More parents than names: the extra entries name no bone.
    uneven.SetBones({"a", "b"}, {NoBone, 0, 0}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {1.0f, 1.0f});
    EXPECT_FALSE(uneven.Validate().empty());
    EXPECT_FLOAT_EQ(uneven.GetBoneLengths()[0], 1.0f);
}

TEST(SkeletonTest, BoneNamesBecomeCanonical)
{
    struct Case {
        // The result depends on the whole list: "Bip01_L_Forearm" alone keeps its prefix, but
        // beside "Bip01_Spine" it becomes "arm.l.0". Splitting or merging cases can change what to
        // expect.
        std::vector<std::string> Names;
        // Recognised names read as part, side, then place in the chain, counted from 0, so upper
        // arm and forearm become "arm.l.0" and "arm.l.1". Others, such as "index1a", stay as they
        // are.
        std::vector<std::string> Expected;
    } cases[] = {
        {{"rig:Hips", "rig:Spine", "rig:Spine1", "rig:LeftArm", "rig:LeftForeArm", "rig:LeftHandThumb1", "rig:LeftUpLeg",
          "rig:LeftLeg", "rig:LeftToeBase"},
         {"hips", "spine.0", "spine.1", "arm.l.0", "arm.l.1", "thumb.l.0", "leg.l.0", "leg.l.1", "toe.l"}},
        {{"Bip01_L_Forearm"}, {"bip01_l_arm"}},
        {{"Bip01_L_Forearm", "Bip01_Spine"}, {"arm.l.0", "spine.0"}},
        {{"root", "char:Hips", "char:RightShoulder"}, {"root", "hips", "shoulder.r"}},
        {{"DEF-upper_arm.L", "DEF-forearm.L"}, {"arm.l.0", "arm.l.1"}},
        {{"leftupleg"}, {"leg.l.0"}},
        {{"upperarm_right"}, {"arm.r.0"}},
        {{"hand_l"}, {"hand.l"}},
        {{"l_hand"}, {"hand.l"}},
        {{"finger_01"}, {"thumb"}},
        {{"root"}, {"root"}},
        {{"head_end"}, {"head_end"}},
        {{"neck-2"}, {"neck"}},
        {{"hip"}, {"hips"}},
        {{"index1a"}, {"index1a"}},
        {{"pelvis"}, {"hips"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& name : c.Names)
            shown += name + " ";
        EXPECT_EQ(Canonical(c.Names), c.Expected) << shown;
    }
}
