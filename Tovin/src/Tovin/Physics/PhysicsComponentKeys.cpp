/*
 * Writes and reads the physics components of a scene file as YAML blocks and gives MuJoCo roots
 * their instances after a read. Static key tables tie YAML names to component members and serve
 * both directions; the Write and Read functions add by hand what a table cannot express, such as
 * lists, older keys and asset handles. PhysicsComponentKeys::Install registers each pair as a
 * block row and hooks the instance creation into scene reading and prefab copying. Reading a mesh
 * collider can also create and cook its asset.
 */
#include "Tovin/Physics/PhysicsComponentKeys.h"

#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Serialization/KeyTable.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {


// BodyType is not in this table: WriteRigidBody2D and ReadRigidBody2D convert the enum to and from
// an integer themselves. The key strings are the file format, so a renamed key no longer matches
// files already saved.
const auto s_RigidBody2DKeys = std::make_tuple(
    Keys::Member<&RigidBody2DComponent::FixedRotation>("FixedRotation"),
    Keys::Member<&RigidBody2DComponent::Mass>("Mass").Or(1.0f),
    Keys::Member<&RigidBody2DComponent::LinearDrag>("LinearDrag").Or(0.01f),
    Keys::Member<&RigidBody2DComponent::AngularDrag>("AngularDrag").Or(0.05f),
    Keys::Member<&RigidBody2DComponent::GravityScale>("GravityScale").Or(1.0f),
    Keys::Member<&RigidBody2DComponent::IsBullet>("IsBullet").Or(false));

// Offset and Size are marked required; Density and Friction carry neither that mark nor a fallback
// value.
const auto s_BoxCollider2DKeys = std::make_tuple(
    Keys::Member<&BoxCollider2DComponent::Offset>("Offset").Required(),
    Keys::Member<&BoxCollider2DComponent::Size>("Size").Required(),
    Keys::Member<&BoxCollider2DComponent::Density>("Density"),
    Keys::Member<&BoxCollider2DComponent::Friction>("Friction"));

// Follows the box table's pattern, with Radius in place of Size.
const auto s_CircleCollider2DKeys = std::make_tuple(
    Keys::Member<&CircleCollider2DComponent::Offset>("Offset").Required(),
    Keys::Member<&CircleCollider2DComponent::Radius>("Radius").Required(),
    Keys::Member<&CircleCollider2DComponent::Density>("Density"),
    Keys::Member<&CircleCollider2DComponent::Friction>("Friction"));

// "LockedAxes" ends the list; the reader takes the older "LockFlags" when it is absent.
const auto s_RigidBodyKeys = std::make_tuple(
    Keys::Member<&RigidBodyComponent::BodyType>("BodyType").Or(0),
    Keys::Member<&RigidBodyComponent::LayerID>("LayerID").Or(0u),
    Keys::Member<&RigidBodyComponent::EnableDynamicTypeChange>("EnableDynamicTypeChange").Or(false),
    Keys::Member<&RigidBodyComponent::Mass>("Mass").Or(1.0f),
    Keys::Member<&RigidBodyComponent::LinearDrag>("LinearDrag").Or(0.0f),
    Keys::Member<&RigidBodyComponent::AngularDrag>("AngularDrag").Or(0.05f),
    Keys::Member<&RigidBodyComponent::DisableGravity>("DisableGravity").Or(false),
    Keys::Member<&RigidBodyComponent::IsTrigger>("IsTrigger").Or(false),
    Keys::Member<&RigidBodyComponent::CollisionDetection>("CollisionDetection").Or(0u),
    Keys::Member<&RigidBodyComponent::InitialLinearVelocity>("InitialLinearVelocity").Or(glm::vec3(0.0f)),
    Keys::Member<&RigidBodyComponent::InitialAngularVelocity>("InitialAngularVelocity").Or(glm::vec3(0.0f)),
    Keys::Member<&RigidBodyComponent::MaxLinearVelocity>("MaxLinearVelocity").Or(500.0f),
    Keys::Member<&RigidBodyComponent::MaxAngularVelocity>("MaxAngularVelocity").Or(50.0f),
    Keys::Member<&RigidBodyComponent::LockedAxes>("LockedAxes").Or(0u).Formerly("LockFlags"));

// This table is the component's whole block, so its writer and reader need no steps of their own.
const auto s_CharacterControllerKeys = std::make_tuple(
    Keys::Member<&CharacterControllerComponent::Layer>("Layer").Or(0u),
    Keys::Member<&CharacterControllerComponent::DisableGravity>("DisableGravity").Or(false),
    Keys::Member<&CharacterControllerComponent::ControlMovementInAir>("ControlMovementInAir").Or(false),
    Keys::Member<&CharacterControllerComponent::ControlRotationInAir>("ControlRotationInAir").Or(false),
    Keys::Member<&CharacterControllerComponent::SlopeLimit>("SlopeLimit").Or(0.0f),
    Keys::Member<&CharacterControllerComponent::StepOffset>("StepOffset").Or(0.0f));

// CompoundedColliderEntities is missing here because it is a sequence of maps, which the write and
// read functions handle themselves.
const auto s_CompoundColliderKeys = std::make_tuple(
    Keys::Member<&CompoundColliderComponent::IncludeStaticChildColliders>("IncludeStaticChildColliders").Or(false),
    Keys::Member<&CompoundColliderComponent::IsImmutable>("IsImmutable").Or(false));

// Collider shape keys; the material keys follow the older trigger rule.
const auto s_BoxColliderKeys = std::make_tuple(
    Keys::Member<&BoxColliderComponent::Offset>("Offset").Required(),
    Keys::Member<&BoxColliderComponent::HalfSize>("HalfSize").Or(glm::vec3(0.5f)));
// Separate from the shape keys so that ReadBoxCollider can handle the older size and trigger keys
// between the two reads.
const auto s_BoxColliderMaterialKeys = std::make_tuple(
    Keys::Member<&BoxColliderComponent::Friction>("Friction").Or(0.5f),
    Keys::Member<&BoxColliderComponent::Restitution>("Restitution").Or(0.15f));

// Here the radius is required and the offset falls back to zero, the other way round from the box,
// whose offset is required and whose half size has a fallback.
const auto s_SphereColliderKeys = std::make_tuple(
    Keys::Member<&SphereColliderComponent::Radius>("Radius").Required(),
    Keys::Member<&SphereColliderComponent::Offset>("Offset").Or(glm::vec3(0.0f)));
// Read after the older trigger key, as for the box, and with the same fallback values.
const auto s_SphereColliderMaterialKeys = std::make_tuple(
    Keys::Member<&SphereColliderComponent::Friction>("Friction").Or(0.5f),
    Keys::Member<&SphereColliderComponent::Restitution>("Restitution").Or(0.15f));

// HalfHeight is half of what the older "Height" key held; ReadCapsuleCollider does that
// conversion, since a table row only maps a key to a member.
const auto s_CapsuleColliderKeys = std::make_tuple(
    Keys::Member<&CapsuleColliderComponent::Radius>("Radius").Or(0.5f),
    Keys::Member<&CapsuleColliderComponent::HalfHeight>("HalfHeight").Or(0.5f),
    Keys::Member<&CapsuleColliderComponent::Offset>("Offset").Or(glm::vec3(0.0f)));
// The same split and fallback values as the box and sphere materials.
const auto s_CapsuleColliderMaterialKeys = std::make_tuple(
    Keys::Member<&CapsuleColliderComponent::Friction>("Friction").Or(0.5f),
    Keys::Member<&CapsuleColliderComponent::Restitution>("Restitution").Or(0.15f));

// ColliderHandle is absent because WriteMeshCollider leaves it out in some cases.
// CollisionComplexity is a uint8_t and is the one row here that goes through a conversion type,
// ByteChar.
const auto s_MeshColliderKeys = std::make_tuple(
    Keys::Member<&MeshColliderComponent::UseSharedShape>("UseSharedShape").Or(false),
    Keys::Member<&MeshColliderComponent::Friction>("Friction").Or(0.5f),
    Keys::Member<&MeshColliderComponent::Restitution>("Restitution").Or(0.15f),
    Keys::Member<&MeshColliderComponent::CollisionComplexity>("CollisionComplexity").Or(uint8_t(0)).As<ByteChar>());

// For components whose block is exactly one table. A block with a second table or extra keys has
// to open and close the map itself, because everything must fall between one BeginMap and its
// EndMap.
template <typename C, typename Rows>
void WriteBlock(YAML::Emitter& out, Entity entity, const Rows& rows)
{
    out << YAML::BeginMap;
    Keys::Write(out, entity.GetComponent<C>(), rows);
    out << YAML::EndMap;
}

// The older files kept the trigger flag on the collider.
void ReadOlderTrigger(const Keys::MapKeys& block, Entity entity)
{
    const YAML::Node* trigger = block.Find("IsTrigger");
    if (!trigger)
        return;
    // The body must already be on the entity, otherwise the flag is dropped. An absent key leaves
    // the body's flag alone, but a present false overwrites a true.
    if (RigidBodyComponent* body = entity.TryGetComponent<RigidBodyComponent>())
        body->IsTrigger = trigger->as<bool>(false);
}

// The asset when the handle names one of type T; a handle naming another type gives null.
template <typename T>
Ref<T> GetTypedAsset(AssetHandle handle)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    // A handle that finds no asset gives null as well, so callers need a single check.
    return asset && asset->GetAssetType() == T::GetStaticType() ? asset.As<T>() : nullptr;
}

// The older collider rule: a collider over the entity's own mesh, or over the mesh the block names.
Ref<MeshColliderAsset> MakeMemoryCollider(YAML::Node block, Entity entity)
{
    // The submesh wins over the static mesh; an entity with neither leaves the handle at 0.
    AssetHandle mesh = 0;
    if (const SubmeshComponent* submesh = entity.TryGetComponent<SubmeshComponent>())
        mesh = submesh->AssetID;
    else if (const StaticMeshComponent* staticMesh = entity.TryGetComponent<StaticMeshComponent>())
        mesh = staticMesh->AssetID;
    if (block["OverrideMesh"].as<bool>(false)) {
        const AssetHandle chosen = block["AssetID"].as<uint64_t>(0);
        // An override with an invalid or missing AssetID is ignored, and the entity's own mesh
        // stays in use.
        if (AssetManager::IsAssetHandleValid(chosen))
            mesh = chosen;
    }
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create(mesh);
    // Registration lets the collider be found by handle; ReadMeshCollider looks it up that way
    // directly after this call.
    AssetManager::AddMemoryOnlyAsset(collider);
    return collider;
}

} // namespace

void WriteRigidBody2D(YAML::Emitter& out, Entity entity, Scene&)
{
    const RigidBody2DComponent& body = entity.GetComponent<RigidBody2DComponent>();
    // The enum is stored as its number, so renumbering RigidBody2DComponent::Type would change the
    // meaning of saved files.
    out << YAML::BeginMap << YAML::Key << "BodyType" << YAML::Value << int32_t(body.BodyType);
    Keys::Write(out, body, s_RigidBody2DKeys);
    out << YAML::EndMap;
}

void ReadRigidBody2D(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    RigidBody2DComponent& body = entity.AddComponent<RigidBody2DComponent>();
    // No fallback is given, so yaml-cpp throws when BodyType is missing or not a number. The other
    // members go through the table.
    body.BodyType = RigidBody2DComponent::Type(block["BodyType"].as<int32_t>());
    Keys::Read(block, body, s_RigidBody2DKeys);
}

void WriteBoxCollider2D(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<BoxCollider2DComponent>(out, entity, s_BoxCollider2DKeys);
}

void ReadBoxCollider2D(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    // The component is added first and then filled in place through the reference that
    // AddComponent returns; the other readers work the same way.
    Keys::Read(block, entity.AddComponent<BoxCollider2DComponent>(), s_BoxCollider2DKeys);
}

void WriteCircleCollider2D(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<CircleCollider2DComponent>(out, entity, s_CircleCollider2DKeys);
}

void ReadCircleCollider2D(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    Keys::Read(block, entity.AddComponent<CircleCollider2DComponent>(), s_CircleCollider2DKeys);
}

void WriteRigidBody(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<RigidBodyComponent>(out, entity, s_RigidBodyKeys);
}

void ReadRigidBody(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    RigidBodyComponent& body = entity.AddComponent<RigidBodyComponent>();
    // One key lookup over the block serves both the table and the search for the older key below.
    const Keys::MapKeys keys(block);
    Keys::Read(keys, body, s_RigidBodyKeys);
    // Runs after the table so that the older flag wins: BodyType 1 together with IsKinematic true
    // ends as 2. A false or absent flag keeps the table's value.
    if (const YAML::Node* kinematic = keys.Find("IsKinematic"); kinematic && kinematic->as<bool>(false))
        body.BodyType = 2;
}

void WriteCharacterController(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<CharacterControllerComponent>(out, entity, s_CharacterControllerKeys);
}

void ReadCharacterController(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    Keys::Read(block, entity.AddComponent<CharacterControllerComponent>(), s_CharacterControllerKeys);
}

void WriteCompoundCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const CompoundColliderComponent& compound = entity.GetComponent<CompoundColliderComponent>();
    out << YAML::BeginMap;
    Keys::Write(out, compound, s_CompoundColliderKeys);
    out << YAML::Key << "CompoundedColliderEntities" << YAML::Value << YAML::BeginSeq;
    // Each ID is wrapped in a map of its own, the shape that ReadCompoundCollider expects; the
    // order of the list is kept.
    for (UUID id : compound.CompoundedColliderEntities)
        out << YAML::BeginMap << YAML::Key << "ID" << YAML::Value << id << YAML::EndMap;
    out << YAML::EndSeq << YAML::EndMap;
}

void ReadCompoundCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    CompoundColliderComponent& compound = entity.AddComponent<CompoundColliderComponent>();
    Keys::Read(block, compound, s_CompoundColliderKeys);
    // A block without the list is accepted and leaves the compound with no members.
    if (YAML::Node list = block["CompoundedColliderEntities"]; list.IsDefined()) {
        // The IDs are stored without being looked up, so a member may be an entity that is read
        // later. PhysicsBody resolves them when it gathers shapes and skips those it cannot find.
        for (YAML::Node item : list)
            compound.CompoundedColliderEntities.push_back(ReadScalarHandle(item["ID"]));
    }
}

void WriteBoxCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const BoxColliderComponent& box = entity.GetComponent<BoxColliderComponent>();
    out << YAML::BeginMap;
    // Two tables share one map, which is why WriteBlock is not used; the split does not show in
    // the file.
    Keys::Write(out, box, s_BoxColliderKeys);
    Keys::Write(out, box, s_BoxColliderMaterialKeys);
    out << YAML::EndMap;
}

void ReadBoxCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    BoxColliderComponent& box = entity.AddComponent<BoxColliderComponent>();
    const Keys::MapKeys keys(block);
    Keys::Read(keys, box, s_BoxColliderKeys);
    // Older files hold the full size, so it is halved: (2, 4, 1) becomes (1, 2, 0.5). It comes
    // after the table read, which would otherwise replace it with the HalfSize fallback.
    if (const YAML::Node* size = keys.Find("Size"))
        box.HalfSize = size->as<glm::vec3>() * 0.5f;
    ReadOlderTrigger(keys, entity);
    Keys::Read(keys, box, s_BoxColliderMaterialKeys);
}

void WriteSphereCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const SphereColliderComponent& sphere = entity.GetComponent<SphereColliderComponent>();
    out << YAML::BeginMap;
    // Both tables go into the same map, as for the box.
    Keys::Write(out, sphere, s_SphereColliderKeys);
    Keys::Write(out, sphere, s_SphereColliderMaterialKeys);
    out << YAML::EndMap;
}

void ReadSphereCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    SphereColliderComponent& sphere = entity.AddComponent<SphereColliderComponent>();
    const Keys::MapKeys keys(block);
    Keys::Read(keys, sphere, s_SphereColliderKeys);
    // The sphere has no older shape key to convert, so the trigger follows the shape table
    // directly.
    ReadOlderTrigger(keys, entity);
    Keys::Read(keys, sphere, s_SphereColliderMaterialKeys);
}

void WriteCapsuleCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const CapsuleColliderComponent& capsule = entity.GetComponent<CapsuleColliderComponent>();
    out << YAML::BeginMap;
    // Writes HalfHeight and not the older "Height", so a file that is read and saved again moves
    // to the newer key.
    Keys::Write(out, capsule, s_CapsuleColliderKeys);
    Keys::Write(out, capsule, s_CapsuleColliderMaterialKeys);
    out << YAML::EndMap;
}

void ReadCapsuleCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    CapsuleColliderComponent& capsule = entity.AddComponent<CapsuleColliderComponent>();
    const Keys::MapKeys keys(block);
    Keys::Read(keys, capsule, s_CapsuleColliderKeys);
    // A height of 3 gives a half height of 1.5. A value that cannot be converted counts as 1,
    // giving 0.5, the same as the table's fallback. As with the box, this must follow the table
    // read.
    if (const YAML::Node* height = keys.Find("Height"))
        capsule.HalfHeight = height->as<float>(1.0f) * 0.5f;
    ReadOlderTrigger(keys, entity);
    Keys::Read(keys, capsule, s_CapsuleColliderMaterialKeys);
}

// A memory-only collider has no file: its handle is left out, and the next read makes it again.
void WriteMeshCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const MeshColliderComponent& collider = entity.GetComponent<MeshColliderComponent>();
    out << YAML::BeginMap;
    if (!AssetManager::GetMemoryAsset(collider.ColliderHandle))
        out << YAML::Key << "ColliderHandle" << YAML::Value << collider.ColliderHandle;
    // The complexity is written even when the handle is left out, so the collider made by the next
    // read gets it back.
    Keys::Write(out, collider, s_MeshColliderKeys);
    out << YAML::EndMap;
}

// "CollisionComplexity" belongs to the component; it reaches the collider asset only when this read made
// that asset, so a shared collider keeps its own.
void ReadMeshCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    MeshColliderComponent& component = entity.AddComponent<MeshColliderComponent>();
    // A missing or unreadable handle becomes 0 instead of throwing.
    component.ColliderHandle = block["ColliderHandle"].as<UUID>(UUID(0));
    Ref<MeshColliderAsset> collider = GetTypedAsset<MeshColliderAsset>(component.ColliderHandle);
    // Decided before collider is assigned again below, as the complexity step still needs to know
    // who made the asset. It is true for a handle that finds nothing and for one that names
    // another asset type.
    const bool made = !collider;
    if (made) {
        // The component takes the new handle, so later lookups, such as the one in PhysicsBody,
        // reach the memory-only collider.
        component.ColliderHandle = MakeMemoryCollider(block, entity)->Handle;
        collider = GetTypedAsset<MeshColliderAsset>(component.ColliderHandle);
        if (!collider)
            TV_CORE_WARN("MeshColliderComponent in use without valid mesh!");
    }
    const Keys::MapKeys keys(block);
    // Must come before the complexity is copied to the asset, or the asset would get the
    // component's value from before the read.
    Keys::Read(keys, component, s_MeshColliderKeys);
    if (collider) {
        // Set before cooking, so the asset already carries its complexity when the factory
        // receives the handle.
        if (made)
            collider->CollisionComplexity = component.CollisionComplexity;
        MeshCookingFactory* factory = PhysicsSystem::GetMeshCookingFactory();
        // Colliders already in the cache are not cooked again. Without a factory the step is
        // skipped, and PhysicsBody tries once more when it gathers the shapes.
        if (factory && !PhysicsSystem::GetMeshCache().Exists(collider))
            factory->CookMeshByHandle(component.ColliderHandle, false);
    }
    ReadOlderTrigger(keys, entity);
}

} // namespace Tovin::ComponentKeys

namespace Tovin {

namespace {

// Every root read without an instance gets one at the root's world placement, built from the entities below
// it; the scene's start keeps it, so this is the root's only compile. An editor scene (one read to be edited
// or packed) keeps its roots without instances: building one creates the model's entities below the root,
// which would then be written with the scene.
void CreateMujocoSceneInstances(Scene& scene)
{
    if (scene.IsEditorScene())
        return;
    // The roots are collected before any instance is built, because building one creates entities
    // in the same scene while Each would still be walking its components.
    std::vector<Entity> roots;
    scene.GetAllEntitiesWith<MujocoSceneComponent>().Each([&](EntityHandle handle) { roots.emplace_back(handle, &scene); });
    for (Entity root : roots) {
        const MujocoSceneComponent& component = root.GetComponent<MujocoSceneComponent>();
        // An instance that already exists is kept, so running this again does not rebuild it.
        if (component.Instance)
            continue;
        if (!AssetManager::IsAssetHandleValid(component.MujocoScene)) {
            TV_CORE_ERROR("Failed to load MujocoSceneAsset for entity {} ({}), handle is invalid: {}", root.Name(),
                          uint64_t(root.GetUUID()), uint64_t(component.MujocoScene));
            // One bad handle costs only its own root; the remaining roots still get their
            // instances.
            continue;
        }
        scene.CreateMujocoSceneInstance(root, nullptr);
    }
}

// The counterpart of CreateMujocoSceneInstances for a single copied entity: it does nothing unless
// that entity is a MuJoCo root, and it ignores the last argument.
void CreatePrefabCopyInstance(Scene& scene, Entity entity, Entity)
{
    if (entity.HasComponent<MujocoSceneComponent>())
        scene.CreateMujocoSceneInstance(entity, nullptr);
}

} // namespace

// Connects the functions above to the serializer and the scene hooks; nothing else here calls
// them, so without this call these blocks have no rows and MuJoCo roots get no instance from here.
void PhysicsComponentKeys::Install()
{
    using namespace ComponentKeys;
    // Each row joins a number, the block's key in the file, a presence test, a writer and a
    // reader, which must all concern the same component. The rigid body's row stands ahead of the
    // collider rows, whose readers need the body on the entity to pass on an older trigger flag.
    AddBlockRows({
        {200, "RigidBody2DComponent", HasBlock<RigidBody2DComponent>, WriteRigidBody2D, ReadRigidBody2D},
        {210, "BoxCollider2DComponent", HasBlock<BoxCollider2DComponent>, WriteBoxCollider2D, ReadBoxCollider2D},
        {220, "CircleCollider2DComponent", HasBlock<CircleCollider2DComponent>, WriteCircleCollider2D,
         ReadCircleCollider2D},
        {230, "RigidBodyComponent", HasBlock<RigidBodyComponent>, WriteRigidBody, ReadRigidBody},
        {240, "CharacterControllerComponent", HasBlock<CharacterControllerComponent>, WriteCharacterController,
         ReadCharacterController},
        {250, "CompoundColliderComponent", HasBlock<CompoundColliderComponent>, WriteCompoundCollider,
         ReadCompoundCollider},
        {260, "BoxColliderComponent", HasBlock<BoxColliderComponent>, WriteBoxCollider, ReadBoxCollider},
        {270, "SphereColliderComponent", HasBlock<SphereColliderComponent>, WriteSphereCollider, ReadSphereCollider},
        {280, "CapsuleColliderComponent", HasBlock<CapsuleColliderComponent>, WriteCapsuleCollider, ReadCapsuleCollider},
        {290, "MeshColliderComponent", HasBlock<MeshColliderComponent>, WriteMeshCollider, ReadMeshCollider},
    });
    // An instance is built from the entities below its root, so this hook works on a scene whose
    // entities have been read, not on one block at a time.
    SceneHooks::AddEntitiesRead(CreateMujocoSceneInstances);
    SceneHooks::AddPrefabCopy(CreatePrefabCopyInstance);
}

} // namespace Tovin
