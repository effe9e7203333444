/*
 * Turns collider entities into bodies, joints and geoms of an MJCF spec, and after the compile
 * writes the resulting ids back into the components. AddSceneEntities picks the topmost colliders,
 * and AddEntityBody walks down from each one, attaching every new body to the nearest ancestor
 * that has one. Names made from entity UUIDs join the two halves: they are written into the spec
 * and later looked up in the compiled model. EngineToMj and WriteBodyPose also serve a compiled
 * model, where they move a body without a rebuild.
 */
#include "Tovin/Physics/Mujoco/MujocoSpecBuilder.h"

#include <algorithm>

#include <fmt/format.h>
#include <mujoco/mujoco.h>
#include <tinyxml2.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Math/Math.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// These names are the only link between an entity and its compiled parts, so writing and lookup
// must both go through these functions. UUID 42 gives "mirel_body_42".
std::string BodyName(UUID id) { return fmt::format("mirel_body_{}", uint64_t(id)); }
std::string GeomName(UUID id) { return fmt::format("mirel_geom_{}", uint64_t(id)); }
std::string JointName(UUID id) { return fmt::format("mirel_joint_{}", uint64_t(id)); }

struct Decomposed {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 Scale = {1.0f, 1.0f, 1.0f};
};
Decomposed Decompose(const glm::mat4& matrix)
{
    Decomposed result;
    Math::DecomposeTransform(matrix, result.Translation, result.Rotation, result.Scale);
    return result;
}

void SetQuat(MjcfSpec::Element* element, const glm::quat& q)
{
    // MJCF expects w first, so the components are listed by name instead of copied from glm's
    // memory layout.
    const float values[4] = {q.w, q.x, q.y, q.z};
    MjcfSpec::SetFloats(element, "quat", values);
}

// Fields every collider geom shares; an entity without a joint is welded to its parent and adds no mass.
template <typename Collider>
void SetCommonFields(MjcfSpec::Element* geom, const Collider& collider, const MujocoGeomBuildContext& context)
{
    Entity owner = context.Owner;
    const float density = owner.HasComponent<MujocoJointComponent>() ? collider.Density : 0.0f;
    MjcfSpec::SetFloats(geom, "density", std::span<const float>(&density, 1));
    MjcfSpec::SetInt(geom, "contype", collider.Contype);
    MjcfSpec::SetInt(geom, "conaffinity", collider.Conaffinity);
    const float friction[3] = {collider.Friction.x, collider.Friction.y, collider.Friction.z};
    MjcfSpec::SetFloats(geom, "friction", friction);
    // Priority, contact dimension and solver values come from the build context, while the contact
    // masks and friction come from the collider.
    MjcfSpec::SetInt(geom, "priority", context.Priority);
    MjcfSpec::SetInt(geom, "condim", context.ConDim);
    // Two solimp values and one solref value: MuJoCo keeps the rest from the geom's default class.
    MjcfSpec::SetDoubles(geom, "solimp", std::span<const double>(context.SolImp, 2));
    MjcfSpec::SetDoubles(geom, "solref", std::span<const double>(context.SolRef, 1));
}

// A repeated name would fail the whole compile: the second geom of an entity is "_1", the third "_2", ...
void NameGeom(MjcfSpec::Element* geom, const MujocoGeomBuildContext& context)
{
    // The first geom keeps the plain name, which is the one ResolveIds searches for.
    const std::string name = context.Spec->FreeName(MjcfSpec::Kind::Geom, GeomName(context.Owner.GetUUID()));
    context.Spec->SetName(geom, MjcfSpec::Kind::Geom, name);
}

// Adds a geom only if the entity has this collider type, so callers can try each type in turn. The
// shape callback sets what differs between types, such as geom type and size; the shared fields
// and the name are handled here.
template <typename Collider, typename Shape>
void AddPrimitive(MjcfSpec::Element* body, const MujocoGeomBuildContext& context, const char* label, Shape shape)
{
    Entity owner = context.Owner;
    const Collider* collider = owner.TryGetComponent<Collider>();
    if (!collider)
        return;
    TV_CORE_TRACE_TAG("Mujoco", "TryAddGeom for body in context of entity UUID: {0}", uint64_t(owner.GetUUID()));
    MjcfSpec::Element* geom = context.Spec->AddGeom(body);
    SetCommonFields(geom, *collider, context);
    const glm::vec3 s = context.WorldScale;
    TV_CORE_TRACE_TAG("Mujoco", "Configure {} Geom with WorldScale: ({}, {}, {})", label, s.x, s.y, s.z);
    shape(geom, *collider, s);
    NameGeom(geom, context);
}

// False for null and for an element with another tag, so a body placed directly in the world keeps
// its absolute pose.
bool SetsParentBody(MjcfSpec::Element* parentBody) { return parentBody && std::string(parentBody->Name()) == "body"; }

} // namespace

// Gives -1 when the model holds no body for the entity.
int32_t MujocoSpecBuilder::FindBody(const mjModel_* model, UUID entity)
{
    return mj_name2id(model, mjOBJ_BODY, BodyName(entity).c_str());
}

// Decides which entities get a body. A new collider type must be added here, in the geom calls of
// AddEntityBody and in ResolveColliderIds.
bool MujocoSpecBuilder::IsColliderEntity(Entity entity)
{
    return entity.HasAny<MujocoBoxColliderComponent, MujocoSphereColliderComponent, MujocoCapsuleColliderComponent,
                         MujocoCylinderColliderComponent, MujocoMeshColliderComponent>();
}

// Undoes ConvertPoseToEngine without conjugateRight: the root offset is subtracted before the
// rotation. With the default rotations and an offset of (0, 1, 0), the engine point (1, 4, -2)
// becomes (1, 2, 3). Since the rotation is multiplied on the left only, a body's local axes remain
// the engine's, which the joint anchors and geom rotations below rely on.
MujocoPose MujocoSpecBuilder::EngineToMj(const MujocoSceneInstance& instance, const glm::mat4& world)
{
    const Decomposed d = Decompose(world);
    return {instance.EngineToMjRotation * (d.Translation - instance.RootOffset), instance.EngineToMjRotation * d.Rotation};
}

// Expects a world pose. A free body takes it as seven numbers in qpos, position then w, x, y, z; a
// jointless child of the world takes it in the model. Other bodies are left unchanged, because
// their stored pose is relative to a parent or governed by joints.
void MujocoSpecBuilder::WriteBodyPose(mjModel_* model, double* qpos, int32_t body, const MujocoPose& pose)
{
    const double values[7] = {pose.Position.x, pose.Position.y, pose.Position.z, pose.Rotation.w,
                              pose.Rotation.x, pose.Rotation.y, pose.Rotation.z};
    const int joint = model->body_jntadr[body];
    // The joint count is tested first because a jointless body has -1 as its joint address, which
    // must not index jnt_type.
    if (model->body_jntnum[body] > 0 && model->jnt_type[joint] == mjJNT_FREE) {
        // qpos may be null when the caller has no position array to fill; the free body then stays
        // where it is.
        if (qpos)
            std::copy(values, values + 7, qpos + model->jnt_qposadr[joint]);
    } else if (model->body_jntnum[body] == 0 && model->body_parentid[body] == 0) {
        std::copy(values, values + 3, model->body_pos + 3 * body);
        std::copy(values + 3, values + 7, model->body_quat + 4 * body);
    }
}

void MujocoSpecBuilder::AddSceneEntities(UUID root)
{
    MjcfSpec::Element* world = m_Spec.FindBody("world");
    if (!world)
        return;
    // Only the topmost colliders are gathered. A collider below another one is reached by the
    // recursion in AddEntityBody, and listing it here too would add its body twice.
    std::vector<Entity> tops;
    m_Scene.GetAllEntitiesWith<TransformComponent>().Each([&](EntityHandle handle) {
        Entity entity(handle, &m_Scene);
        if (!IsColliderEntity(entity))
            return;
        // Entities under another MujocoScene root belong to that root's instance alone.
        for (Entity up = entity.GetParent(); up.IsValid(); up = up.GetParent()) {
            // The walk covers the whole ancestor chain, so one collider or one foreign MujocoScene
            // root at any height excludes the entity. A collider under no MujocoScene root is
            // still taken.
            if (IsColliderEntity(up) || (up.HasComponent<MujocoSceneComponent>() && up.GetUUID() != root))
                return;
        }
        tops.push_back(entity);
    });
    // The identity is only a placeholder: directly under the world, AddEntityBody does not read
    // the parent matrix.
    for (Entity entity : tops)
        AddEntityBody(entity, world, glm::mat4(1.0f));
}

void MujocoSpecBuilder::AddEntityBody(Entity entity, MjcfSpec::Element* parentBody, const glm::mat4& parentWorld)
{
    if (!entity.IsValid())
        return;
    const UUID id = entity.GetUUID();
    TV_CORE_TRACE_TAG("Mujoco", "Processing Mujoco Entity UUID: {0}", uint64_t(id));
    const glm::mat4 world = m_Scene.GetWorldSpaceTransformMatrix(entity);
    // Children inherit the incoming parent unless this entity gets a body of its own, so plain
    // entities in between are passed through and add no body.
    MjcfSpec::Element* childParent = parentBody;
    glm::mat4 childWorld = parentWorld;
    if (IsColliderEntity(entity)) {
        TV_CORE_TRACE_TAG("Mujoco", "Adding Mujoco Body for Entity UUID: {0}", uint64_t(id));
        MjcfSpec::Element* body = m_Spec.AddBody(parentBody);
        m_Spec.SetName(body, MjcfSpec::Kind::Body, BodyName(id));
        const MujocoPose pose = EngineToMj(m_Instance, world);
        const bool underWorld = !SetsParentBody(parentBody);
        glm::vec3 position = pose.Position;
        glm::quat rotation = pose.Rotation;
        if (!underWorld) {
            const MujocoPose parent = EngineToMj(m_Instance, parentWorld);
            // MJCF states a nested body's pose in its parent's frame. For a parent at (1, 0, 0)
            // turned 90 degrees about Z and a child at (1, 2, 0), the difference (0, 2, 0) turns
            // back into the local position (2, 0, 0).
            const glm::quat inverse = glm::inverse(parent.Rotation);
            position = inverse * (pose.Position - parent.Position);
            rotation = inverse * pose.Rotation;
        }
        const float pos[3] = {position.x, position.y, position.z};
        MjcfSpec::SetFloats(body, "pos", pos);
        SetQuat(body, rotation);

        MujocoGeomBuildContext context;
        context.Spec = &m_Spec;
        context.Owner = entity;
        // MJCF bodies carry no scale, so the entity's world scale is applied to geom sizes and
        // joint anchors instead.
        context.WorldScale = Decompose(world).Scale;
        context.SceneAsset = &m_Asset;
        context.Progress = m_Progress;
        if (const MujocoJointComponent* joint = entity.TryGetComponent<MujocoJointComponent>()) {
            TV_CORE_TRACE_TAG("Mujoco", "Joint component found, adding joint for entity UUID: {0}", uint64_t(id));
            if (joint->Type != MujocoJointComponent::Free) {
                static const char* s_Types[] = {"free", "ball", "slide", "hinge"};
                MjcfSpec::Element* element = m_Spec.AddJoint(body);
                m_Spec.SetName(element, MjcfSpec::Kind::Joint, JointName(id));
                // The table is indexed by the joint type, so its order must follow the enum.
                // Values above 3 are treated as "hinge".
                MjcfSpec::SetText(element, "type", s_Types[std::min<uint8_t>(joint->Type, 3)]);
                // The anchor lies in the body's unscaled frame: (0, 0.5, 0) with a scale of (1, 2,
                // 1) becomes (0, 1, 0). The axis below is a direction and is not scaled.
                const glm::vec3 anchor = joint->Position * context.WorldScale;
                const float anchorValues[3] = {anchor.x, anchor.y, anchor.z};
                MjcfSpec::SetFloats(element, "pos", anchorValues);
                const float axis[3] = {joint->Axis.x, joint->Axis.y, joint->Axis.z};
                MjcfSpec::SetFloats(element, "axis", axis);
                if (joint->Limited) {
                    MjcfSpec::SetText(element, "limited", "true");
                    const float range[2] = {joint->LimitMin, joint->LimitMax};
                    MjcfSpec::SetFloats(element, "range", range);
                }
                MjcfSpec::SetFloats(element, "stiffness", std::span<const float>(&joint->Stiffness, 1));
                MjcfSpec::SetFloats(element, "damping", std::span<const float>(&joint->Damping, 1));
                MjcfSpec::SetFloats(element, "armature", std::span<const float>(&joint->Armature, 1));
            } else if (underWorld) {
                MjcfSpec::Element* element = m_Spec.AddFreeJoint(body);
                m_Spec.SetName(element, MjcfSpec::Kind::Joint, JointName(id));
            } else {
                // The body stays without a joint and so moves with its parent, but its geoms keep
                // their density because the joint component is present.
                TV_CORE_WARN("MuJoCo does not support free joints on child bodies. Skipping joint creation for entity '{0}'",
                             entity.Name());
            }
        }
        // Massless geoms leave MuJoCo 2.2.2 no centre of mass to compute: the welded body states its
        // (empty) inertia instead.
        if (!entity.HasComponent<MujocoJointComponent>()) {
            // Uses the same condition as the zero density in SetCommonFields; the two have to
            // change together.
            MjcfSpec::Element* inertial = m_Spec.AddInertial(body);
            MjcfSpec::SetText(inertial, "pos", "0 0 0");
            MjcfSpec::SetText(inertial, "mass", "0");
            MjcfSpec::SetText(inertial, "diaginertia", "0 0 0");
        }
        // Each call does nothing when its component is missing, and an entity with several
        // collider types gets one geom for each in the same body.
        AddBoxGeom(body, context);
        AddSphereGeom(body, context);
        AddCapsuleGeom(body, context);
        AddCylinderGeom(body, context);
        bool kept = true;
        if (const auto* mesh = entity.TryGetComponent<MujocoMeshColliderComponent>()) {
            TV_CORE_TRACE_TAG("Mujoco", "TryAddGeom for body in context of entity UUID: {0}", uint64_t(id));
            // A body without geoms would have no mass and fail the compile: an entity whose mesh collider
            // added nothing gets no body, and its children attach as to a plain entity.
            if (!TryAddMeshColliderGeoms(body, context, *mesh) && !body->FirstChildElement("geom")) {
                // DeleteChild frees the element, so body must not be used after this. With kept
                // false, childParent still points to the incoming parent.
                body->Parent()->DeleteChild(body);
                kept = false;
            }
        }
        if (kept) {
            // The body index is not known before the compile; RebuildFromScene fills it in
            // afterwards.
            m_Bodies.push_back({id, -1});
            childParent = body;
            childWorld = world;
        }
    }
    // Children come from the scene file: one that does not resolve is reported and left out.
    const std::vector<UUID> children = entity.GetComponent<RelationshipComponent>().Children;
    // Entities without a collider are descended into as well, since a collider may sit further
    // down.
    for (UUID childId : children) {
        Entity child = m_Scene.TryGetEntityWithUUID(childId);
        if (!child.IsValid()) {
            TV_CORE_ERROR_TAG("Mujoco", "MuJoCo build: child {} of entity '{}' ({}) does not exist; skipped",
                              uint64_t(childId), entity.Name(), uint64_t(id));
            continue;
        }
        TV_CORE_TRACE_TAG("Mujoco", "Processing child entity UUID: {0}", uint64_t(childId));
        AddEntityBody(child, childParent, childWorld);
    }
}

void MujocoSpecBuilder::AddBoxGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context)
{
    AddPrimitive<MujocoBoxColliderComponent>(body, context, "Box", [&](MjcfSpec::Element* geom, const auto&, glm::vec3 s) {
        MjcfSpec::SetText(geom, "type", "box");
        // Box sizes are half extents. The geom is turned by MjToEngineRotation, so its local Z
        // runs along the body's Y, and the Y and Z extents change places: a scale of (2, 4, 6)
        // gives (1, 3, 2).
        const float size[3] = {s.x * 0.5f, s.z * 0.5f, s.y * 0.5f};
        MjcfSpec::SetFloats(geom, "size", size);
        SetQuat(geom, context.SceneAsset->MjToEngineRotation);
    });
}

void MujocoSpecBuilder::AddSphereGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context)
{
    AddPrimitive<MujocoSphereColliderComponent>(body, context, "Sphere",
                                                [&](MjcfSpec::Element* geom, const auto& sphere, glm::vec3 s) {
        MjcfSpec::SetText(geom, "type", "sphere");
        // A sphere cannot be stretched, so the largest scale axis decides: a scale of (1, 2, 3)
        // with radius 0.5 gives 1.5. It needs no rotation either.
        const float radius = std::max({s.x, s.y, s.z}) * sphere.Radius;
        MjcfSpec::SetFloats(geom, "size", std::span<const float>(&radius, 1));
    });
}

namespace {
// Shared by capsule and cylinder, which MuJoCo both describes by a radius and a half length along
// local Z. The geom's rotation turns that axis onto the body's Y.
template <typename Collider>
void AddRound(MjcfSpec::Element* body, const MujocoGeomBuildContext& context, const char* label, const char* type)
{
    AddPrimitive<Collider>(body, context, label, [&](MjcfSpec::Element* geom, const auto& round, glm::vec3 s) {
        MjcfSpec::SetText(geom, "type", type);
        // The larger of the X and Z scales widens the radius, and Y stretches the length. A scale
        // of (1, 3, 2) with radius 0.5 and half height 1 gives (1, 3). For a capsule the length
        // excludes the round caps.
        const float size[2] = {std::max(s.z, s.x) * round.Radius, s.y * round.HalfHeight};
        MjcfSpec::SetFloats(geom, "size", size);
        SetQuat(geom, context.SceneAsset->MjToEngineRotation);
    });
}
} // namespace

void MujocoSpecBuilder::AddCapsuleGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context)
{
    AddRound<MujocoCapsuleColliderComponent>(body, context, "Capsule", "capsule");
}

void MujocoSpecBuilder::AddCylinderGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context)
{
    AddRound<MujocoCylinderColliderComponent>(body, context, "Cylinder", "cylinder");
}

// Gives mesh geoms the same shared fields as the primitives. Type, size and name are not set here.
void MujocoSpecBuilder::ApplyGeomProperties(MjcfSpec::Element* geom, const MujocoMeshColliderComponent& collider,
                                            const MujocoGeomBuildContext& context)
{
    SetCommonFields(geom, collider, context);
}

namespace {
// Entities with no body in this model keep the ids they had, since they may belong to another
// instance.
template <typename Collider>
void ResolveIds(Scene& scene, const mjModel* model)
{
    scene.GetAllEntitiesWith<Collider>().Each([&](EntityHandle handle) {
        Entity entity(handle, &scene);
        const UUID id = entity.GetUUID();
        const int body = mj_name2id(model, mjOBJ_BODY, BodyName(id).c_str());
        if (body < 0)
            return;
        Collider& collider = entity.GetComponent<Collider>();
        collider.RuntimeBodyID = body;
        // Looks up the plain name only, so an entity with several geoms gets the first one; the
        // result is -1 when no geom has that name.
        collider.RuntimeGeomID = mj_name2id(model, mjOBJ_GEOM, GeomName(id).c_str());
    });
}
} // namespace

// Needs a compiled model and must run again after each rebuild, because body and geom indices can
// shift when the spec changes.
void MujocoSpecBuilder::ResolveColliderIds(Scene& scene, const MujocoSceneInstance& instance)
{
    const mjModel* model = instance.GetModel();
    ResolveIds<MujocoBoxColliderComponent>(scene, model);
    ResolveIds<MujocoSphereColliderComponent>(scene, model);
    ResolveIds<MujocoCapsuleColliderComponent>(scene, model);
    ResolveIds<MujocoCylinderColliderComponent>(scene, model);
    ResolveIds<MujocoMeshColliderComponent>(scene, model);
}

} // namespace Tovin
