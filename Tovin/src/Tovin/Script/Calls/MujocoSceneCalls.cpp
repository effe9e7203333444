/*
 * Answers script calls about an entity's MuJoCo scene by turning the entity ID into a component
 * and a live instance, checking the arguments and then reading or changing that instance. Nearly
 * every row opens a ScriptCall under its own name and resolves the entity through FindMujocoScene.
 * Rows that index model or data arrays themselves go through Simulation(), which is null without a
 * compiled model, while rows that call instance helpers or read its plain fields test Instance
 * alone. Actuator rows look up the actuator in the scene asset and hand it the instance. No state
 * is kept here between calls.
 */
#include <cmath>

#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "InternalCalls.g.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Script/Calls/MujocoSceneTarget.h"
#include "Tovin/Script/ScriptCall.h"

// The MuJoCo scene rows: names, joints, bodies, sites and contacts of the entity's live instance, read
// straight from its model and data, and the actuators of its scene asset. Without an instance (or one
// without a compiled model) a row gives its default silently; so does an index out of range or an unknown
// name. Vectors and orientations in the engine frame are turned by the MuJoCo-to-engine rotation, without
// the root's offset.
namespace Tovin::InternalCalls {

namespace {

// Taking int64_t lets both signed and unsigned 32-bit indices arrive unchanged: -1 fails the first
// test, and 4294967295 fails the second instead of wrapping to a negative number.
bool Below(int64_t index, int count) { return index >= 0 && index < count; }

// Narrows three consecutive MuJoCo doubles to floats; v must point at no fewer than three values.
glm::vec3 Vec3(const double* v) { return {float(v[0]), float(v[1]), float(v[2])}; }

// Shared by the body, joint, geom and site lookups, which differ only in the mjOBJ type. The
// result is an index into the model's arrays for that type, so it holds for this compiled model
// only. An unknown name comes back from mj_name2id as -1, the same value as a missing component, a
// null name or no simulation.
int32_t NameToID(const char* callName, uint64_t entityID, const Brenn::String& name, int type)
{
    ScriptCall call(callName);
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component || !call.NotNull(name, "name"))
        return -1;
    const MujocoSceneInstance* simulation = target.Simulation();
    return simulation ? mj_name2id(simulation->GetModel(), type, std::string(name).c_str()) : -1;
}

// The actuator of that ID in the component's scene asset; null when the asset is not loaded (missing
// says whether it was) or the ID is not in its list.
const MujocoActuator* FindActuator(const MujocoSceneTarget& target, int32_t actuatorID, Ref<MujocoSceneAsset>& asset,
                                   bool& missing)
{
    // Writing the reference into the caller's variable keeps the asset held while the caller uses
    // the returned actuator pointer. target.Component must not be null here. With 12 actuators,
    // IDs 0 to 11 give a pointer; 12 and -1 give null with missing still false.
    asset = MujocoSceneAsset::Find(target.Component->MujocoScene);
    missing = !asset;
    if (!asset || actuatorID < 0 || size_t(actuatorID) >= asset->Actuators.size())
        return nullptr;
    return &asset->GetActuator(size_t(actuatorID));
}

// The two actuator reads call this when the scene asset itself was not found. An ID outside a
// loaded asset's list does not lead here and stays silent.
void ReportMissingActuator(int32_t actuatorID)
{
    TV_CORE_ERROR_TAG("ScriptEngine", "Could not find Mujoco Actuator with ID={}", actuatorID);
}

// A body query through the instance's helper; the out vector is not written without an instance.
template <typename T, typename Read>
void ReadBody(const char* name, uint64_t entityID, T* out, const char* role, Read read)
{
    // Only Instance is tested, so read can be handed an instance that has no compiled model. The
    // out pointer is checked after the instance, so a null one goes unnoticed while there is no
    // instance.
    ScriptCall call(name);
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (target.Instance && call.NotNull(out, role))
        *out = read(*target.Instance);
}

// values[i] := data[indices[i]] for an index below size, else 0; count elements each side.
void ReadJointValues(const char* name, uint64_t entityID, const uint32_t* indices, int32_t count, float* values,
                     bool velocities)
{
    // The arguments are checked before the simulation is looked for, so a bad count or null array
    // is caught even when nothing is simulating. Every early return leaves values as the script
    // passed it.
    ScriptCall call(name);
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component)
        return;
    if (count < 0) {
        call.ReportWarning(fmt::format("argument 'count' is negative ({})", count));
        return;
    }
    // A count of zero may come with null arrays, since the loop then touches neither.
    if (count > 0 && (!call.NotNull(indices, "indices") || !call.NotNull(values, "values")))
        return;
    const MujocoSceneInstance* simulation = target.Simulation();
    if (!simulation)
        return;
    const mjModel* model = simulation->GetModel();
    const double* data = velocities ? simulation->GetData()->qvel : simulation->GetData()->qpos;
    // Positions and velocities have different sizes, because a free joint takes 7 values in qpos
    // but 6 in qvel. A model with one free joint and 12 hinges has nq 19 and nv 18, so index 18
    // reads a position but gives 0 as a velocity. Indices must therefore come from the address
    // call that matches the array.
    const int size = velocities ? model->nv : model->nq;
    for (int32_t i = 0; i < count; i++)
        values[i] = Below(indices[i], size) ? float(data[indices[i]]) : 0.0f;
}

// The start of a free joint's values in the default pose (keyframe 0, else qpos0) when the joint is free
// and its `span` values lie within qpos; null otherwise.
const double* DefaultFreeJointPose(const MujocoSceneInstance* simulation, uint32_t joint, int span)
{
    if (!simulation)
        return nullptr;
    const mjModel* model = simulation->GetModel();
    // The range test has to stand first, as the type lookup indexes the joint arrays. Hinge, slide
    // and ball joints are turned away because their values do not have the position and quaternion
    // layout the callers read.
    if (!Below(joint, model->njnt) || model->jnt_type[joint] != mjJNT_FREE)
        return nullptr;
    const int address = model->jnt_qposadr[joint];
    // The last value read is at address + span - 1. With address 0 and span 7 that is index 6, so
    // nq must be at least 7.
    if (address < 0 || address + span - 1 >= model->nq)
        return nullptr;
    // key_qpos stores the keyframes one after another, nq values each, so its start is keyframe 0
    // and the joint's address applies to it just as it does to qpos0. The result points into the
    // model and is valid only as long as the model is.
    const double* pose = model->nkey > 0 && model->key_qpos ? model->key_qpos : model->qpos0;
    return pose + address;
}

} // namespace

int32_t MujocoSceneComponent_GetActuator(uint64_t entityID, Brenn::String name)
{
    ScriptCall call("MujocoSceneComponent_GetActuator");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    // The handle is tested before the asset is looked up, so a component with no valid scene asset
    // gives -1 without a search.
    if (!target.Component || !call.NotNull(name, "name") || !AssetManager::IsAssetHandleValid(target.Component->MujocoScene))
        return -1;
    Ref<MujocoSceneAsset> asset = MujocoSceneAsset::Find(target.Component->MujocoScene);
    const MujocoActuator* actuator = asset ? asset->FindActuator(std::string(name)) : nullptr;
    // The other actuator calls use this number as a position in the asset's actuator list, so Id
    // has to match that position for them to reach the same actuator.
    return actuator ? actuator->Id : -1;
}

double MujocoSceneComponent_Actuator_GetValue(uint64_t entityID, int32_t actuatorID)
{
    ScriptCall call("MujocoSceneComponent_Actuator_GetValue");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component)
        return 0.0;
    // Declared outside the lookup so that the asset stays referenced until the actuator has been
    // read; the pointer from FindActuator relies on it.
    Ref<MujocoSceneAsset> asset;
    bool missing = false;
    const MujocoActuator* actuator = FindActuator(target, actuatorID, asset, missing);
    if (missing)
        ReportMissingActuator(actuatorID);
    // Only the actuator is tested, so the Ref passed on may be made from a null instance. Without
    // an actuator the value is 0.0, which a script can't tell from a real zero.
    return actuator ? actuator->GetValue(Ref<MujocoSceneInstance>(target.Instance)) : 0.0;
}

void MujocoSceneComponent_Actuator_SetValue(uint64_t entityID, int32_t actuatorID, double value)
{
    ScriptCall call("MujocoSceneComponent_Actuator_SetValue");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    // NaN and infinity stop here, before the actuator or the instance sees them.
    if (!target.Component || !call.Finite(value, "value"))
        return;
    Ref<MujocoSceneAsset> asset;
    bool missing = false;
    if (const MujocoActuator* actuator = FindActuator(target, actuatorID, asset, missing))
        actuator->SetValue(value, Ref<MujocoSceneInstance>(target.Instance));
}

void MujocoSceneComponent_Actuator_SetIK(uint64_t entityID, int32_t actuatorID, int32_t useIK)
{
    ScriptCall call("MujocoSceneComponent_Actuator_SetIK");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component)
        return;
    Ref<MujocoSceneAsset> asset;
    bool missing = false;
    // The setting is made through the asset's actuator but is passed the instance, as in the value
    // calls. Any nonzero useIK counts as true, the convention for booleans in these calls.
    if (const MujocoActuator* actuator = FindActuator(target, actuatorID, asset, missing))
        actuator->SetIK(useIK != 0, Ref<MujocoSceneInstance>(target.Instance));
}

int32_t MujocoSceneComponent_Actuator_UsesIK(uint64_t entityID, int32_t actuatorID)
{
    ScriptCall call("MujocoSceneComponent_Actuator_UsesIK");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component)
        return 0;
    Ref<MujocoSceneAsset> asset;
    bool missing = false;
    const MujocoActuator* actuator = FindActuator(target, actuatorID, asset, missing);
    if (missing)
        ReportMissingActuator(actuatorID);
    // The conditional covers the whole test, so a missing actuator and one that does not use IK
    // both give 0.
    return actuator && actuator->UsesIK(Ref<MujocoSceneInstance>(target.Instance)) ? 1 : 0;
}

int32_t MujocoSceneComponent_GetBodyID(uint64_t entityID, Brenn::String name)
{
    return NameToID("MujocoSceneComponent_GetBodyID", entityID, name, mjOBJ_BODY);
}

int32_t MujocoSceneComponent_GetJointID(uint64_t entityID, Brenn::String name)
{
    return NameToID("MujocoSceneComponent_GetJointID", entityID, name, mjOBJ_JOINT);
}

int32_t MujocoSceneComponent_GetGeomID(uint64_t entityID, Brenn::String name)
{
    return NameToID("MujocoSceneComponent_GetGeomID", entityID, name, mjOBJ_GEOM);
}

int32_t MujocoSceneComponent_GetSiteID(uint64_t entityID, Brenn::String name)
{
    return NameToID("MujocoSceneComponent_GetSiteID", entityID, name, mjOBJ_SITE);
}

int32_t MujocoSceneComponent_GetFreeJointID(uint64_t entityID)
{
    ScriptCall call("MujocoSceneComponent_GetFreeJointID");
    const MujocoSceneInstance* simulation = FindMujocoScene(call, entityID).Simulation();
    if (!simulation)
        return -1;
    const mjModel* model = simulation->GetModel();
    // Joints are searched in model order, so with several free joints the one with the lowest
    // index is returned.
    for (int joint = 0; joint < model->njnt; joint++)
        if (model->jnt_type[joint] == mjJNT_FREE)
            return joint;
    return -1;
}

int32_t MujocoSceneComponent_GetJointQposAdr(uint64_t entityID, uint32_t joint)
{
    ScriptCall call("MujocoSceneComponent_GetJointQposAdr");
    const MujocoSceneInstance* simulation = FindMujocoScene(call, entityID).Simulation();
    // The result is where the joint's values start in qpos, not the joint's index. If joint 0 is
    // free and joint 1 is a hinge, joint 1 starts at 7. A script's -1 passed as unsigned becomes
    // 4294967295 and fails the range test.
    return simulation && Below(joint, simulation->GetModel()->njnt) ? simulation->GetModel()->jnt_qposadr[joint] : -1;
}

int32_t MujocoSceneComponent_GetJointQvelAdr(uint64_t entityID, uint32_t joint)
{
    ScriptCall call("MujocoSceneComponent_GetJointQvelAdr");
    const MujocoSceneInstance* simulation = FindMujocoScene(call, entityID).Simulation();
    // Velocities have their own addresses: in the same model of a free joint followed by a hinge,
    // the hinge starts at 6 here but at 7 in qpos.
    return simulation && Below(joint, simulation->GetModel()->njnt) ? simulation->GetModel()->jnt_dofadr[joint] : -1;
}

float MujocoSceneComponent_GetJointPosition(uint64_t entityID, uint32_t index)
{
    ScriptCall call("MujocoSceneComponent_GetJointPosition");
    const MujocoSceneInstance* simulation = FindMujocoScene(call, entityID).Simulation();
    // The index is a qpos address and not a joint ID; the two agree only while each earlier joint
    // has a single position value.
    return simulation && Below(index, simulation->GetModel()->nq) ? float(simulation->GetData()->qpos[index]) : 0.0f;
}

float MujocoSceneComponent_GetJointVelocity(uint64_t entityID, uint32_t index)
{
    ScriptCall call("MujocoSceneComponent_GetJointVelocity");
    const MujocoSceneInstance* simulation = FindMujocoScene(call, entityID).Simulation();
    // The bound is nv, so this index has to come from the qvel address call; a qpos address past a
    // free joint would name another value.
    return simulation && Below(index, simulation->GetModel()->nv) ? float(simulation->GetData()->qvel[index]) : 0.0f;
}

void MujocoSceneComponent_GetJointPositions(uint64_t entityID, uint32_t* indices, int32_t count, float* values)
{
    ReadJointValues("MujocoSceneComponent_GetJointPositions", entityID, indices, count, values, false);
}

void MujocoSceneComponent_GetJointVelocities(uint64_t entityID, uint32_t* indices, int32_t count, float* values)
{
    ReadJointValues("MujocoSceneComponent_GetJointVelocities", entityID, indices, count, values, true);
}

void MujocoSceneComponent_GetDefaultFreeJointPosition(uint64_t entityID, uint32_t joint, glm::vec3* position)
{
    ScriptCall call("MujocoSceneComponent_GetDefaultFreeJointPosition");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component || !call.NotNull(position, "position"))
        return;
    // A span of 3 asks only for the position part to fit. The values are copied in MuJoCo's own
    // frame, and zero is written when there is no such joint or no simulation.
    const double* pose = DefaultFreeJointPose(target.Simulation(), joint, 3);
    *position = pose ? Vec3(pose) : glm::vec3(0.0f);
}

void MujocoSceneComponent_GetDefaultFreeJointQuaternion(uint64_t entityID, uint32_t joint, glm::quat* rotation)
{
    ScriptCall call("MujocoSceneComponent_GetDefaultFreeJointQuaternion");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component || !call.NotNull(rotation, "rotation"))
        return;
    *rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Identity is already written, so each failure from here on leaves a usable rotation. The span
    // is 7 because the quaternion follows the three position values.
    if (const double* pose = DefaultFreeJointPose(target.Simulation(), joint, 7)) {
        // MuJoCo stores w first, in pose[3], and the constructor takes w first too, as the
        // identity above shows.
        const glm::quat q{static_cast<float>(pose[3]), static_cast<float>(pose[4]), static_cast<float>(pose[5]), static_cast<float>(pose[6])};
        const float length = glm::length(q);
        // A keyframe may hold a quaternion that is not of unit length: (2, 0, 0, 0) has length 2
        // and becomes (1, 0, 0, 0). A zero or non-finite length can't be divided by, so identity
        // stays.
        if (std::isfinite(length) && length > 0.0f)
            *rotation = q / length;
    }
}

void MujocoSceneComponent_GetPosition(uint64_t entityID, int32_t body, glm::vec3* position, int32_t engineFrame)
{
    // The lambda captures by reference, which holds because ReadBody runs it before returning and
    // does not keep it.
    ReadBody("MujocoSceneComponent_GetPosition", entityID, position, "position",
             [&](const MujocoSceneInstance& instance) { return instance.GetBodyPosition(body, engineFrame != 0); });
}

void MujocoSceneComponent_GetOrientation(uint64_t entityID, int32_t body, glm::quat* rotation, int32_t engineFrame)
{
    ReadBody("MujocoSceneComponent_GetOrientation", entityID, rotation, "rotation",
             [&](const MujocoSceneInstance& instance) { return instance.GetBodyOrientation(body, engineFrame != 0); });
}

void MujocoSceneComponent_GetVelocity(uint64_t entityID, int32_t body, glm::vec3* velocity, int32_t engineFrame)
{
    ReadBody("MujocoSceneComponent_GetVelocity", entityID, velocity, "velocity",
             [&](const MujocoSceneInstance& instance) { return instance.GetBodyVelocity(body, engineFrame != 0); });
}

void MujocoSceneComponent_GetAngularVelocity(uint64_t entityID, int32_t body, glm::vec3* velocity, int32_t engineFrame)
{
    ReadBody("MujocoSceneComponent_GetAngularVelocity", entityID, velocity, "velocity", [&](const MujocoSceneInstance& instance) {
        return instance.GetBodyAngularVelocity(body, engineFrame != 0);
    });
}

void MujocoSceneComponent_GetSitePositionMj(uint64_t entityID, int32_t site, glm::vec3* position)
{
    ScriptCall call("MujocoSceneComponent_GetSitePositionMj");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    // Unlike the body queries, the site queries write zero when the component has no instance, so
    // the script's vector is overwritten either way.
    if (target.Component && call.NotNull(position, "position"))
        *position = target.Instance ? target.Instance->GetSitePositionMj(site) : glm::vec3(0.0f);
}

void MujocoSceneComponent_GetSiteLinearVelocityMj(uint64_t entityID, int32_t site, glm::vec3* velocity)
{
    ScriptCall call("MujocoSceneComponent_GetSiteLinearVelocityMj");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (target.Component && call.NotNull(velocity, "velocity"))
        *velocity = target.Instance ? target.Instance->GetSiteLinearVelocityMj(site) : glm::vec3(0.0f);
}

void MujocoSceneComponent_GetSceneTranslation(uint64_t entityID, glm::vec3* offset)
{
    ReadBody("MujocoSceneComponent_GetSceneTranslation", entityID, offset, "offset",
             [](const MujocoSceneInstance& instance) { return instance.RootOffset; });
}

void MujocoSceneComponent_GetAxisTvToMj(uint64_t entityID, glm::quat* rotation)
{
    // This rotation goes from the engine's frame to MuJoCo's, the opposite way to the one applied
    // to engine-frame results; a script needs it to prepare input in MuJoCo's frame.
    ReadBody("MujocoSceneComponent_GetAxisTvToMj", entityID, rotation, "rotation",
             [](const MujocoSceneInstance& instance) { return instance.EngineToMjRotation; });
}

float MujocoSceneComponent_GetGeomContactForce(uint64_t entityID, int32_t geom)
{
    ScriptCall call("MujocoSceneComponent_GetGeomContactForce");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    return target.Instance ? target.Instance->GetGeomContactForce(geom) : 0.0f;
}

int32_t MujocoSceneComponent_IsGeomInContact(uint64_t entityID, int32_t geom)
{
    ScriptCall call("MujocoSceneComponent_IsGeomInContact");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    return target.Instance && target.Instance->IsGeomInContact(geom) ? 1 : 0;
}

int32_t MujocoSceneComponent_HasNonFootGroundContact(uint64_t entityID, int32_t* footGeoms, int32_t count)
{
    ScriptCall call("MujocoSceneComponent_HasNonFootGroundContact");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (!target.Component)
        return 0;
    if (count < 0) {
        call.ReportWarning(fmt::format("argument 'count' is negative ({})", count));
        return 0;
    }
    // An empty list may be null. It is still passed on, so the query then runs with no geoms named
    // as feet.
    if (count > 0 && !call.NotNull(footGeoms, "footGeoms"))
        return 0;
    return target.Instance && target.Instance->HasNonFootGroundContact(footGeoms, count) ? 1 : 0;
}

int32_t MujocoSceneComponent_IsControlledManually(uint64_t entityID)
{
    ScriptCall call("MujocoSceneComponent_IsControlledManually");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    return target.Instance && target.Instance->ControlledManually ? 1 : 0;
}

void MujocoSceneComponent_SetControlledManually(uint64_t entityID, int32_t manual)
{
    ScriptCall call("MujocoSceneComponent_SetControlledManually");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    // The flag lives on the instance and not on the component, so setting it without an instance
    // has no effect and nothing is remembered for a later one.
    if (target.Instance)
        target.Instance->ControlledManually = manual != 0;
}

// The pose is in MuJoCo's frame, as the instance's weld takes it.
void MujocoSceneComponent_WeldBody(uint64_t entityID, uint32_t body, glm::vec3* position, glm::quat* rotation,
                                   int32_t persistent)
{
    ScriptCall call("MujocoSceneComponent_WeldBody");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    // The null checks must come before the finite checks, which read through both pointers; the
    // short circuit guarantees that order.
    if (!target.Component || !call.NotNull(position, "position") || !call.NotNull(rotation, "rotation") ||
        !call.Finite(*position, "position") || !call.Finite(*rotation, "rotation"))
        return;
    // The range test also makes the cast below lossless, since a body under nbody fits an int32_t.
    if (MujocoSceneInstance* simulation = target.Simulation(); simulation && Below(body, simulation->GetModel()->nbody))
        simulation->WeldBody(int32_t(body), *position, *rotation, persistent != 0);
}

void MujocoSceneComponent_UnweldBody(uint64_t entityID, int32_t body)
{
    ScriptCall call("MujocoSceneComponent_UnweldBody");
    MujocoSceneTarget target = FindMujocoScene(call, entityID);
    if (target.Instance)
        target.Instance->UnweldBody(body);
}

} // namespace Tovin::InternalCalls
