#pragma once

#include <glm/glm.hpp>

#include "Tovin/AnimationGraph/Nodes/NodeBase.h"

namespace Tovin::AnimationGraph {

// Turns a bone so that its aim ray (AimOffset along AimAxis, in the bone's space) passes through a model-
// space target, twisted about the target direction against a pole vector; up to ChainLength - 1 ancestors
// then turn for what is left, each but the last of the chain by the ChainFactor share. Only local rotations
// of the copied input pose change; a target, axis, offset or pole that is not finite passes the pose through.
class AimIK : public NodeProcessor {
public:
    AimIK(UUID id, uint32_t boneCount);
    ~AimIK() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;

    const Pose* in_Pose = nullptr;
    const glm::vec3* in_Target = &s_Zero;
    const int32_t* in_Bone = &s_NoBone;
    const glm::vec3* in_AimOffset = &s_Zero;
    const glm::vec3* in_AimAxis = &s_AxisZ;
    const glm::vec3* in_PoleVector = &s_AxisY;
    const int32_t* in_ChainLength = &s_One;
    const float* in_ChainFactor = &s_Half;
    Pose::Owned out_Pose;
    const Tovin::Skeleton* Skeleton = nullptr;

private:
    static constexpr glm::vec3 s_Zero = {0.0f, 0.0f, 0.0f};
    static constexpr glm::vec3 s_AxisZ = {0.0f, 0.0f, 1.0f};
    static constexpr glm::vec3 s_AxisY = {0.0f, 1.0f, 0.0f};
    static constexpr int32_t s_NoBone = -1;
    static constexpr int32_t s_One = 1;
    static constexpr float s_Half = 0.5f;
};

} // namespace Tovin::AnimationGraph
