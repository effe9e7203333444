/*
 * Turns the joint positions and actuator controls of the scene's MuJoCo models into named columns
 * and one row per root and step. BuildColumns must run first: it clears the per-model caches,
 * names the columns and fills the caches again, and RecordStep then appends values without names.
 * The two match by order alone, so both walk the scene view, the joints and the actuators in the
 * same way and apply the same choice of joints.
 */
#include "Tovin/Recording/Recorders/RobotRecorder.h"

#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Data {

namespace {

// One suffix per position value of the joint type, in MuJoCo's qpos order with the quaternion's w
// first. The list lengths 7, 4 and 1 must equal the counts in RecordStep, or names and values
// drift apart.
std::vector<const char*> Suffixes(int type)
{
    switch (type) {
    case mjJNT_FREE: return {"_x", "_y", "_z", "_qw", "_qx", "_qy", "_qz"};
    case mjJNT_BALL: return {"_qw", "_qx", "_qy", "_qz"};
    default: return {""};
    }
}

std::string ElementName(const mjModel* model, int type, int32_t id, const char* fallback)
{
    // An unnamed element gets its kind and index, so joint 3 becomes "joint_3".
    const char* name = mj_id2name(model, type, id);
    return name && *name ? std::string(name) : fmt::format("{}_{}", fallback, id);
}

// A label not yet used: the label itself, else "<label>_L<k>" for the smallest free k.
std::string UniqueLabel(const std::string& label, std::unordered_set<std::string>& used)
{
    std::string result = label;
    // Two roots of the same model that both have an actuator "hip" give "hip" and then "hip_L1".
    for (int k = 1; used.contains(result); ++k)
        result = fmt::format("{}_L{}", label, k);
    used.insert(result);
    return result;
}

} // namespace

bool RobotRecorder::RecordsRoot(const mjModel* model)
{
    if (RecordsAllJoints())
        return true;
    for (const uint32_t word : MaskOf(model).Words)
        if (word != 0)
            return true;
    return false;
}

std::vector<RobotRecorder::Root> RobotRecorder::Roots()
{
    std::vector<Root> roots;
    if (!m_OwnerScene)
        return roots;
    m_OwnerScene->GetAllEntitiesWith<MujocoSceneComponent>().Each([&](EntityHandle handle, MujocoSceneComponent& component) {
        MujocoSceneInstance* instance = component.Instance.Raw();
        if (!instance || !instance->GetModel() || !RecordsRoot(instance->GetModel()))
            return;
        roots.push_back({int64_t(uint64_t(Entity(handle, m_OwnerScene).GetUUID())), instance->GetModel(), instance->GetData()});
    });
    return roots;
}

const ActuatedJointMask& RobotRecorder::MaskOf(const mjModel* model)
{
    // Keyed by the model's address, which a later model may reuse, so BuildColumns empties the
    // cache. The returned reference survives further insertions, as unordered_map does not move
    // its elements.
    auto it = m_JointMaskCache.find(model);
    if (it == m_JointMaskCache.end())
        it = m_JointMaskCache.emplace(model, DataOrchestrator::BuildActuatedJointMask(model)).first;
    return it->second;
}

const std::vector<ActionRangeMap>& RobotRecorder::MapsOf(const mjModel* model)
{
    auto it = m_ActionMapCache.find(model);
    if (it == m_ActionMapCache.end())
        it = m_ActionMapCache.emplace(model, DataOrchestrator::BuildActionRangeMaps(model)).first;
    return it->second;
}

void RobotRecorder::BuildColumns()
{
    DataState& state = *m_ObserverState;
    state.ActionNames.clear();
    state.ObservationNames.clear();
    state.RawNames.clear();
    m_JointMaskCache.clear();
    m_ActionMapCache.clear();
    if (!m_OwnerScene)
        return;
    const std::vector<Root> roots = Roots();
    state.EntityCount = std::max<uint64_t>(1, roots.size());

    std::unordered_set<std::string> used;
    for (const Root& root : roots) {
        const mjModel* model = root.Model;
        const ActuatedJointMask& mask = MaskOf(model);
        MapsOf(model); // built here too, so recording allocates nothing
        // Where this root's actuators start in the shared list: after a first root with 6
        // actuators, actuator 2 of the second is at 6 + 2 = 8.
        const size_t base = state.ActionNames.size();
        for (int32_t a = 0; a < model->nu; ++a)
            state.ActionNames.push_back(ElementName(model, mjOBJ_ACTUATOR, a, "actuator"));
        for (int32_t j = 0; j < model->njnt; ++j) {
            const bool driven = mask.Test(j);
            if (!driven && !RecordsAllJoints())
                continue;
            const std::string jointName = ElementName(model, mjOBJ_JOINT, j, "joint");
            std::string label;
            if (driven) {
                // The lowest-numbered actuator on the joint lends its name; a second one on the
                // same joint still gets its own action column but no observation.
                for (int32_t a = 0; a < model->nu; ++a)
                    if (DataOrchestrator::DrivenJoint(model, a) == j) {
                        label = state.ActionNames[base + size_t(a)];
                        break;
                    }
            } else {
                // The hook sees real joint names; an unnamed joint keeps its "joint_<j>" fallback.
                const char* raw = mj_id2name(model, mjOBJ_JOINT, j);
                label = raw && *raw ? UndrivenJointLabel(raw) : jointName;
            }
            label = UniqueLabel(label, used);
            for (const char* suffix : Suffixes(model->jnt_type[j])) {
                state.ObservationNames.push_back(label + suffix);
                state.RawNames.push_back(jointName + suffix);
            }
        }
    }
}

void RobotRecorder::RecordStep(const StepContext&)
{
    if (!m_OwnerScene || !m_CurrentBatch)
        return;
    TimeSliceBuffer& batch = *m_CurrentBatch;
    m_OwnerScene->GetAllEntitiesWith<MujocoSceneComponent>().Each([&](EntityHandle handle, MujocoSceneComponent& component) {
        MujocoSceneInstance* instance = component.Instance.Raw();
        if (!instance || !instance->GetModel() || !instance->GetData() || !RecordsRoot(instance->GetModel()))
            return;
        const mjModel* model = instance->GetModel();
        const mjData* data = instance->GetData();
        AppendRowIdentity(batch, int64_t(uint64_t(Entity(handle, m_OwnerScene).GetUUID())));
        const ActuatedJointMask& mask = MaskOf(model);
        for (int32_t j = 0; j < model->njnt; ++j) {
            if (!RecordsAllJoints() && !mask.Test(j))
                continue;
            const int type = model->jnt_type[j];
            const int count = type == mjJNT_FREE ? 7 : type == mjJNT_BALL ? 4 : 1;
            // Joints take different numbers of values, so the address comes from the model: a
            // hinge after one free joint starts at 7, not at 1.
            const double* qpos = data->qpos + model->jnt_qposadr[j];
            batch.Observations.insert(batch.Observations.end(), qpos, qpos + count);
        }
        // An offset marks where a row ends: in an empty batch, two roots of 8 values each push 8
        // and 16.
        batch.ObservationOffsets.push_back(int32_t(batch.Observations.size()));
        const std::vector<ActionRangeMap>& maps = MapsOf(model);
        for (int32_t a = 0; a < model->nu; ++a) {
            float value = float(data->ctrl[a]);
            // An actuator without a map keeps its raw control.
            if (size_t(a) < maps.size())
                value = DataOrchestrator::MapControl(value, maps[size_t(a)]);
            batch.Actions.push_back(double(value));
        }
        batch.ActionOffsets.push_back(int32_t(batch.Actions.size()));
    });
}

} // namespace Tovin::Data
