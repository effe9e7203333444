/*
 * Moves the 2D and 3D physics components between entities and YAML blocks. One table of KeyRow
 * entries per component serves both directions: a writer opens a map and passes the table to
 * WriteKeys, and a reader adds the component and passes the same table to ReadKeys. Values that do
 * not fit a row, and keys found in older files, are handled by hand around those calls, after the
 * table where they have to override it. The 3D collider readers can also change the entity's
 * RigidBodyComponent, so that body has to be on the entity before they run.
 */
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Serialization/KeyRows.h"

namespace Tovin::ComponentKeys {

namespace {

using enum KeyRead;

// BodyType has no row here because it is an enum that goes through int32_t: WriteRigidBody2D and
// ReadRigidBody2D convert it themselves. Renaming a key in this table changes writing and reading
// together, so files saved under the old name would no longer match.
const auto s_RigidBody2DKeys = std::make_tuple(
    KeyRow{"FixedRotation", &RigidBody2DComponent::FixedRotation, false, IfPresent},
    KeyRow{"Mass", &RigidBody2DComponent::Mass, 1.0f},
    KeyRow{"LinearDrag", &RigidBody2DComponent::LinearDrag, 0.01f},
    KeyRow{"AngularDrag", &RigidBody2DComponent::AngularDrag, 0.05f},
    KeyRow{"GravityScale", &RigidBody2DComponent::GravityScale, 1.0f},
    KeyRow{"IsBullet", &RigidBody2DComponent::IsBullet, false});

const auto s_BoxCollider2DKeys = std::make_tuple(
    KeyRow{"Offset", &BoxCollider2DComponent::Offset, glm::vec2(0.0f), Required},
    KeyRow{"Size", &BoxCollider2DComponent::Size, glm::vec2(0.0f), Required},
    KeyRow{"Density", &BoxCollider2DComponent::Density, 1.0f, IfPresent},
    KeyRow{"Friction", &BoxCollider2DComponent::Friction, 1.0f, IfPresent});

const auto s_CircleCollider2DKeys = std::make_tuple(
    KeyRow{"Offset", &CircleCollider2DComponent::Offset, glm::vec2(0.0f), Required},
    KeyRow{"Radius", &CircleCollider2DComponent::Radius, 0.0f, Required},
    KeyRow{"Density", &CircleCollider2DComponent::Density, 1.0f, IfPresent},
    KeyRow{"Friction", &CircleCollider2DComponent::Friction, 1.0f, IfPresent});

// "LockedAxes" ends the list: the reader takes the older "LockFlags" when it is absent.
const auto s_RigidBodyKeys = std::make_tuple(
    KeyRow{"BodyType", &RigidBodyComponent::BodyType, 0},
    KeyRow{"LayerID", &RigidBodyComponent::LayerID, 0u},
    KeyRow{"EnableDynamicTypeChange", &RigidBodyComponent::EnableDynamicTypeChange, false},
    KeyRow{"Mass", &RigidBodyComponent::Mass, 1.0f},
    KeyRow{"LinearDrag", &RigidBodyComponent::LinearDrag, 0.0f},
    KeyRow{"AngularDrag", &RigidBodyComponent::AngularDrag, 0.05f},
    KeyRow{"DisableGravity", &RigidBodyComponent::DisableGravity, false},
    KeyRow{"IsTrigger", &RigidBodyComponent::IsTrigger, false},
    KeyRow{"CollisionDetection", &RigidBodyComponent::CollisionDetection, 0u},
    KeyRow{"InitialLinearVelocity", &RigidBodyComponent::InitialLinearVelocity, glm::vec3(0.0f)},
    KeyRow{"InitialAngularVelocity", &RigidBodyComponent::InitialAngularVelocity, glm::vec3(0.0f)},
    KeyRow{"MaxLinearVelocity", &RigidBodyComponent::MaxLinearVelocity, 500.0f},
    KeyRow{"MaxAngularVelocity", &RigidBodyComponent::MaxAngularVelocity, 50.0f},
    KeyRow{"LockedAxes", &RigidBodyComponent::LockedAxes, 0u});

const auto s_CharacterControllerKeys = std::make_tuple(
    KeyRow{"Layer", &CharacterControllerComponent::Layer, 0u},
    KeyRow{"DisableGravity", &CharacterControllerComponent::DisableGravity, false},
    KeyRow{"ControlMovementInAir", &CharacterControllerComponent::ControlMovementInAir, false},
    KeyRow{"ControlRotationInAir", &CharacterControllerComponent::ControlRotationInAir, false},
    KeyRow{"SlopeLimit", &CharacterControllerComponent::SlopeLimit, 0.0f},
    KeyRow{"StepOffset", &CharacterControllerComponent::StepOffset, 0.0f});

// Covers only the two flags; the list of collider entities is a sequence, which the writer and
// reader walk themselves.
const auto s_CompoundColliderKeys = std::make_tuple(
    KeyRow{"IncludeStaticChildColliders", &CompoundColliderComponent::IncludeStaticChildColliders, false},
    KeyRow{"IsImmutable", &CompoundColliderComponent::IsImmutable, false});

// Collider shape keys; the material keys follow the older trigger rule.
const auto s_BoxColliderKeys = std::make_tuple(
    KeyRow{"Offset", &BoxColliderComponent::Offset, glm::vec3(0.0f), Required},
    KeyRow{"HalfSize", &BoxColliderComponent::HalfSize, glm::vec3(0.5f)});
// Kept apart from the shape rows so that ReadBoxCollider can apply the older "Size" and
// "IsTrigger" keys between the two tables. WriteBoxCollider emits both tables into one map, so the
// split does not show in the file.
const auto s_BoxColliderMaterialKeys = std::make_tuple(
    KeyRow{"Friction", &BoxColliderComponent::Friction, 0.5f},
    KeyRow{"Restitution", &BoxColliderComponent::Restitution, 0.15f});

const auto s_SphereColliderKeys = std::make_tuple(
    KeyRow{"Radius", &SphereColliderComponent::Radius, 0.0f, Required},
    KeyRow{"Offset", &SphereColliderComponent::Offset, glm::vec3(0.0f)});
const auto s_SphereColliderMaterialKeys = std::make_tuple(
    KeyRow{"Friction", &SphereColliderComponent::Friction, 0.5f},
    KeyRow{"Restitution", &SphereColliderComponent::Restitution, 0.15f});

const auto s_CapsuleColliderKeys = std::make_tuple(
    KeyRow{"Radius", &CapsuleColliderComponent::Radius, 0.5f},
    KeyRow{"HalfHeight", &CapsuleColliderComponent::HalfHeight, 0.5f},
    KeyRow{"Offset", &CapsuleColliderComponent::Offset, glm::vec3(0.0f)});
const auto s_CapsuleColliderMaterialKeys = std::make_tuple(
    KeyRow{"Friction", &CapsuleColliderComponent::Friction, 0.5f},
    KeyRow{"Restitution", &CapsuleColliderComponent::Restitution, 0.15f});

// ColliderHandle has no row because WriteMeshCollider leaves it out for some colliders and
// ReadMeshCollider has to resolve it before these rows are read.
const auto s_MeshColliderKeys = std::make_tuple(
    KeyRow{"UseSharedShape", &MeshColliderComponent::UseSharedShape, false},
    KeyRow{"Friction", &MeshColliderComponent::Friction, 0.5f},
    KeyRow{"Restitution", &MeshColliderComponent::Restitution, 0.15f},
    KeyRow{"CollisionComplexity", &MeshColliderComponent::CollisionComplexity, uint8_t(0)});

// Writes a block that consists of table rows alone. The entity must already have a C, since
// GetComponent is called without a check. Writers that need extra keys, such as
// WriteCompoundCollider, open the map themselves, because this one is closed before returning.
template <typename C, typename Rows>
void WriteBlock(YAML::Emitter& out, Entity entity, const Rows& rows)
{
    out << YAML::BeginMap;
    WriteKeys(out, entity.GetComponent<C>(), rows);
    out << YAML::EndMap;
}

// The older files kept the trigger flag on the collider.
void ReadOlderTrigger(YAML::Node block, Entity entity)
{
    // A block without the key must leave the body alone, or reading a newer collider block would
    // reset the IsTrigger that the body read for itself.
    YAML::Node trigger = block["IsTrigger"];
    if (!trigger.IsDefined())
        return;
    // When the key is there it replaces the body's flag either way: false clears it, and so does a
    // value that is not a bool, through the fallback. With no rigid body on the entity there is
    // nowhere to keep the flag, and it is dropped.
    if (RigidBodyComponent* body = entity.TryGetComponent<RigidBodyComponent>())
        body->IsTrigger = trigger.as<bool>(false);
}

// The asset when the handle names one of type T; a handle naming another type gives null.
template <typename T>
Ref<T> GetTypedAsset(AssetHandle handle)
{
    // Fetched as a plain Asset first so that the type can be compared before the cast. The null
    // test has to come first in the condition, because GetAssetType is called on the result.
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    return asset && asset->GetAssetType() == T::GetStaticType() ? asset.As<T>() : nullptr;
}

// The older collider rule: a collider over the entity's own mesh, or over the mesh the block names.
Ref<MeshColliderAsset> MakeMemoryCollider(YAML::Node block, Entity entity)
{
    // Stays 0 when the entity has neither mesh component and no valid override is named. A submesh
    // is preferred to a static mesh when both are present, and both must have been added to the
    // entity before the collider block is read.
    AssetHandle mesh = 0;
    if (const SubmeshComponent* submesh = entity.TryGetComponent<SubmeshComponent>())
        mesh = submesh->AssetID;
    else if (const StaticMeshComponent* staticMesh = entity.TryGetComponent<StaticMeshComponent>())
        mesh = staticMesh->AssetID;
    // The override wins over the entity's own mesh only when its handle is valid. With
    // "OverrideMesh: true" and an "AssetID" of 42 that the manager does not know, the collider is
    // still made over the entity's mesh.
    if (block["OverrideMesh"].as<bool>(false)) {
        const AssetHandle chosen = block["AssetID"].as<uint64_t>(0);
        if (AssetManager::IsAssetHandleValid(chosen))
            mesh = chosen;
    }
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create(mesh);
    // Registration is what lets the caller find the collider again by handle, and what makes
    // WriteMeshCollider recognise it later through GetMemoryAsset.
    AssetManager::AddMemoryOnlyAsset(collider);
    return collider;
}

} // namespace

void WriteRigidBody2D(YAML::Emitter& out, Entity entity, Scene&)
{
    const RigidBody2DComponent& body = entity.GetComponent<RigidBody2DComponent>();
    // Written as a number inside the map opened here, ahead of the table rows; ReadRigidBody2D
    // turns the number back into the enum.
    out << YAML::BeginMap << YAML::Key << "BodyType" << YAML::Value << int32_t(body.BodyType);
    WriteKeys(out, body, s_RigidBody2DKeys);
    out << YAML::EndMap;
}

void ReadRigidBody2D(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    RigidBody2DComponent& body = entity.AddComponent<RigidBody2DComponent>();
    // There is no fallback, so a block with a missing or non-numeric BodyType throws a YAML
    // exception. The component has been added by then and stays on the entity.
    body.BodyType = RigidBody2DComponent::Type(block["BodyType"].as<int32_t>());
    ReadKeys(block, body, s_RigidBody2DKeys);
}

void WriteBoxCollider2D(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<BoxCollider2DComponent>(out, entity, s_BoxCollider2DKeys);
}

void ReadBoxCollider2D(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadKeys(block, entity.AddComponent<BoxCollider2DComponent>(), s_BoxCollider2DKeys);
}

void WriteCircleCollider2D(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<CircleCollider2DComponent>(out, entity, s_CircleCollider2DKeys);
}

void ReadCircleCollider2D(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadKeys(block, entity.AddComponent<CircleCollider2DComponent>(), s_CircleCollider2DKeys);
}

void WriteRigidBody(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<RigidBodyComponent>(out, entity, s_RigidBodyKeys);
}

void ReadRigidBody(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    RigidBodyComponent& body = entity.AddComponent<RigidBodyComponent>();
    ReadKeys(block, body, s_RigidBodyKeys);
    // Applied after the table because the "BodyType" row would overwrite it. A true "IsKinematic"
    // therefore sets BodyType to 2 even when the block also holds a different "BodyType".
    if (block["IsKinematic"].as<bool>(false))
        body.BodyType = 2;
    // The presence of the key decides, not its value. With "LockedAxes: 0" and "LockFlags: 4" the
    // result stays 0; with "LockFlags: 4" alone it becomes 4; with neither it is 0.
    if (!block["LockedAxes"].IsDefined())
        body.LockedAxes = block["LockFlags"].as<uint32_t>(0);
}

void WriteCharacterController(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock<CharacterControllerComponent>(out, entity, s_CharacterControllerKeys);
}

void ReadCharacterController(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadKeys(block, entity.AddComponent<CharacterControllerComponent>(), s_CharacterControllerKeys);
}

void WriteCompoundCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const CompoundColliderComponent& compound = entity.GetComponent<CompoundColliderComponent>();
    out << YAML::BeginMap;
    WriteKeys(out, compound, s_CompoundColliderKeys);
    // Each collider is a small map with a single "ID" key, in list order. An empty list still
    // produces the key, with an empty sequence.
    out << YAML::Key << "CompoundedColliderEntities" << YAML::Value << YAML::BeginSeq;
    for (UUID id : compound.CompoundedColliderEntities)
        out << YAML::BeginMap << YAML::Key << "ID" << YAML::Value << id << YAML::EndMap;
    out << YAML::EndSeq << YAML::EndMap;
}

void ReadCompoundCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    CompoundColliderComponent& compound = entity.AddComponent<CompoundColliderComponent>();
    ReadKeys(block, compound, s_CompoundColliderKeys);
    // The key may be absent, which adds no entries. Handles are appended in file order with no
    // check for duplicates or for whether the entity exists yet.
    if (YAML::Node list = block["CompoundedColliderEntities"]; list.IsDefined()) {
        for (YAML::Node item : list)
            compound.CompoundedColliderEntities.push_back(ReadScalarHandle(item["ID"]));
    }
}

void WriteBoxCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const BoxColliderComponent& box = entity.GetComponent<BoxColliderComponent>();
    out << YAML::BeginMap;
    WriteKeys(out, box, s_BoxColliderKeys);
    WriteKeys(out, box, s_BoxColliderMaterialKeys);
    out << YAML::EndMap;
}

void ReadBoxCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    BoxColliderComponent& box = entity.AddComponent<BoxColliderComponent>();
    ReadKeys(block, box, s_BoxColliderKeys);
    // Older blocks store the full edge lengths, so they are halved: a "Size" of (2, 4, 6) gives a
    // HalfSize of (1, 2, 3). This follows the table read so that "Size" wins when both keys are
    // present. A "Size" that is not a vector throws.
    if (YAML::Node size = block["Size"]; size.IsDefined())
        box.HalfSize = size.as<glm::vec3>() * 0.5f;
    ReadOlderTrigger(block, entity);
    ReadKeys(block, box, s_BoxColliderMaterialKeys);
}

void WriteSphereCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const SphereColliderComponent& sphere = entity.GetComponent<SphereColliderComponent>();
    out << YAML::BeginMap;
    WriteKeys(out, sphere, s_SphereColliderKeys);
    WriteKeys(out, sphere, s_SphereColliderMaterialKeys);
    out << YAML::EndMap;
}

void ReadSphereCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    SphereColliderComponent& sphere = entity.AddComponent<SphereColliderComponent>();
    ReadKeys(block, sphere, s_SphereColliderKeys);
    ReadOlderTrigger(block, entity);
    ReadKeys(block, sphere, s_SphereColliderMaterialKeys);
}

void WriteCapsuleCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const CapsuleColliderComponent& capsule = entity.GetComponent<CapsuleColliderComponent>();
    out << YAML::BeginMap;
    WriteKeys(out, capsule, s_CapsuleColliderKeys);
    WriteKeys(out, capsule, s_CapsuleColliderMaterialKeys);
    out << YAML::EndMap;
}

void ReadCapsuleCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    CapsuleColliderComponent& capsule = entity.AddComponent<CapsuleColliderComponent>();
    ReadKeys(block, capsule, s_CapsuleColliderKeys);
    // The older key holds the full height, so 3.0 becomes a HalfHeight of 1.5. Being read after
    // the table, it overrides "HalfHeight". A "Height" that does not convert counts as 1.0 and
    // gives 0.5.
    if (YAML::Node height = block["Height"]; height.IsDefined())
        capsule.HalfHeight = height.as<float>(1.0f) * 0.5f;
    ReadOlderTrigger(block, entity);
    ReadKeys(block, capsule, s_CapsuleColliderMaterialKeys);
}

// A memory-only collider has no file: its handle is left out, and the next read makes it again.
void WriteMeshCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const MeshColliderComponent& collider = entity.GetComponent<MeshColliderComponent>();
    out << YAML::BeginMap;
    if (!AssetManager::GetMemoryAsset(collider.ColliderHandle))
        out << YAML::Key << "ColliderHandle" << YAML::Value << collider.ColliderHandle;
    WriteKeys(out, collider, s_MeshColliderKeys);
    out << YAML::EndMap;
}

// "CollisionComplexity" belongs to the component; it reaches the collider asset only when this read made
// that asset, so a shared collider keeps its own.
void ReadMeshCollider(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    MeshColliderComponent& component = entity.AddComponent<MeshColliderComponent>();
    // A block written for a memory-only collider has no such key, so the handle becomes 0 here and
    // the lookup below decides what follows.
    component.ColliderHandle = block["ColliderHandle"].as<UUID>(UUID(0));
    Ref<MeshColliderAsset> collider = GetTypedAsset<MeshColliderAsset>(component.ColliderHandle);
    // True when the lookup gave nothing, which covers a missing asset as well as a handle that
    // names an asset of another type. It is remembered because collider is assigned again below.
    const bool made = !collider;
    if (made) {
        component.ColliderHandle = MakeMemoryCollider(block, entity)->Handle;
        // Looked up again through the manager rather than kept from MakeMemoryCollider, so
        // collider is set only if the new handle really resolves. If it does not, the component
        // keeps the handle and the cooking step is skipped.
        collider = GetTypedAsset<MeshColliderAsset>(component.ColliderHandle);
        if (!collider)
            TV_CORE_WARN("MeshColliderComponent in use without valid mesh!");
    }
    // Has to come before the block below, which copies the CollisionComplexity read here into a
    // newly made asset.
    ReadKeys(block, component, s_MeshColliderKeys);
    if (collider) {
        // If the block says 2 and the collider was just made, the asset gets 2. If the handle
        // named an existing collider, the asset is left as it is and only the component holds 2.
        if (made)
            collider->CollisionComplexity = component.CollisionComplexity;
        // Cooking is skipped when the cache already has an entry for this handle, as it may when
        // several entities use one collider. It comes after the complexity is set, so a new asset
        // is complete before it is cooked.
        if (!MeshColliderCache::Exists(component.ColliderHandle))
            MeshCookingFactory::CookMeshByHandle(component.ColliderHandle, false);
    }
    ReadOlderTrigger(block, entity);
}

} // namespace Tovin::ComponentKeys
