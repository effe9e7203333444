/*
 * Carries poses both ways between scene entities and the MuJoCo model and data of one instance.
 * Towards MuJoCo, an entity's world matrix is written as a body pose, and mj_forward must run
 * before the derived world poses match it. Back to the scene, world poses from m_Data become local
 * transforms under each entity's parent. For colliders with a joint, the direction depends on
 * whether the scene simulates, so entity and solver don't overwrite each other.
 */
#include <algorithm>

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Math/Math.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/Mujoco/MujocoSpecBuilder.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// Shared by all instances in the process, so each warning appears once per run and not once per
// scene.
bool s_RotationWarned = false;
bool s_ScaleWarned = false;

} // namespace

void MujocoSceneInstance::UpdateRootOffset(const glm::mat4& rootTransform)
{
    glm::vec3 translation, scale;
    glm::quat rotation;
    Math::DecomposeTransform(rootTransform, translation, rotation, scale);
    RootOffset = translation;
    // The x, y and z parts of a unit quaternion are zero without rotation, whatever the sign of w,
    // so w needs no test. A part is at most the sine of half the angle: 1e-4 lets about 0.0002
    // radians pass.
    if (!s_RotationWarned && (std::abs(rotation.x) > 1e-4f || std::abs(rotation.y) > 1e-4f || std::abs(rotation.z) > 1e-4f)) {
        s_RotationWarned = true;
        TV_WARN("Rotation on MujocoScene root is not supported; only translation will offset the simulation.");
    }
    const glm::vec3 off = glm::abs(scale - glm::vec3(1.0f));
    if (!s_ScaleWarned && (off.x > 1e-4f || off.y > 1e-4f || off.z > 1e-4f)) {
        s_ScaleWarned = true;
        TV_WARN("Scale on MujocoScene root is not propagated to MuJoCo; only translation will offset the simulation.");
    }
}

// Engine-driven collider bodies follow their entities: jointless ones always, jointed ones only while the
// scene does not simulate.
void MujocoSceneInstance::SyncFromEntities(Scene* scene)
{
    if (!HasSimulation() || !scene)
        return;
    for (const MujocoColliderBody& collider : m_ColliderBodies) {
        Entity entity = scene->TryGetEntityWithUUID(collider.Entity);
        if (!entity.IsValid() || collider.Body < 0 || collider.Body >= m_Model->nbody)
            continue;
        // While simulating, the solver owns the joint's state; writing the entity's pose would
        // undo the step.
        if (scene->ShouldSimulate() && entity.HasComponent<MujocoJointComponent>())
            continue;
        SetBodyPoseFromEntity(scene, entity, collider.Body);
    }
    // The loop only changed inputs (qpos and the model's body poses); one pass after it brings the
    // derived poses and contacts up to date for all bodies together.
    mj_forward(m_Model, m_Data);
}

// Has no range check on body, so the callers here do it first. Nothing derived is recomputed:
// positions in m_Data stay old until mj_forward or a step runs.
void MujocoSceneInstance::SetBodyPoseFromEntity(Scene* scene, Entity entity, int32_t body)
{
    if (!HasSimulation())
        return;
    const MujocoPose pose = MujocoSpecBuilder::EngineToMj(*this, scene->GetWorldSpaceTransformMatrix(entity));
    MujocoSpecBuilder::WriteBodyPose(m_Model, m_Data->qpos, body, pose);
}

// Writes even a jointed body while the scene simulates, where SyncColliderBodyById would leave it
// alone.
void MujocoSceneInstance::SetBodyPose(Scene* scene, Entity entity, int32_t body)
{
    if (HasSimulation() && body >= 0 && body < m_Model->nbody)
        SetBodyPoseFromEntity(scene, entity, body);
}

// The single-body form of SyncFromEntities with the same conditions, but without mj_forward, so
// several bodies can be written before one Forward().
void MujocoSceneInstance::SyncColliderBodyById(Scene* scene, Entity entity, int32_t body)
{
    if (!HasSimulation() || !scene || body < 0 || body >= m_Model->nbody)
        return;
    if (scene->ShouldSimulate() && entity.HasComponent<MujocoJointComponent>())
        return;
    SetBodyPoseFromEntity(scene, entity, body);
}

void MujocoSceneInstance::SyncColliderBody(Scene* scene, Entity entity, const MujocoBoxColliderComponent& collider)
{
    SyncColliderBodyById(scene, entity, collider.RuntimeBodyID);
}
void MujocoSceneInstance::SyncColliderBody(Scene* scene, Entity entity, const MujocoSphereColliderComponent& collider)
{
    SyncColliderBodyById(scene, entity, collider.RuntimeBodyID);
}
void MujocoSceneInstance::SyncColliderBody(Scene* scene, Entity entity, const MujocoCapsuleColliderComponent& collider)
{
    SyncColliderBodyById(scene, entity, collider.RuntimeBodyID);
}
void MujocoSceneInstance::SyncColliderBody(Scene* scene, Entity entity, const MujocoMeshColliderComponent& collider)
{
    SyncColliderBodyById(scene, entity, collider.RuntimeBodyID);
}

// A full contact or constraint buffer drops contacts silently; the scene asset sets the sizes.
void MujocoSceneInstance::ReportFullBuffers()
{
    if (m_BufferFullReported)
        return;
    if (m_Data->warning[mjWARN_CONTACTFULL].number > 0) {
        // One flag covers both buffers: if both are full only the contact buffer is reported, and
        // later overflows stay quiet.
        m_BufferFullReported = true;
        TV_CORE_WARN_TAG("Mujoco", "MuJoCo {} buffer full ({} = {}); raise <size {}> in the scene asset", "contact",
                         "nconmax", m_Model->nconmax, "nconmax");
    } else if (m_Data->warning[mjWARN_CNSTRFULL].number > 0) {
        m_BufferFullReported = true;
        TV_CORE_WARN_TAG("Mujoco", "MuJoCo {} buffer full ({} = {}); raise <size {}> in the scene asset", "constraint",
                         "njmax", m_Model->njmax, "njmax");
    }
}

void MujocoSceneInstance::Forward()
{
    if (HasSimulation())
        mj_forward(m_Model, m_Data);
}

void MujocoSceneInstance::SetJointStates(const MotionGraph::JointStates& states) { SetStateFromJointStates(&states); }

namespace {

// A world pose as the local transform under a parent whose world matrix is inverted (none: at the top).
void WriteLocalPose(TransformComponent& transform, const MujocoPose& pose, const glm::mat4* parentInverse)
{
    if (!parentInverse) {
        transform.Translation = pose.Position;
        transform.SetRotation(pose.Rotation);
        return;
    }
    // The rotation's matrix with the translation in its last column: the product translate * rotate.
    glm::mat4 world = glm::mat4_cast(pose.Rotation);
    world[3] = glm::vec4(pose.Position, 1.0f);
    glm::vec3 translation, scale;
    glm::quat rotation;
    // Only translation and rotation are kept; the scale left over from the parent is dropped and
    // the entity's own scale stays. With a parent at x = 1 scaled by 2 and a pose at x = 5, the
    // local x is (5 - 1) / 2 = 2.
    Math::DecomposeTransform(*parentInverse * world, translation, rotation, scale);
    transform.Translation = translation;
    transform.SetRotation(rotation);
}

// The inverted world matrix of the parent last written under, kept while neither it nor an ancestor of it
// is written: the entities of one instance mostly share the root as their parent.
class ParentFrame {
public:
    // Null for no parent (none, or one that does not exist).
    const glm::mat4* InverseWorld(Scene& scene, UUID parentId)
    {
        if (parentId == 0)
            return nullptr;
        // An empty ancestry marks the stored inverse as stale, so a matching id alone is not
        // enough.
        if (parentId == m_Parent && !m_Ancestry.empty())
            return &m_Inverse;
        Entity parent = scene.TryGetEntityWithUUID(parentId);
        if (!parent.IsValid())
            return nullptr;
        m_Parent = parentId;
        m_Inverse = glm::inverse(scene.GetWorldSpaceTransformMatrix(parent));
        m_Ancestry.clear();
        for (Entity up = parent; up.IsValid(); up = up.GetParent())
            m_Ancestry.push_back(up.GetUUID());
        return &m_Inverse;
    }
    void Written(UUID entity)
    {
        if (std::find(m_Ancestry.begin(), m_Ancestry.end(), entity) != m_Ancestry.end())
            m_Ancestry.clear();
    }

private:
    UUID m_Parent = 0;
    std::vector<UUID> m_Ancestry; // the parent and its ancestors; empty when nothing is kept
    glm::mat4 m_Inverse = glm::mat4(1.0f);
};

} // namespace

void MujocoSceneInstance::WritePose(Scene* scene, Entity entity, const MujocoPose& pose)
{
    ParentFrame frame;
    WriteLocalPose(entity.GetComponent<TransformComponent>(), pose,
                   frame.InverseWorld(*scene, entity.GetComponent<RelationshipComponent>().ParentHandle));
}

void MujocoSceneInstance::SyncToEntities(Scene* scene)
{
    if (!HasSimulation() || !scene)
        return;
    const bool simulating = scene->ShouldSimulate();
    ParentFrame frame;
    auto write = [&](Entity entity, UUID id, const MujocoPose& pose) {
        WriteLocalPose(entity.GetComponent<TransformComponent>(), pose,
                       frame.InverseWorld(*scene, entity.GetComponent<RelationshipComponent>().ParentHandle));
        // Must follow the write; without it, children of a moved entity would be placed under its
        // old matrix.
        frame.Written(id);
    };
    for (int i = 0; i < m_Model->ngeom && size_t(i) < GeomEntities.size(); i++) {
        if (m_Model->geom_type[i] == mjGEOM_PLANE || GeomEntities[i] == 0)
            continue;
        Entity entity = scene->TryGetEntityWithUUID(GeomEntities[i]);
        if (!entity.IsValid())
            continue;
        const bool collider = MujocoSpecBuilder::IsColliderEntity(entity);
        const bool jointed = collider && entity.HasComponent<MujocoJointComponent>();
        // While simulating, plain geoms and jointed colliders are written; otherwise plain geoms
        // only. A jointless collider is skipped in this loop, because SyncFromEntities drives it
        // from the entity.
        if (!(simulating ? (!collider || jointed) : !collider))
            continue;
        const int body = m_Model->geom_bodyid[i];
        // MuJoCo moves a mesh geom's frame to the mesh's centre and principal axes, so geom_xpos
        // can be off from the entity's origin. A mesh collider takes its body's pose instead,
        // which is the same for all convex parts of that body.
        if (collider && m_Model->geom_dataid[i] >= 0 && body >= 0 && body < m_Model->nbody)
            write(entity, GeomEntities[i], ConvertPoseToEngine(m_Data->xpos + 3 * body, m_Data->xmat + 9 * body, false));
        else
            write(entity, GeomEntities[i], ConvertPoseToEngine(m_Data->geom_xpos + 3 * i, m_Data->geom_xmat + 9 * i, collider));
    }
    // Runs after the geoms, so an entity listed in both arrays ends with its body's pose.
    for (int i = 0; i < m_Model->nbody && size_t(i) < BodyEntities.size(); i++) {
        Entity entity = BodyEntities[i] ? scene->TryGetEntityWithUUID(BodyEntities[i]) : Entity();
        if (entity.IsValid())
            write(entity, BodyEntities[i], ConvertPoseToEngine(m_Data->xpos + 3 * i, m_Data->xmat + 9 * i, false));
    }
    for (int i = 0; i < m_Model->nsite && size_t(i) < SiteEntities.size(); i++) {
        Entity entity = SiteEntities[i] ? scene->TryGetEntityWithUUID(SiteEntities[i]) : Entity();
        if (entity.IsValid())
            write(entity, SiteEntities[i], ConvertPoseToEngine(m_Data->site_xpos + 3 * i, m_Data->site_xmat + 9 * i, false));
    }
}

} // namespace Tovin
