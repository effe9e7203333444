#pragma once

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/AnimationGraph/Nodes/NodeBase.h"
#include "Tovin/NodeGraph/Triangulation.h"

namespace Tovin::AnimationGraph {

// One always-looping clip at a fixed point of its blend space. Its clip is resolved again only when the
// handle changes; without a clip it holds the bind pose with AnimationDuration 1.
class BlendSpaceVertex : public NodeProcessor {
public:
    BlendSpaceVertex(UUID id, uint32_t boneCount);
    ~BlendSpaceVertex() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;
    float GetAnimationDuration() override { return out_Pose->AnimationDuration; }
    float GetAnimationTime() override { return Time; }
    void SetAnimationTime(float time) override;

    void RefreshClip();
    bool IsSynchronized() const { return ReadPin<bool>(in_Synchronize); }

    const int64_t* in_Animation = &s_NoAnimation;
    const uint8_t* in_Synchronize = &s_True;
    Pose::Owned out_Pose;
    float X = 0.0f;
    float Y = 0.0f;
    ClipSampler Sampler;
    float Time = 0.0f;
    float PreviousTime = 0.0f;

private:
    static constexpr int64_t s_NoAnimation = 0;
    static constexpr uint8_t s_True = 1;
};

// Blends the clips of its vertices by a 2D point that follows (in_X, in_Y) at the lerp rates: one vertex, the
// two ends of a segment, or the three of a Delaunay triangle (the closest triangle when none contains the
// point, the closest segment when the vertices are on one line). Weights are found again only while the
// point moves; vertices entering a blend restart, or take the blend's time when synchronised.
class BlendSpace : public NodeProcessor {
public:
    BlendSpace(UUID id, uint32_t boneCount);
    ~BlendSpace() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;
    float GetAnimationDuration() override { return out_Pose->AnimationDuration; }
    float GetAnimationTime() override { return out_Pose->AnimationTime; }
    void SetAnimationTime(float time) override;

    const float* in_X = &s_Zero;
    const float* in_Y = &s_Zero;
    Pose::Owned out_Pose;
    std::vector<Tovin::Triangulation::Triangle> Triangulation; // empty below three vertices or on one line
    std::vector<std::unique_ptr<BlendSpaceVertex>> Vertices;
    std::array<int32_t, 3> Active{-1, -1, -1}; // the vertices the last frame played, by weight slot
    float LerpSecondsPerUnitX = 0.0f;
    float LerpSecondsPerUnitY = 0.0f;
    float SmoothedX = std::numeric_limits<float>::lowest(); // lowest: not set yet
    float SmoothedY = std::numeric_limits<float>::lowest();
    std::array<float, 3> Weights{};
    const Tovin::Skeleton* Skeleton = nullptr;

private:
    bool InputsMoved() const { return *in_X != SmoothedX || *in_Y != SmoothedY; }
    void FollowInputs(float timestep);
    void FindWeights();
    bool IsEntering(int32_t vertex) const;
    void PlayOne(int32_t v, float timestep);
    void BlendTwo(int32_t v, int32_t u, float wv, float wu, float timestep);
    void BlendThree(std::array<int32_t, 3> index, std::array<float, 3> w, float timestep);

    std::array<int32_t, 3> m_Candidates{-1, -1, -1}; // the vertices the last search weighed, by slot
    std::vector<glm::vec2> m_Points;                  // the vertices' positions in list order, from three on

    static constexpr float s_Zero = 0.0f;
};

} // namespace Tovin::AnimationGraph
