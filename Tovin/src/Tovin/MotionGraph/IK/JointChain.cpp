/*
 * Finds which joints a limb solve may move by walking MuJoCo's body tree from an end effector up
 * through its parents. Build takes one flag per joint from ActuatedJoints, which in turn expands
 * tendons through CollectTendonJoints. The walk gathers its lists end first and then reverses
 * them, so what follows the reversal can count on root-first order.
 */
#include "Tovin/MotionGraph/IK/JointChain.h"

#include <algorithm>
#include <cmath>

#include <mujoco/mujoco.h>

namespace Tovin::MotionGraph {

namespace {

constexpr int MuscleBias = 2;
constexpr int AffineBias = 1;
constexpr int JointTransmission = 0;
constexpr int TendonTransmission = 3;
constexpr int JointWrap = 1;
constexpr double BiasEpsilon = 1e-6;

// The body a body-or-site index stands for, or -1 when it names nothing.
int32_t BodyOf(const mjModel* model, int32_t index)
{
    // Body 0 is the world, so 0 is refused along with negative indices. With 10 bodies and 3
    // sites, index 9 is a body, 12 is site 2 and 13 gives -1.
    if (index <= 0)
        return -1;
    if (index < model->nbody)
        return index;
    const int64_t site = int64_t(index) - model->nbody;
    return site < model->nsite ? model->site_bodyid[site] : -1;
}

} // namespace

std::vector<std::pair<int32_t, double>> JointChain::CollectTendonJoints(const mjModel_* model, int32_t tendon)
{
    std::vector<std::pair<int32_t, double>> joints;
    if (!model || tendon < 0 || tendon >= model->ntendon)
        return joints;
    const int begin = model->tendon_adr[tendon];
    for (int w = begin; w < begin + model->tendon_num[tendon]; w++) {
        // Wraps of other types, such as the sites of a spatial tendon, hold no joint id in
        // wrap_objid.
        if (w >= 0 && w < model->nwrap && model->wrap_type[w] == JointWrap)
            joints.emplace_back(model->wrap_objid[w], model->wrap_prm[w]);
    }
    return joints;
}

std::vector<bool> JointChain::ActuatedJoints(const mjModel_* model)
{
    std::vector<bool> actuated(model ? size_t(model->njnt) : 0, false);
    if (!model)
        return actuated;
    auto add = [&](int32_t joint) {
        if (joint >= 0 && joint < model->njnt)
            actuated[size_t(joint)] = true;
    };
    for (int i = 0; i < model->nu; i++) {
        const int biasType = model->actuator_biastype[i];
        if (biasType == MuscleBias)
            continue;
        const int target = model->actuator_trnid[2 * i];
        if (model->actuator_trntype[i] == TendonTransmission) {
            for (const auto& [joint, coefficient] : CollectTendonJoints(model, target))
                add(joint);
        } else if (model->actuator_trntype[i] == JointTransmission) {
            const mjtNum* bias = model->actuator_biasprm + size_t(i) * mjNBIAS;
            // MuJoCo's position servo has the bias (0, -kp, -kv) and its velocity servo (0, 0,
            // -kv). So (0, -100, -5) and a motor's zeros are taken, while (0, 0, -5) is refused.
            const double b1 = biasType == AffineBias ? bias[1] : 0.0;
            const double b2 = biasType == AffineBias ? bias[2] : 0.0;
            // A position servo or a plain motor; a pure velocity servo holds no pose.
            if (std::abs(b1) > BiasEpsilon || !(std::abs(b2) > BiasEpsilon))
                add(target);
        }
    }
    return actuated;
}

void JointChain::Build(const mjModel_* model, int32_t endEffector, int32_t chainRoot)
{
    *this = JointChain();
    if (!model || endEffector <= 0)
        return;
    EndIsSite = endEffector >= model->nbody;
    EndId = EndIsSite ? int32_t(int64_t(endEffector) - model->nbody) : endEffector;
    const int32_t start = BodyOf(model, endEffector);
    // EndIsSite and EndId are already written here, so an index past the last site needs a second
    // reset.
    if (start < 0) {
        *this = JointChain();
        return;
    }
    const int32_t rootBody = std::max(BodyOf(model, chainRoot), 0);
    const std::vector<bool> actuated = ActuatedJoints(model);

    // Collected from the end effector, then reversed as a whole to run root side first.
    for (int32_t body = start; body > 0 && body < model->nbody; body = model->body_parentid[body]) {
        // Listed before its joints are tested. A body without joints passes the test and the walk
        // goes on through it.
        Bodies.push_back(body);
        const int first = model->body_jntadr[body], count = model->body_jntnum[body];
        bool allActuated = true;
        for (int j = first; j < first + count; j++)
            allActuated = allActuated && j >= 0 && j < model->njnt && actuated[size_t(j)];
        if (!allActuated)
            break;
        for (int j = first; j < first + count; j++) {
            // A joint's coordinates end where the next joint's begin: with a free joint at 0 and a
            // hinge at 7, the first yields addresses 0 to 6.
            const int qEnd = j + 1 < model->njnt ? model->jnt_qposadr[j + 1] : model->nq;
            for (int a = model->jnt_qposadr[j]; a < qEnd; a++)
                if (a >= 0 && a < model->nq)
                    QposAddresses.push_back(a);
            const int dEnd = j + 1 < model->njnt ? model->jnt_dofadr[j + 1] : model->nv;
            for (int a = model->jnt_dofadr[j]; a < dEnd; a++)
                if (a >= 0 && a < model->nv)
                    DofAddresses.push_back(a);
            Joints.push_back(j);
        }
        // Tested after the joints are taken, so the root body's own joints belong to the chain.
        if (rootBody > 0 && body == rootBody)
            break;
    }
    std::reverse(Joints.begin(), Joints.end());
    // A ball joint at 7 to 10 ends up as 10, 9, 8, 7, so a reader must pair values by address, not
    // by assumed component order.
    std::reverse(QposAddresses.begin(), QposAddresses.end());
    std::reverse(DofAddresses.begin(), DofAddresses.end());
    std::reverse(Bodies.begin(), Bodies.end());

    if (rootBody > 0 && std::find(Bodies.begin(), Bodies.end(), rootBody) != Bodies.end())
        RootBody = rootBody;
    // Four bodies give index 2, the one nearer the end effector; a single body is its own middle.
    if (!Bodies.empty())
        MidBody = Bodies[Bodies.size() / 2];
    Solution.assign(QposAddresses.size(), 0.0);
}

} // namespace Tovin::MotionGraph
