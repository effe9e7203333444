/*
 * Works out from a MuJoCo model which joint each actuator moves, and builds two lookups on that: a
 * bit mask of driven joints and a per-actuator map from control range to joint range. DrivenJoint
 * is the shared step, going through FindTendonJoint for tendons. The model is only read.
 */
#include "Tovin/Recording/Recorders/DataOrchestrator.h"

#include <mujoco/mujoco.h>

namespace Tovin::Data::DataOrchestrator {

int32_t FindTendonJoint(const mjModel* model, int32_t tendon)
{
    if (tendon < 0 || tendon >= model->ntendon || model->tendon_num[tendon] < 1)
        return -1;
    const int32_t first = model->tendon_adr[tendon];
    // A tendon's path is a run of wrap entries starting at its address. One that passes only
    // through sites or geoms has no joint entry and gives -1.
    for (int32_t w = first; w < first + model->tendon_num[tendon]; ++w)
        if (model->wrap_type[w] == mjWRAP_JOINT && model->wrap_objid[w] >= 0 && model->wrap_objid[w] < model->njnt)
            return model->wrap_objid[w];
    return -1;
}

int32_t DrivenJoint(const mjModel* model, int32_t actuator)
{
    // MuJoCo stores two ids per actuator; the first is the joint or tendon.
    const int32_t target = model->actuator_trnid[2 * actuator];
    switch (model->actuator_trntype[actuator]) {
    case mjTRN_JOINT: return target >= 0 && target < model->njnt ? target : -1;
    case mjTRN_TENDON: return FindTendonJoint(model, target);
    default: return -1;
    }
}

ActuatedJointMask BuildActuatedJointMask(const mjModel* model)
{
    ActuatedJointMask mask;
    mask.Bits = model->njnt;
    // Rounded up to whole words: 33 joints need 2, and joint 32 is bit 0 of the second.
    mask.Words.assign((size_t(model->njnt) + 31) / 32, 0u);
    for (int32_t a = 0; a < model->nu; ++a)
        if (const int32_t joint = DrivenJoint(model, a); joint >= 0)
            mask.Words[size_t(joint) / 32] |= 1u << (uint32_t(joint) % 32);
    return mask;
}

std::vector<ActionRangeMap> BuildActionRangeMaps(const mjModel* model)
{
    std::vector<ActionRangeMap> maps(size_t(model->nu));
    for (int32_t a = 0; a < model->nu; ++a) {
        const float ctrlLo = float(model->actuator_ctrlrange[2 * a]);
        const float ctrlHi = float(model->actuator_ctrlrange[2 * a + 1]);
        // Written as a negated comparison so that a NaN range is skipped too. Skipped actuators
        // keep a disabled entry, so the index still matches the actuator.
        if (!model->actuator_ctrllimited[a] || !(ctrlHi - ctrlLo > 1e-6f))
            continue;
        const int32_t joint = DrivenJoint(model, a);
        if (joint < 0)
            continue;
        const int type = model->jnt_type[joint];
        const float jointLo = float(model->jnt_range[2 * joint]);
        const float jointHi = float(model->jnt_range[2 * joint + 1]);
        if ((type != mjJNT_SLIDE && type != mjJNT_HINGE) || !model->jnt_limited[joint] || !(jointHi - jointLo > 1e-6f))
            continue;
        maps[size_t(a)] = {true, ctrlLo, ctrlHi, jointLo, jointHi};
    }
    return maps;
}

float MapControl(float value, const ActionRangeMap& map)
{
    if (!map.Enabled)
        return value;
    const float x = value > map.CtrlMax ? map.CtrlMax : value < map.CtrlMin ? map.CtrlMin : value;
    // Controls -1 to 1 onto joint 0 to 0.8 turn 0.5 into 0.75 x 0.8 = 0.6. Enabled maps from
    // BuildActionRangeMaps have a width above 1e-6, so the division holds.
    return (x - map.CtrlMin) / (map.CtrlMax - map.CtrlMin) * (map.JointMax - map.JointMin) + map.JointMin;
}

} // namespace Tovin::Data::DataOrchestrator
