#pragma once

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "Tovin/MotionGraph/Nodes/MotionSampler.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"
#include "Tovin/NodeGraph/Triangulation.h"

namespace Tovin::MotionGraph {

// One looping clip at a fixed point of its blend space. Its motion is looked up again only when the
// handle changes; without a clip it holds the rest pose with MotionDuration 1.
class BlendSpaceVertex : public NodeProcessor {
public:
    BlendSpaceVertex(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;
    float GetMotionDuration() override { return out_JointStates.MotionDuration; }
    float GetMotionTime() override { return Time; }
    void SetTime(float time) override;

    void RefreshMotion();
    bool IsSynchronized() const { return ReadPin<bool>(in_Synchronize); }

    const int64_t* in_Motion = &s_NoMotion;
    const uint8_t* in_Synchronize = &s_True;
    JointStates out_JointStates;
    float X = 0.0f;
    float Y = 0.0f;
    MotionSampler Sampler;
    const mjModel_* Model = nullptr;
    float Time = 0.0f;
    float PreviousTime = 0.0f;

private:
    static constexpr int64_t s_NoMotion = 0;
    static constexpr uint8_t s_True = 1;
};

using Triangulation::ClosestPoint;
using Triangulation::ClosestPointOnTriangle;

// Blends the clips of its vertices by a 2D point that follows (in_X, in_Y) at the lerp rates: one vertex, the
// two ends of a segment, or the three of a Delaunay triangle (the closest triangle when none contains the
// point, the closest segment when the vertices are on one line). Weights are found again only while the
// point moves; vertices entering a blend restart, or take the blend's time when synchronised.
class BlendSpace : public NodeProcessor {
public:
    BlendSpace(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;
    float GetMotionDuration() override { return out_JointStates.MotionDuration; }
    float GetMotionTime() override { return out_JointStates.MotionTimePos; }
    void SetTime(float time) override;

    void FollowInputs(float timestep);
    void BlendOneVertex(int32_t i, float timestep);
    void BlendTwoVertices(int32_t i, int32_t j, float wi, float wj, float timestep);
    void BlendThreeVertices(int32_t a, int32_t b, int32_t c, float wa, float wb, float wc, float timestep);

    const float* in_X = &s_Zero;
    const float* in_Y = &s_Zero;
    JointStates out_JointStates;
    std::vector<Triangulation::Triangle> Triangles;
    std::vector<std::unique_ptr<BlendSpaceVertex>> Vertices;
    std::array<int32_t, 3> ActiveVertices{-1, -1, -1};
    float LerpSecondsPerUnitX = 0.0f;
    float LerpSecondsPerUnitY = 0.0f;
    float SampleX = std::numeric_limits<float>::lowest();
    float SampleY = std::numeric_limits<float>::lowest();
    std::array<float, 3> Weights{};
    const mjModel_* Model = nullptr;

private:
    bool IsNew(int32_t vertex) const;
    bool InputsMoved() const { return *in_X != SampleX || *in_Y != SampleY; }
    void FindThreeVertexWeights();

    std::array<int32_t, 3> m_Candidates{-1, -1, -1}; // the vertices the last search weighed, by role
    std::vector<glm::vec2> m_Points;                  // the vertices' positions in list order, from three on

    static constexpr float s_Zero = 0.0f;
};

} // namespace Tovin::MotionGraph
