/*
 * Checks how a pose moves from one skeleton to another through a bone map, and how those maps are
 * cached. The helpers build a skeleton from a list, give it a bind pose and retarget with the
 * cached map. Pose slot 0 is no bone, so bone i sits in slot i + 1, while maps and parents use
 * plain bone indices. Rotations carry over, translation carries over for the target's root bone,
 * and scales stay the target's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "Tovin/Renderer/Pose.h"
#include "Tovin/Renderer/Retargeting.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;

namespace {

// Marks a bone without a parent, and in a BoneMap a source bone without a partner in the target.
constexpr uint32_t NoParent = Skeleton::NullIndex;

// Parent is an index into the same list. Bind is written as translation, scale, rotation, and {}
// leaves its defaults.
struct BoneSpec {
    const char* Name;
    uint32_t Parent;
    BoneTransform Bind;
};

std::unique_ptr<Skeleton> MakeSkeleton(const std::vector<BoneSpec>& bones)
{
    auto skeleton = std::make_unique<Skeleton>();
    for (const BoneSpec& bone : bones)
        skeleton->AddBone(bone.Name, bone.Parent, bone.Bind);
    // Runs once all bones are in, since it works on the whole skeleton.
    skeleton->CalculateBoneMatrices();
    return skeleton;
}

Pose::Owned BindPose(const Skeleton& skeleton)
{
    // One slot more than there are bones, for slot 0.
    Pose::Owned pose = Pose::Create(skeleton.GetBoneCount() + 1);
    Skeleton::FillBindPose(*pose, skeleton);
    return pose;
}

// The target must already hold its bind pose, because whatever the retargeting leaves alone is
// read back from it.
void Retarget(const Pose& source, Pose& target, const Skeleton& from, const Skeleton& to)
{
    Retargeting::RetargetPose({source.GetBoneTransforms(), source.NumBones}, {target.GetBoneTransforms(), target.NumBones},
                              from, to, *Retargeting::GetBoneMap(&from, &to));
}

// Both quaternions must have unit length. The dot product is then the cosine of half the angle
// between them, so the tolerance lets through about 0.009 radians.
void ExpectRotation(const glm::quat& actual, const glm::quat& expected, const std::string& what)
{
    // q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << what;
}

} // namespace

TEST(RetargetingTest, BonesPairByCanonicalName)
{
    // Names pair up without the part before the colon and without regard to case: "RigA:Hips"
    // meets "hips".
    const auto prefixed = MakeSkeleton({{"RigA:Hips", NoParent, {}}, {"RigA:Spine", 0, {}}, {"RigA:Head", 1, {}}});
    const auto plain = MakeSkeleton({{"hips", NoParent, {}}, {"spine", 0, {}}, {"head", 1, {}}});
    const auto rooted = MakeSkeleton({{"Root", NoParent, {}}, {"Hips", 0, {}}, {"Spine", 1, {}}, {"Tail", 2, {}}});
    EXPECT_EQ(*Retargeting::GetBoneMap(prefixed.get(), plain.get()), (BoneMap{0, 1, 2}));
    // Entry i belongs to source bone i and holds the target's bone index. Root and Tail have no
    // partner, Hips goes to 0 and Spine to 1.
    EXPECT_EQ(*Retargeting::GetBoneMap(rooted.get(), plain.get()), (BoneMap{NoParent, 0, 1, NoParent}));
    // Each order of a pair is a map of its own, cached.
    EXPECT_EQ(*Retargeting::GetBoneMap(plain.get(), rooted.get()), (BoneMap{1, 2, NoParent}));
    // Compares the shared pointers, so both calls must return the same map object and not just
    // equal ones.
    EXPECT_EQ(Retargeting::GetBoneMap(rooted.get(), plain.get()), Retargeting::GetBoneMap(rooted.get(), plain.get()));
}

TEST(RetargetingTest, ASourceUnderARootBoneCarriesItsTranslation)
{
    const auto rooted = MakeSkeleton({{"Root", NoParent, {}}, {"Hips", 0, {{0, 1, 0}}}, {"Spine", 1, {{0, 0.5f, 0}}}});
    const auto target = MakeSkeleton({{"hips", NoParent, {{0, 2, 0}}}, {"spine", 0, {{0, 1, 0}}}});
    Pose::Owned source = BindPose(*rooted);
    source->GetBoneTransforms()[0].Translation = {9, 9, 9};
    // Slot 2 is Hips, bone 1. Its offset of (3, 0, 0) is added to the target's (0, 2, 0) unscaled,
    // although the target's hips sit twice as high.
    source->GetBoneTransforms()[2].Translation = {3, 1, 0};
    // A moved spine must leave no mark on the result.
    source->GetBoneTransforms()[3].Translation = {7, 7, 7};
    Pose::Owned out = BindPose(*target);
    Retarget(*source, *out, *rooted, *target);
    EXPECT_EQ(out->GetBoneTransforms()[0].Translation, glm::vec3(9, 9, 9)) << "slot 0 passes through";
    // Hips moved by (3, 0, 0) from its bind place; the target's root moves as much from its own.
    EXPECT_NEAR(glm::distance(out->GetBoneTransforms()[1].Translation, glm::vec3(3, 2, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(out->GetBoneTransforms()[2].Translation, glm::vec3(0, 1, 0)) << "other bones keep the target's";
}

TEST(RetargetingTest, OntoItsOwnSkeletonThePoseComesBack)
{
    const auto skeleton = MakeSkeleton({{"hips", NoParent, {{0, 1, 0}, 1.5f, glm::angleAxis(0.2f, glm::vec3(0, 1, 0))}},
                                        {"spine", 0, {{0, 0.5f, 0}, 1.0f, glm::angleAxis(0.4f, glm::vec3(1, 0, 0))}},
                                        {"neck", 1, {{0, 0.4f, 0.1f}, 0.5f, glm::quat(1, 0, 0, 0)}},
                                        {"head", 2, {{0, 0.2f, 0}, 2.0f, glm::angleAxis(-0.3f, glm::vec3(0, 0, 1))}}});
    Pose::Owned source = BindPose(*skeleton);
    for (uint32_t slot = 1; slot <= 4; slot++) {
        BoneTransform& bone = source->GetBoneTransforms()[slot];
        // The axis is not of unit length, so normalize is needed for ExpectRotation to hold. It
        // also makes the turn larger than the angle given: about 1.03 radians for slot 1, not 0.3.
        bone.Rotation = glm::normalize(glm::angleAxis(0.3f * float(slot), glm::vec3(1, 2, 3)) * bone.Rotation);
        bone.Translation += glm::vec3(0.1f * float(slot));
        // Matches no bind scale, so a scale copied from the source would show.
        bone.Scale = 7.0f;
    }
    Pose::Owned out = BindPose(*skeleton);
    Retarget(*source, *out, *skeleton, *skeleton);
    for (uint32_t slot = 1; slot <= 4; slot++) {
        const BoneTransform& result = out->GetBoneTransforms()[slot];
        ExpectRotation(result.Rotation, source->GetBoneTransforms()[slot].Rotation, "slot " + std::to_string(slot));
        EXPECT_EQ(result.Scale, skeleton->GetBoneScales()[slot - 1]) << slot;
        // Only slot 1, the bone without a parent, takes the source's translation.
        const glm::vec3 expected = slot == 1 ? source->GetBoneTransforms()[1].Translation : skeleton->GetBoneTranslations()[slot - 1];
        EXPECT_NEAR(glm::distance(result.Translation, expected), 0.0f, 1e-5f) << slot;
    }
}

TEST(RetargetingTest, DifferingUpAxesAreCorrected)
{
    const auto zUp = MakeSkeleton({{"hips", NoParent, {}}, {"spine", 0, {{0, 0, 2}}}});
    const auto yUp = MakeSkeleton({{"hips", NoParent, {}}, {"spine", 0, {{0, 2, 0}}}});
    Pose::Owned source = BindPose(*zUp);
    // The source turns about its own spine direction, +Z; on the target the same twist must be
    // about +Y.
    const glm::quat quarterTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    source->GetBoneTransforms()[1].Rotation = quarterTurn;
    Pose::Owned out = BindPose(*yUp);
    Retarget(*source, *out, *zUp, *yUp);
    ExpectRotation(Pose::GetBoneModelTransform(0, *out, *yUp).Rotation,
                   glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), "root about +Y");
}

TEST(RetargetingTest, MapEntriesPastTheTargetAreSkipped)
{
    const auto source = MakeSkeleton({{"hips", NoParent, {}}, {"spine", 0, {}}});
    const auto target = MakeSkeleton({{"hips", NoParent, {}}});
    Pose::Owned from = BindPose(*source), to = BindPose(*target);
    from->GetBoneTransforms()[2].Rotation = glm::angleAxis(1.0f, glm::vec3(1, 0, 0));
    // Source bone 1 points at bone 5 of a target with a single bone. The map is passed directly
    // because the Retarget helper would look up the cached one.
    const BoneMap bad = {0, 5};
    Retargeting::RetargetPose({from->GetBoneTransforms(), from->NumBones}, {to->GetBoneTransforms(), to->NumBones},
                              *source, *target, bad);
    EXPECT_EQ(to->GetBoneTransforms()[1].Rotation, glm::quat(1, 0, 0, 0));
}

// A skeleton built where a freed one lived gets a map of its own, not the freed one's.
TEST(RetargetingTest, AFreedSkeletonTakesItsMapsAlong)
{
    const auto target = MakeSkeleton({{"hips", NoParent, {}}, {"spine", 0, {}}});
    // Placement new into one buffer guarantees that both skeletons have the same address, which
    // the heap would not.
    alignas(Skeleton) unsigned char storage[sizeof(Skeleton)];
    Skeleton* first = new (storage) Skeleton();
    first->AddBone("hips", NoParent, {});
    // Other skeletons may have maps in the cache, so only differences from this count are checked.
    const size_t before = Retargeting::GetCachedBoneMapCount();
    const std::shared_ptr<const BoneMap> held = Retargeting::GetBoneMap(first, target.get());
    EXPECT_EQ(Retargeting::GetCachedBoneMapCount(), before + 1);
    first->~Skeleton();
    EXPECT_EQ(Retargeting::GetCachedBoneMapCount(), before);
    EXPECT_EQ(*held, (BoneMap{0})) << "a holder keeps its map";

    Skeleton* second = new (storage) Skeleton();
    second->AddBone("tail", NoParent, {});
    second->AddBone("spine", 0, {});
    // A stale map would be {0}, pairing "tail" with the hips.
    EXPECT_EQ(*Retargeting::GetBoneMap(second, target.get()), (BoneMap{NoParent, 1}));
    // The buffer does not run the destructor by itself.
    second->~Skeleton();
}
