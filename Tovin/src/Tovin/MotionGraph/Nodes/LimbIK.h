#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "Tovin/MotionGraph/IK/IKErrors.h"
#include "Tovin/MotionGraph/IK/JointChain.h"
#include "Tovin/MotionGraph/IK/ModelFrame.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

// Bends the actuated chain from ChainRoot to EndEffector (a body or a site) so that the end effector reaches
// TargetPosition (engine space, relative to the robot origin), with SolveOrientation also TargetOrientation
// (Euler degrees), and with a PoleWeight above 0 turns the chain's middle body towards PoleTarget. The chain's
// positions become the solution, their velocities 0; every other entry passes through. The solve runs on a
// private copy of the live data, only when an input moved beyond its tolerance, and never while an input it
// would use is not finite; in between the stored solution is written again.
class LimbIK : public NodeProcessor {
public:
    LimbIK(UUID id, uint32_t nq, uint32_t nv);
    ~LimbIK() override;
    LimbIK(const LimbIK&) = delete;
    LimbIK& operator=(const LimbIK&) = delete;

    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    struct SolveResult {
        double Position = 0.0;    // squared position error of the final state
        double Orientation = 0.0; // squared orientation error, 0 unless solved
    };

    // Damped least squares on data from its current qpos, at most maxIterations steps, each followed by a
    // halving line search of up to 7 trials; limited hinges and slides are kept in range and, without a pole,
    // drawn towards their range's middle in the Jacobian's null space. The final state stays in data.
    // forwardPasses counts the mj_fwdPosition calls.
    static SolveResult Solve(const mjModel_* model, mjData_* data, const JointChain& chain, const IKTarget& target,
        bool solveOrientation, int maxIterations, double positionTolerance, double orientationTolerance,
        const glm::dvec3& polePoint, float poleWeight, uint64_t& forwardPasses);

    // Moves the live pose in qpos to the start of an attempt (0 to 9): attempt 0 keeps it, 1 mirrors each joint
    // about the middle of its range, 2 and 3 offset it slightly either way around the default pose from the
    // restarted generator, later ones further from where the generator goes on. Only limited hinges and slides
    // move, the joints whose range is an interval of their one coordinate.
    static void StartPose(const mjModel_* model, const JointChain& chain, int attempt, int32_t& randomState,
        double* qpos);

    // The errors of the pose held in data (its frames already computed), and the error vector the solver drives
    // to zero: the position difference, then with the orientation the rotation vector taking the end effector's
    // orientation onto the target's, then while the pole is active (weight above 0 and a middle body) the pole
    // weight times the signed angle about the root-to-end axis that turns the middle body towards the pole
    // point. A degenerate pole geometry gives a zero pole angle.
    static IKErrors EvaluateErrors(const mjData_* data, const JointChain& chain, const IKTarget& target,
        bool solveOrientation, const glm::dvec3& polePoint, float poleWeight, std::vector<double>& errorVector);

    const JointStates* in_JointStates = nullptr;
    const glm::vec3* in_TargetPosition = &s_DefaultVector;
    const PinStorage<bool>* in_SolveOrientation = &s_DefaultFlag;
    const glm::vec3* in_TargetOrientation = &s_DefaultVector;
    const glm::vec3* in_PoleTarget = &s_DefaultVector;
    const float* in_PoleWeight = &s_DefaultWeight;
    const int32_t* in_ChainRoot = &s_DefaultIndex;
    const int32_t* in_EndEffector = &s_DefaultIndex;
    JointStates out_JointStates;
    JointChain Chain;
    const mjModel_* Model = nullptr;
    const mjData_* LiveData = nullptr;
    mjData_* PrivateData = nullptr;

    // For tests and benchmarks: solves run (each up to 10 attempts) and mj_fwdPosition calls made.
    uint32_t Solves = 0;
    uint64_t ForwardPasses = 0;

private:
    static inline const glm::vec3 s_DefaultVector = {0.0f, 0.0f, 0.0f};
    static constexpr PinStorage<bool> s_DefaultFlag = 0;
    static constexpr float s_DefaultWeight = 0.0f;
    static constexpr int32_t s_DefaultIndex = -1;

    bool InputsChanged() const;
    void CacheInputs();
    void RunAttempts();

    std::optional<int32_t> m_CachedRoot;
    std::optional<int32_t> m_CachedEnd;
    std::optional<glm::vec3> m_CachedTarget;
    std::optional<bool> m_CachedSolveOrientation;
    std::optional<glm::vec3> m_CachedOrientation;
    std::optional<glm::vec3> m_CachedPole;
    std::optional<float> m_CachedPoleWeight;
    bool m_Solved = false;
};

} // namespace Tovin::MotionGraph
