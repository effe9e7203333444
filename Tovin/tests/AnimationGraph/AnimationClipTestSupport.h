#pragma once

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/AnimationGraphFixtures.h"
#include "Tovin/Renderer/Pose.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::Testing {

// The chains and their clips in a runtime asset manager of their own.
class ClipRigTest : public testing::Test {
protected:
    // Every slot at the 3-bone chain's bind pose, the root track at the identity.
    ClipSample BindSlots() const
    {
        const Skeleton* skeleton = m_Three.GetSkeleton();
        return [skeleton](uint32_t slot, float) { return slot == 0 ? BoneTransform{} : skeleton->GetBoneTransform(slot - 1); };
    }

    ScopedRuntimeAssets m_Assets;
    RiggedMesh m_Three = ThreeBoneMesh();
    RiggedMesh m_Four = FourBoneMesh();
    ChainClips m_Clips = AddChainClips(m_Three, m_Four);
};

// The node's "Pose" out-stream.
inline const Pose& PoseOf(const AnimationNodeHarness& node)
{
    return *reinterpret_cast<const Pose*>(node.Out("Pose").GetRawData());
}

// Within the codec's precision.
inline void ExpectSlotNear(const BoneTransform& actual, const BoneTransform& expected, const std::string& label)
{
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(actual.Translation[i], expected.Translation[i], 1e-4f) << label << " translation " << i;
    EXPECT_NEAR(actual.Scale, expected.Scale, 1e-4f) << label << " scale";
    // q and -q are one rotation.
    const float sign = glm::dot(actual.Rotation, expected.Rotation) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(actual.Rotation[i] * sign, expected.Rotation[i], 1e-4f) << label << " rotation " << i;
}

// The 3-bone chain's "arm" (slot 3) at its bind translation, turned so far about Z.
inline void ExpectArmDegrees(const Pose& pose, float degrees, const std::string& label)
{
    const BoneTransform arm{{0.0f, 1.0f, 0.0f}, 1.0f, glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f))};
    ExpectSlotNear(pose.GetBoneTransforms()[3], arm, label + " arm");
}

} // namespace Tovin::Testing
