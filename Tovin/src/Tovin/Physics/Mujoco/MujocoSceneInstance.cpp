/*
 * Builds and owns the compiled MuJoCo model and data of one scene root. RebuildFromScene parses
 * the asset into a spec, lets MujocoSpecBuilder add the collider entities, and hands the spec to
 * CompileSpec, which swaps in the new model and data once both exist. The later steps read that
 * new pair in a fixed order: body ids, timestep, entity poses, then the rest state. All instances
 * share one static list, which the constructor and destructor keep up to date without a lock.
 */
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

#include <algorithm>

#include <mujoco/mujoco.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoArena.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSpecBuilder.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin {

namespace {

// Non-owning pointers: the constructor adds an entry and the destructor removes it before the
// object is gone.
std::vector<MujocoSceneInstance*> s_LiveInstances;

// Takes half the rotation angle and fills the quaternion w first. For -0.7853982 the result is
// about (0.7071, -0.7071, 0, 0), a turn of -90 degrees about X.
glm::quat RotationAboutX(float halfAngle) { return glm::quat(std::cos(halfAngle), std::sin(halfAngle), 0.0f, 0.0f); }

} // namespace

// The two defaults are inverses of each other: MuJoCo's +Z becomes the engine's +Y and back.
// RebuildFromScene replaces both with the asset's rotations.
MujocoSceneInstance::MujocoSceneInstance()
    : MjToEngineRotation(RotationAboutX(-0.7853982f)), EngineToMjRotation(RotationAboutX(0.7853982f))
{
    s_LiveInstances.push_back(this);
}

MujocoSceneInstance::MujocoSceneInstance(AssetHandle sceneAsset, Scene* scene, const glm::mat4& rootTransform,
                                         MujocoCompileProgress* progress, UUID root)
    : MujocoSceneInstance()
{
    // The handle, root and offset must be set before the rebuild at the end: it finds the asset by
    // this handle, selects colliders by RootEntity, and subtracts RootOffset from entity poses.
    SceneAssetHandle = sceneAsset;
    OwnerScene = scene;
    RootEntity = root;
    // A scene that does not ask for the IK overlay builds its instances without it; the process-wide
    // switch still turns it on for every live instance.
    if (scene && !scene->GetSettings().MujocoSettings.IKOverlay)
        IKOverlayEnabled = false;
    // This call is virtual, but during construction it resolves to this class's version, not to an
    // override in a derived class.
    UpdateRootOffset(rootTransform);
    RebuildFromScene(scene, progress);
}

MujocoSceneInstance::~MujocoSceneInstance()
{
    s_LiveInstances.erase(std::remove(s_LiveInstances.begin(), s_LiveInstances.end(), this), s_LiveInstances.end());
    if (m_Data)
        mj_deleteData(m_Data);
    if (m_Model)
        mj_deleteModel(m_Model);
}

const std::vector<MujocoSceneInstance*>& MujocoSceneInstance::GetLiveInstances() { return s_LiveInstances; }

// MuJoCo 2.2.2 cannot recompile a model in place: every rebuild compiles afresh, and the old model and data
// stay until the new pair exists.
void MujocoSceneInstance::RebuildFromScene(Scene* scene, MujocoCompileProgress* progress)
{
    Ref<MujocoSceneAsset> asset = MujocoSceneAsset::Find(SceneAssetHandle);
    if (!asset) {
        TV_CORE_ERROR("Failed to rebuild MuJoCo scene instance: invalid MuJoCo scene handle");
        return;
    }
    // The builder converts entity poses with these rotations, so they have to be in place before
    // it runs.
    MjToEngineRotation = asset->MjToEngineRotation;
    EngineToMjRotation = asset->EngineToMjRotation;

    std::string error;
    // A packed asset mounts its files here and a disk asset gets an empty file system. A null
    // result means the mount failed, and it leaves spec null, so both failures end in the same
    // error branch below.
    std::unique_ptr<MujocoVFS> vfs = asset->IsPacked() ? MujocoVFS::MountPackedFiles(asset->PackedFiles, asset->PackedBlob)
                                                       : std::make_unique<MujocoVFS>();
    std::unique_ptr<MjcfSpec> spec;
    if (vfs) {
        const MjcfSource source = asset->IsPacked() ? MjcfSource::Packed(asset->PackedFiles, asset->PackedBlob)
                                                    : MjcfSource::Disk();
        spec = MjcfSpec::Parse(asset->Path, source, error);
    } else {
        error = "the packed files could not be mounted";
    }
    if (!spec) {
        TV_CORE_ERROR("Failed to parse XML into mjSpec while rebuilding: {0}", asset->GetName());
        TV_CORE_ERROR("MuJoCo XML Parse Error: {0}", error);
        return;
    }

    // Without a scene the asset is compiled alone: no collider bodies, no id lookup and no entity
    // poses.
    const bool isRuntime = scene != nullptr;
    // Collected in a local list so that a failed compile leaves m_ColliderBodies matching the
    // model still in use.
    std::vector<MujocoColliderBody> colliders;
    if (isRuntime) {
        MujocoSpecBuilder builder(*spec, *scene, *asset, *this, colliders, progress);
        builder.AddSceneEntities(RootEntity);
        TV_CORE_TRACE_TAG("Mujoco", "Finished processing Mujoco Entities into mjSpec");
    }
    if (!CompileSpec(*spec, *vfs, *asset))
        return;
    m_ColliderBodies = std::move(colliders);
    // The builder stores -1 for each body because indices exist only after the compile; they are
    // now found by the entity's generated name.
    for (MujocoColliderBody& collider : m_ColliderBodies)
        collider.Body = MujocoSpecBuilder::FindBody(m_Model, collider.Entity);
    SetTimestep(scene);
    if (isRuntime)
        MujocoSpecBuilder::ResolveColliderIds(*scene, *this);
    // This edits the model, not the data, so it comes before ResetToRestPose, whose mj_forward
    // reads the model's body poses.
    if (scene)
        PlaceEntityBodies(scene);
    ResetToRestPose();
    if (isRuntime)
        SyncFromEntities(scene);
}

// Works on local pointers until both model and data exist. Each failure frees what was newly made
// and returns false with m_Model and m_Data untouched.
bool MujocoSceneInstance::CompileSpec(MjcfSpec& spec, MujocoVFS& vfs, const MujocoSceneAsset& asset)
{
    std::string error;
    m_CompileCount++;
    mjModel* model = spec.Compile(vfs, error);
    if (!model) {
        TV_CORE_ERROR("Failed to compile MuJoCo spec (with proxies) for mujoco asset: {0}", asset.GetName());
        TV_CORE_ERROR("MuJoCo Model Compile Error: {0}", error.empty() ? "<unknown error>" : error);
        return false;
    }
    // The simulation's scratch stack (MuJoCo 2.2.2 has no arena) gets room for large contact sets.
    const uint64_t arena = MujocoArena::Bytes(model->ngeom, model->nv, model->nstack);
    if (!MujocoArena::WithinLimit(arena)) {
        TV_CORE_ERROR("MuJoCo model '{}' needs a {} MB arena, above the {} MB limit", asset.GetName(),
                      MujocoArena::ToMB(arena), MujocoArena::GetLimitMB());
        mj_deleteModel(model);
        return false;
    }
    // nstack counts 8-byte numbers in an int, so the byte size is divided by 8 and capped. For
    // example, 67108864 bytes become 8388608 entries.
    const int64_t grown = std::min<int64_t>(int64_t(arena / 8), INT32_MAX);
    TV_CORE_TRACE_TAG("Mujoco", "Scaling arena from {} to {} bytes (ngeom={}, nv={})", int64_t(model->nstack) * 8,
                      grown * 8, model->ngeom, model->nv);
    // Must be set before mj_makeData, which allocates the stack from this count.
    model->nstack = int(grown);
    mjData* data = mj_makeData(model);
    if (!data) {
        TV_CORE_ERROR("Failed to allocate MuJoCo data for rebuilt model: {0}", asset.GetName());
        mj_deleteModel(model);
        return false;
    }
    if (m_Data)
        mj_deleteData(m_Data);
    if (m_Model)
        mj_deleteModel(m_Model);
    m_Model = model;
    m_Data = data;
    // The new data has buffers of its own, so a full one may be reported again.
    m_BufferFullReported = false;
    FillModelInfo();
    return true;
}

// One step lasts 1 / (steps * frequency): at 50 Hz with 4 substeps in mode 2 that is 0.005 s, and
// in other modes 0.02 s. A frequency that is not positive, or 0 substeps, keeps the timestep the
// model was compiled with.
void MujocoSceneInstance::SetTimestep(Scene* scene)
{
    if (!scene || !m_Model)
        return;
    const MujocoTaskSettings& settings = scene->GetSettings().MujocoSettings;
    TimeManager& time = scene->GetTimeManager();
    const TimeRunnerSettings& runner = settings.Task.Runner;
    // The time manager's frequency wins when it knows the runner; otherwise the value from the
    // scene settings is used.
    const double frequency = runner.ID < time.GetRunnerCount() ? time.GetRunnerFrequency(runner.ID) : runner.Frequency;
    if (frequency <= 0.0 || settings.Substeps == 0)
        return;
    const int32_t steps = settings.Mode == 2 ? settings.Substeps : 1;
    m_Model->opt.timestep = 1.0 / (double(steps) * frequency);
    TV_CORE_INFO("Set model timestep to {0}", m_Model->opt.timestep);
}

// Bodies of MuJoCo body entities take the entity's pose: a free body through keyframe 0, a jointless body
// below the world through its model pose.
void MujocoSceneInstance::PlaceEntityBodies(Scene* scene)
{
    scene->GetAllEntitiesWith<MujocoBodyComponent>().Each([&](EntityHandle handle) {
        Entity entity(handle, scene);
        if (!entity.HasComponent<TransformComponent>())
            return;
        const int body = mj_name2id(m_Model, mjOBJ_BODY, entity.Name().c_str());
        // mj_name2id gives -1 for an unknown name, and 0 is the world body, which cannot be moved.
        if (body <= 0)
            return;
        const MujocoPose pose = MujocoSpecBuilder::EngineToMj(*this, scene->GetWorldSpaceTransformMatrix(entity));
        // Keyframe 0 starts at key_qpos itself. In a model without keyframes the null pointer
        // makes WriteBodyPose leave free bodies alone.
        MujocoSpecBuilder::WriteBodyPose(m_Model, m_Model->nkey > 0 ? m_Model->key_qpos : nullptr, body, pose);
    });
}

// The order matters: the state is written first, the controls are derived from it, activations
// copy the controls, and mj_forward then computes the dependent quantities from all three.
void MujocoSceneInstance::ResetToRestPose()
{
    if (!HasSimulation())
        return;
    BuildActuatorJoints();
    MotionGraph::JointStates rest = MotionGraph::JointStates::CreateValue(m_Model->nq, m_Model->nv);
    MujocoJointStates::SetRestPose(rest, m_Model);
    SetStateFromJointStates(&rest);
    // The controls hold the rest pose; the pose is not kept as a target.
    ValidateIncomingJointStates(rest);
    ApplyJointStateTargets();
    ClearJointStateTargets();
    SyncActivationsFromControls();
    mj_forward(m_Model, m_Data);
    BuildGravityCompensationDofs();
    ResetOwnership();
    // Six zeros per body, sized for the new model: 10 bodies give 60 entries.
    PendingForces.assign(size_t(6 * m_Model->nbody), 0.0f);
}

// MuJoCo 2.2.2 keeps stateful actuators after the stateless ones, so actuator i owns activation
// i - (nu - na) when it has dynamics.
void MujocoSceneInstance::SyncActivationsFromControls()
{
    if (!HasSimulation())
        return;
    for (int i = 0; i < m_Model->nu; i++) {
        // With nu = 5 and na = 2, actuators 3 and 4 own activations 0 and 1. Stateless actuators
        // get -1 and are skipped.
        const int address = m_Model->actuator_dyntype[i] != mjDYN_NONE ? i - (m_Model->nu - m_Model->na) : -1;
        if (address >= 0 && address < m_Model->na)
            m_Data->act[address] = m_Data->ctrl[i];
    }
}

void MujocoSceneInstance::SetStateFromJointStates(const MotionGraph::JointStates* states)
{
    if (!HasSimulation() || !states)
        return;
    const size_t positions = std::min<size_t>(size_t(m_Model->nq), states->NQ);
    const size_t velocities = std::min<size_t>(size_t(m_Model->nv), size_t(std::max(states->NV, 0)));
    // The count is limited by the model, by NQ and by the values really present, so a short array
    // cannot be read past its end.
    std::copy_n(states->Positions(), std::min(positions, states->Values.size()), m_Data->qpos);
    // Velocities are copied all or not at all. With NQ = 7 and 6 velocities the array needs 13
    // values; with 10, qpos is written and qvel keeps its old content.
    if (states->Values.size() >= states->NQ + velocities)
        std::copy_n(states->Velocities(), velocities, m_Data->qvel);
}

void MujocoSceneInstance::FillModelInfo()
{
    Model = std::make_unique<MujocoModelInfo>();
    for (int j = 0; j < m_Model->njnt; j++) {
        const char* name = mj_id2name(m_Model, mjOBJ_JOINT, j);
        // jnt_range holds a lower and an upper value per joint, so joint 3 uses entries 6 and 7.
        Model->Joints.push_back({name ? name : "", m_Model->jnt_limited[j] != 0, m_Model->jnt_qposadr[j],
                                     m_Model->jnt_range[2 * j], m_Model->jnt_range[2 * j + 1]});
    }
    Model->BodyCount = m_Model->nbody;
    Model->NV = m_Model->nv;
    Model->DofJoint.assign(m_Model->dof_jntid, m_Model->dof_jntid + m_Model->nv);
}

// Rotates into engine axes first and adds the root offset after. With the default rotation, (1, 2,
// 3) becomes (1, 3, -2) plus RootOffset.
MujocoPose MujocoSceneInstance::ConvertPoseToEngine(const double* position, const double* matrix,
                                                    bool conjugateRight) const
{
    MujocoPose pose;
    pose.Position = MjToEngineRotation * glm::vec3(float(position[0]), float(position[1]), float(position[2])) + RootOffset;
    mjtNum q[4];
    mju_mat2Quat(q, matrix);
    glm::quat rotation = glm::quat(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
    const float length = glm::length(rotation);
    // A quaternion of length 0 cannot be normalised and becomes the identity.
    rotation = length > 0.0f ? rotation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    pose.Rotation = MjToEngineRotation * rotation;
    // The extra factor also expresses the body's local axes in engine axes, so an identity
    // rotation stays the identity. Without it, an identity rotation comes out as
    // MjToEngineRotation.
    if (conjugateRight)
        pose.Rotation = pose.Rotation * glm::conjugate(MjToEngineRotation);
    return pose;
}

double MujocoActuator::GetValue(Ref<MujocoSceneInstance> instance) const
{
    // The index is checked against the current model on each call, since a rebuild can change the
    // number of actuators.
    if (!instance || !instance->HasSimulation() || Id < 0 || Id >= instance->GetModel()->nu)
        return 0.0;
    return instance->GetData()->ctrl[Id];
}

void MujocoActuator::SetValue(double value, Ref<MujocoSceneInstance> instance) const
{
    if (!instance || !instance->HasSimulation() || Id < 0 || Id >= instance->GetModel()->nu)
        return;
    // Written as given, without a clamp to the control range; an invalid index or an instance
    // without a simulation is ignored silently.
    instance->GetData()->ctrl[Id] = value;
}

} // namespace Tovin
