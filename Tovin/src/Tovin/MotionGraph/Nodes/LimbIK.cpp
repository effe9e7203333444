/*
 * Bends a chain of joints so that its end approaches a target, and lays the result over the
 * incoming pose. Process copies that pose, rebuilds the chain when its ends change, solves when an
 * input has moved far enough, and writes the stored solution on each call. RunAttempts solves on a
 * private mjData and only reads the live one. m_Solved links the two: changes clear it, and a
 * completed run sets it whether or not it converged.
 */
#include "Tovin/MotionGraph/Nodes/LimbIK.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <mujoco/mujoco.h>

#include "Tovin/MotionGraph/Nodes/JointStatesCopy.h"
#include "Tovin/MotionGraph/Nodes/SelectionNodes.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {

// 0.001, pi/180, 1e-6 and (pi/180)^2 in single precision, as the graph's floats carry them.
constexpr float PositionStep = 0.001f;
constexpr float AngleStepDegrees = 0.017453292f;
constexpr double PositionTolerance = 1.0000001111620804e-6;
constexpr double OrientationTolerance = 0.00030461742426268756;
constexpr double Improvement = double(0.001f);
constexpr double OrientationImprovement = double(0.017453292f);
constexpr int Attempts = 10;
constexpr int Iterations = 20;
constexpr int32_t RestartSeed = 4321;

// Two inputs differ when they are at least step apart; two NaNs are the same input, a NaN and a number are not.
bool Differs(float a, float b, float step)
{
    if (a == b || (std::isnan(a) && std::isnan(b)))
        return false;
    // The negated test makes a NaN difference count as a change. Equal infinities also subtract to
    // NaN, so the equality test above has to catch them first.
    return !(std::abs(a - b) < step);
}

bool Differs(const glm::vec3& a, const glm::vec3& b, float step)
{
    return Differs(a.x, b.x, step) || Differs(a.y, b.y, step) || Differs(a.z, b.z, step);
}

bool IsFinite(const glm::dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const glm::dquat& q) { return IsFinite(glm::dvec3(q.x, q.y, q.z)) && std::isfinite(q.w); }

} // namespace

LimbIK::LimbIK(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterInputStream(&in_JointStates, "in_JointStates");
    RegisterInputStream(&in_TargetPosition, "in_TargetPosition");
    RegisterInputStream(&in_SolveOrientation, "in_SolveOrientation");
    RegisterInputStream(&in_TargetOrientation, "in_TargetOrientation");
    RegisterInputStream(&in_PoleTarget, "in_PoleTarget");
    RegisterInputStream(&in_PoleWeight, "in_PoleWeight");
    RegisterInputStream(&in_ChainRoot, "in_ChainRoot");
    RegisterInputStream(&in_EndEffector, "in_EndEffector");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

LimbIK::~LimbIK()
{
    if (PrivateData)
        mj_deleteData(PrivateData);
}

void LimbIK::Init(const mjModel_* model, const mjData_* data)
{
    in_JointStates = BindJointStatesInput(*this, "in_JointStates");
    BindScalarInput(*this, in_TargetPosition, "in_TargetPosition");
    BindScalarInput(*this, in_SolveOrientation, "in_SolveOrientation");
    BindScalarInput(*this, in_TargetOrientation, "in_TargetOrientation");
    BindScalarInput(*this, in_PoleTarget, "in_PoleTarget");
    BindScalarInput(*this, in_PoleWeight, "in_PoleWeight");
    BindScalarInput(*this, in_ChainRoot, "in_ChainRoot");
    BindScalarInput(*this, in_EndEffector, "in_EndEffector");
    Model = model;
    LiveData = data;
    if (!Model)
        return;
    // The node owns this data, so a repeated Init must free the former one before making another.
    if (PrivateData)
        mj_deleteData(PrivateData);
    PrivateData = mj_makeData(Model);
    MujocoJointStates::SetRestPose(out_JointStates, Model);
}

bool LimbIK::InputsChanged() const
{
    if (!m_CachedTarget || !m_CachedSolveOrientation || !m_CachedOrientation || !m_CachedPole ||
        !m_CachedPoleWeight)
        return true;
    const float weight = *in_PoleWeight;
    // The comparison is with the values last accepted, not those of the last call, so slow drift
    // adds up: a target moving 0.0004 per call passes the 0.001 step on the third. The pole weight
    // has no step, and a change in in_JointStates alone starts no solve.
    return Differs(*in_TargetPosition, *m_CachedTarget, PositionStep) ||
           Differs(*in_PoleTarget, *m_CachedPole, PositionStep) ||
           Differs(*in_TargetOrientation, *m_CachedOrientation, AngleStepDegrees) ||
           ReadPin<bool>(in_SolveOrientation) != *m_CachedSolveOrientation ||
           (weight != *m_CachedPoleWeight && !(std::isnan(weight) && std::isnan(*m_CachedPoleWeight)));
}

void LimbIK::CacheInputs()
{
    m_CachedTarget = *in_TargetPosition;
    m_CachedSolveOrientation = ReadPin<bool>(in_SolveOrientation);
    m_CachedOrientation = *in_TargetOrientation;
    m_CachedPole = *in_PoleTarget;
    m_CachedPoleWeight = *in_PoleWeight;
}

float LimbIK::Process(float)
{
    CopyJointStates(in_JointStates, out_JointStates);

    const int32_t root = *in_ChainRoot, end = *in_EndEffector;
    if (m_CachedRoot != root || m_CachedEnd != end) {
        Chain.Build(Model, end, root);
        m_CachedRoot = root;
        m_CachedEnd = end;
        // An empty chain counts as solved, as there is nothing to run.
        m_Solved = Chain.Joints.empty();
    }
    if (InputsChanged()) {
        m_Solved = Chain.Joints.empty();
        CacheInputs();
    }
    if (!m_Solved && Model && LiveData && PrivateData)
        RunAttempts();

    // Needed on each call, even without a new solve, because the copy above has put the input's
    // values back into the chain's joints.
    double* positions = out_JointStates.Positions();
    for (size_t k = 0; k < Chain.QposAddresses.size(); k++) {
        const int32_t p = Chain.QposAddresses[k];
        if (p >= 0 && uint32_t(p) < out_JointStates.NQ)
            positions[p] = Chain.Solution[k];
    }
    double* velocities = out_JointStates.Velocities();
    // The copied velocities belong to the input's motion, not to the solution written over it.
    for (int32_t d : Chain.DofAddresses)
        if (d >= 0 && d < out_JointStates.NV)
            velocities[d] = 0.0;
    return 0.0f;
}

// Attempt 0 keeps the pose it is given. Later attempts move only limited hinge and slide joints,
// which have a single qpos entry and a range to draw from; other joints keep their given values.
void LimbIK::StartPose(const mjModel_* model, const JointChain& chain, int attempt, int32_t& randomState, double* qpos)
{
    // The same seed gives attempts 2 and 3 equal draws, which the opposite sign turns into
    // mirrored offsets around qpos0. From attempt 4 on the sequence runs on, so each starts from
    // further draws.
    if (attempt == 2 || attempt == 3)
        randomState = RestartSeed;
    auto draw = [&randomState]() {
        randomState = NextRandomState(randomState);
        return double(float(double(randomState) / 2147483647.0));
    };
    for (int32_t j : chain.Joints) {
        const int type = model->jnt_type[j];
        if (!model->jnt_limited[j] || (type != mjJNT_HINGE && type != mjJNT_SLIDE))
            continue;
        const int p = model->jnt_qposadr[j];
        const double lo = model->jnt_range[2 * j], hi = model->jnt_range[2 * j + 1];
        if (attempt == 1) {
            const double middle = (lo + hi) * 0.5;
            // Mirrors the joint about the middle of its range: in [-1, 3] the middle is 1, and 2.5
            // becomes -0.5.
            qpos[p] = middle - (qpos[p] - middle);
        } else if (attempt == 2 || attempt == 3) {
            const double sign = attempt == 2 ? 1.0 : -1.0;
            // Stays within a tenth of the range width around qpos0: a draw of 0.75 on a width of 2
            // shifts by 0.25 * 2 * 0.1 * 2 = 0.1. The clamp matters when qpos0 is near a limit.
            qpos[p] = std::clamp(model->qpos0[p] + sign * (draw() - 0.5) * 2.0 * 0.1 * (hi - lo), lo, hi);
        } else if (attempt >= 4) {
            qpos[p] = std::clamp(model->qpos0[p] + (draw() - 0.5) * 2.0 * 0.4 * (hi - lo), lo, hi);
        }
    }
}

// Up to ten solves from the start poses of StartPose; the first that converges ends them, otherwise the best is
// kept. While an input the solve would use is not finite nothing runs and the
// node stays unsolved: a finite input differs from the cached one and brings the solve back.
void LimbIK::RunAttempts()
{
    const bool solveOrientation = ReadPin<bool>(in_SolveOrientation);
    const float poleWeight = *in_PoleWeight;
    const IKTarget target = ToModelFrame(*in_TargetPosition, *in_TargetOrientation);
    glm::dvec3 polePoint(0.0);
    // The pole is read only when it has weight, so a non-finite pole target at weight 0 does not
    // block the solve.
    if (poleWeight > 0.0f)
        polePoint = ToModelFrame(*in_PoleTarget, glm::vec3(0.0f)).Position;
    if (!IsFinite(target.Position) || (solveOrientation && !IsFinite(target.Rotation)) ||
        !std::isfinite(poleWeight) || !IsFinite(polePoint))
        return;

    const mjModel* model = Model;
    mjData* data = PrivateData;
    Solves++;
    double bestPosition = std::numeric_limits<double>::max();
    double bestOrientation = std::numeric_limits<double>::max();
    int32_t random = RestartSeed;

    for (int attempt = 0; attempt < Attempts; attempt++) {
        // Reset for each attempt, because StartPose builds on the live pose and the attempt before
        // has changed these values.
        std::copy_n(LiveData->qpos, model->nq, data->qpos);
        std::fill_n(data->qvel, model->nv, 0.0);
        StartPose(model, Chain, attempt, random, data->qpos);

        const SolveResult r = Solve(model, data, Chain, target, solveOrientation, Iterations, PositionTolerance,
            OrientationTolerance, polePoint, poleWeight, ForwardPasses);
        const bool converged =
            r.Position <= PositionTolerance && (!solveOrientation || r.Orientation <= OrientationTolerance);
        // Position decides first, and orientation breaks near ties: against a best of 0.010 and
        // 0.5, a result of 0.0105 and 0.4 wins, being within 0.001 in position and more than
        // 0.0175 better in orientation.
        const bool better = r.Position < bestPosition - Improvement ||
                            (solveOrientation && r.Position < bestPosition + Improvement &&
                                r.Orientation < bestOrientation - OrientationImprovement);
        if (converged || better) {
            bestPosition = r.Position;
            bestOrientation = r.Orientation;
            for (size_t k = 0; k < Chain.QposAddresses.size(); k++)
                Chain.Solution[k] = data->qpos[Chain.QposAddresses[k]];
        }
        if (converged)
            break;
    }
    // Set even when no attempt converged, so an unreachable target costs one run and not one per
    // call.
    m_Solved = true;
}

} // namespace Tovin::MotionGraph
