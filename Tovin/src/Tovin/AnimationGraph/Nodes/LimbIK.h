#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "Tovin/AnimationGraph/Nodes/NodeBase.h"

namespace Tovin::AnimationGraph {

// Bends the chain of ChainLength bones ending at Bone so that the end of that bone reaches a model-space
// target: forward-and-backward reaching over the joint positions (at most 15 passes), then each bone turned,
// from the top of the chain down, towards its solved child. The chain stops at the skeleton's root and is
// rebuilt only when Bone or ChainLength changes. Only local rotations of the copied input pose change; a
// target that is not finite passes the pose through.
class LimbIK : public NodeProcessor {
public:
    static constexpr int MaxPasses = 15;

    LimbIK(UUID id, uint32_t boneCount);
    ~LimbIK() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;

    const Pose* in_Pose = nullptr;
    const glm::vec3* in_Target = &s_Zero;
    const int32_t* in_Bone = &s_NoBone;
    const int32_t* in_ChainLength = &s_One;
    Pose::Owned out_Pose;
    const Tovin::Skeleton* Skeleton = nullptr;
    int32_t ChainTip = -1;
    uint32_t ChainCount = 0; // the chain's bones and its end point
    std::vector<uint32_t> ChainBones;
    std::vector<float> ChainLengths;
    std::vector<glm::vec3> ChainPositions;

private:
    void BuildChain(uint32_t tip, int32_t length);

    int32_t m_BuiltLength = 0;
    static constexpr glm::vec3 s_Zero = {0.0f, 0.0f, 0.0f};
    static constexpr int32_t s_NoBone = -1;
    static constexpr int32_t s_One = 1;
};

} // namespace Tovin::AnimationGraph
