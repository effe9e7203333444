/*
 * Solves a limb by damped least squares, moving the chain's joints in data->qpos until the end
 * effector meets its target. Each iteration measures the errors, stacks position, optional
 * orientation and optional pole rows into one Jacobian, inverts it through an SVD and tries the
 * step at shrinking lengths. Errors and Jacobians are read from what MuJoCo derives from qpos, so
 * a forward pass has to follow a change of qpos before either is used. The result stays in
 * data->qpos, and the caller gets the remaining squared errors.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <mujoco/mujoco.h>

#include "Tovin/MotionGraph/IK/PoleFrame.h"
#include "Tovin/MotionGraph/Nodes/LimbIK.h"

namespace Tovin::MotionGraph {

namespace {

constexpr double PoleTolerance = 0.0003046174150673521; // one degree, squared
// Compared with squared errors, so for position it means a distance of 0.01 length units.
constexpr double NearlySolved = 1e-4;
constexpr double TinySingularValue = 0.01;
constexpr double MaxDamping = 0.010000000000000002;
constexpr double CentringGain = 0.1;
// The step scales run 1, 1/2, 1/4 and so on down to 1/64.
constexpr int LineSearchTrials = 7;

bool IsRangedHingeOrSlide(const mjModel* model, int32_t joint)
{
    // Both types have a single position coordinate, so callers may use jnt_range as its lower and
    // upper bound. A ball joint's limit is on a rotation angle and can't be applied to one
    // quaternion component.
    const int type = model->jnt_type[joint];
    return model->jnt_limited[joint] && (type == mjJNT_HINGE || type == mjJNT_SLIDE);
}

// The chain's limited hinges and slides back inside their ranges.
void ClampToRanges(const mjModel* model, mjData* data, const JointChain& chain)
{
    for (int32_t j : chain.Joints) {
        if (!IsRangedHingeOrSlide(model, j))
            continue;
        mjtNum& q = data->qpos[model->jnt_qposadr[j]];
        q = std::clamp(q, model->jnt_range[2 * j], model->jnt_range[2 * j + 1]);
    }
}

// The pole row: how fast each chain degree of freedom swings the middle body's offset across the root-to-end
// axis about that axis, per radian, scaled by the pole weight. Zero for a degenerate geometry.
void FillPoleRow(const mjModel* model, const mjData* data, const JointChain& chain, float poleWeight,
    Eigen::MatrixXd& J, Eigen::Index row, std::vector<mjtNum>& midJacobian)
{
    J.row(row).setZero();
    const mjtNum* endPos = chain.EndIsSite ? data->site_xpos + 3 * chain.EndId : data->xpos + 3 * chain.EndId;
    const PoleFrame frame(data, chain, PointAt(endPos));
    if (!frame.HasMid)
        return;
    // The direction the middle body takes when it turns positively about the axis; its length is
    // that of MidAcross, as the two are at right angles.
    const glm::dvec3 t = glm::cross(frame.Axis, frame.MidAcross);
    if (glm::dot(t, t) <= PoleDegenerateLength2)
        return;
    const glm::dvec3 tangent = glm::normalize(t);
    // Dividing by the radius turns linear speed into angular speed: at 0.5 from the axis, 0.1
    // along the tangent is 0.2 radians.
    const double scale = double(poleWeight) / glm::length(frame.MidAcross);
    mj_jacBody(model, data, midJacobian.data(), nullptr, chain.MidBody);
    const int nv = model->nv;
    for (Eigen::Index k = 0; k < J.cols(); k++) {
        const int dof = chain.DofAddresses[size_t(k)];
        J(row, k) = scale * (tangent.x * midJacobian[dof] + tangent.y * midJacobian[nv + dof] +
                             tangent.z * midJacobian[2 * nv + dof]);
    }
}

} // namespace

LimbIK::SolveResult LimbIK::Solve(const mjModel_* model, mjData_* data, const JointChain& chain,
    const IKTarget& target, bool solveOrientation, int maxIterations, double positionTolerance,
    double orientationTolerance, const glm::dvec3& polePoint, float poleWeight, uint64_t& forwardPasses)
{
    // An empty chain returns at once with default errors, without a forward pass and with qpos
    // untouched.
    const Eigen::Index n = Eigen::Index(chain.DofAddresses.size());
    if (n == 0)
        return {};
    const bool usePole = poleWeight > 0.0f && chain.MidBody > 0;
    // Gives 3, 4, 6 or 7 rows: position first, then orientation, with the pole last. The error
    // vector e is read in the same order and must have as many entries.
    const Eigen::Index rows = 3 + (solveOrientation ? 3 : 0) + (usePole ? 1 : 0);
    const int nv = model->nv, nq = model->nq;
    const size_t jacobianSize = size_t(3 * nv);
    std::vector<mjtNum> translational(jacobianSize), rotational(jacobianSize), midJacobian(jacobianSize);
    std::vector<mjtNum> saved(static_cast<size_t>(nq)), velocity(static_cast<size_t>(nv));
    std::vector<double> e, trialE;
    // Sized once: each iteration refills them, so the decomposition reuses its storage.
    Eigen::MatrixXd J(rows, n);
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(rows, n, Eigen::ComputeThinU | Eigen::ComputeThinV);
    Eigen::VectorXd inverted, dq(n), centring(n);

    auto forward = [&]() {
        mj_fwdPosition(model, data);
        forwardPasses++;
    };

    for (int iteration = 0; iteration < maxIterations; iteration++) {
        forward();
        const IKErrors old = EvaluateErrors(data, chain, target, solveOrientation, polePoint, poleWeight, e);
        if (old.Position <= positionTolerance && (!solveOrientation || old.Orientation <= orientationTolerance) &&
            (!usePole || old.PoleAngle <= PoleTolerance))
            break;

        if (chain.EndIsSite)
            mj_jacSite(model, data, translational.data(), rotational.data(), chain.EndId);
        else
            mj_jacBody(model, data, translational.data(), rotational.data(), chain.EndId);
        for (Eigen::Index k = 0; k < n; k++) {
            const int dof = chain.DofAddresses[size_t(k)];
            for (int r = 0; r < 3; r++) {
                J(r, k) = translational[size_t(r * nv + dof)];
                if (solveOrientation)
                    J(3 + r, k) = rotational[size_t(r * nv + dof)];
            }
        }
        if (usePole)
            FillPoleRow(model, data, chain, poleWeight, J, rows - 1, midJacobian);

        svd.compute(J, Eigen::ComputeThinU | Eigen::ComputeThinV);
        const Eigen::VectorXd& sigma = svd.singularValues();
        // Eigen sorts singular values in decreasing order, so the last is the smallest.
        const double sigmaMin = sigma.size() > 0 ? sigma[sigma.size() - 1] : 0.0;
        // Damping stops a nearly singular pose from asking for huge joint steps. A smallest value
        // of 0.005 gives (1 - 0.25) * 0.01 = 0.0075, so its inverse is about 0.66 instead of 200.
        // Close to the target 1e-12 is enough to keep 0 / 0 out of the inverse while hardly
        // slowing the last steps.
        double damping = 0.0;
        if (old.Position < NearlySolved && (!solveOrientation || old.Orientation < NearlySolved))
            damping = 1e-12;
        else if (sigmaMin < TinySingularValue)
            damping = (1.0 - (sigmaMin / TinySingularValue) * (sigmaMin / TinySingularValue)) * MaxDamping;
        // The damped pseudo-inverse V diag(s / (s^2 + damping)) U^T, applied as its factors.
        inverted = sigma.array() / (sigma.array().square() + damping);
        const auto pseudoInverse = [&](const Eigen::VectorXd& v) -> Eigen::VectorXd {
            return svd.matrixV() * inverted.cwiseProduct(svd.matrixU().transpose() * v);
        };
        dq = pseudoInverse(Eigen::Map<const Eigen::VectorXd>(e.data(), rows));

        // Without a pole, limited hinges and slides drift towards the middle of their ranges where the task
        // leaves them free.
        centring.setZero();
        const double gain = usePole ? 0.0 : CentringGain;
        for (Eigen::Index k = 0; k < n; k++) {
            const int joint = model->dof_jntid[chain.DofAddresses[size_t(k)]];
            if (!IsRangedHingeOrSlide(model, joint))
                continue;
            // With a range of -1 to 2 and the joint at 1.5, the middle is 0.5 and the pull is (0.5
            // - 1.5) * 0.1 = -0.1.
            const double middle = (model->jnt_range[2 * joint] + model->jnt_range[2 * joint + 1]) / 2.0;
            centring[k] = (middle - data->qpos[model->jnt_qposadr[joint]]) * gain;
        }
        // Its projection onto the null space, (I - J+ J) z.
        dq += centring - pseudoInverse(J * centring);

        // The whole qpos is saved because mj_integratePos works on all of it; the zero velocities
        // below keep joints outside the chain still.
        std::copy_n(data->qpos, nq, saved.begin());
        double scale = 1.0;
        bool accepted = false;
        for (int trial = 0; trial < LineSearchTrials && !accepted; trial++) {
            std::fill(velocity.begin(), velocity.end(), 0.0);
            for (Eigen::Index k = 0; k < n; k++)
                velocity[size_t(chain.DofAddresses[size_t(k)])] = scale * dq[k];
            // A time of 1 makes the velocity a displacement. Integrating instead of adding is
            // needed because a ball or free joint has more position coordinates than degrees of
            // freedom.
            mj_integratePos(model, data->qpos, velocity.data(), 1.0);
            // Clamped before the forward pass, so a trial is judged on the pose it would leave
            // behind.
            ClampToRanges(model, data, chain);
            forward();
            const IKErrors next = EvaluateErrors(data, chain, target, solveOrientation, polePoint, poleWeight, trialE);
            // Lets orientation or pole improve while position stays about level: with a tolerance
            // of 1e-6, the squared position error may change by less than 4e-6. A closer position
            // is accepted whatever the other errors do.
            const bool positionHeld = std::abs(next.Position - old.Position) < 4.0 * positionTolerance;
            accepted = next.Position < old.Position ||
                       (solveOrientation && positionHeld && next.Orientation < old.Orientation - orientationTolerance) ||
                       (usePole && positionHeld && next.PoleAngle < old.PoleAngle - PoleTolerance);
            if (!accepted) {
                // The next, halved trial must start from the iteration's own pose, not from the
                // rejected one.
                std::copy(saved.begin(), saved.end(), data->qpos);
                scale *= 0.5;
            }
        }
        // No length helped, so another iteration would repeat the same search from the same pose.
        if (!accepted)
            break;
    }

    // After a rejected search qpos is restored but the derived data still belongs to the last
    // trial, so it is refreshed before the final measurement.
    forward();
    const IKErrors result = EvaluateErrors(data, chain, target, solveOrientation, polePoint, poleWeight, e);
    return {result.Position, result.Orientation};
}

} // namespace Tovin::MotionGraph
