#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <algorithm>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Serialization/KeyRows.h"

namespace Tovin::ComponentKeys {

namespace {

using enum KeyRead;
using Decomposition = PhysicsDecompositionComponent;

constexpr glm::vec3 FrictionDefault = {1.0f, 0.1f, 0.01f};

const auto s_BoxKeys = std::make_tuple(
    KeyRow{"Density", &MujocoBoxColliderComponent::Density, 500.0f},
    KeyRow{"Friction", &MujocoBoxColliderComponent::Friction, FrictionDefault},
    KeyRow{"Contype", &MujocoBoxColliderComponent::Contype, 1},
    KeyRow{"Conaffinity", &MujocoBoxColliderComponent::Conaffinity, 1});

const auto s_SphereKeys = std::make_tuple(
    KeyRow{"Density", &MujocoSphereColliderComponent::Density, 500.0f},
    KeyRow{"Radius", &MujocoSphereColliderComponent::Radius, 0.05f},
    KeyRow{"Friction", &MujocoSphereColliderComponent::Friction, FrictionDefault},
    KeyRow{"Contype", &MujocoSphereColliderComponent::Contype, 1},
    KeyRow{"Conaffinity", &MujocoSphereColliderComponent::Conaffinity, 1});

// The cylinder shares the capsule's members and keys.
const auto s_CapsuleKeys = std::make_tuple(
    KeyRow{"Density", &MujocoCapsuleColliderComponent::Density, 500.0f},
    KeyRow{"Radius", &MujocoCapsuleColliderComponent::Radius, 0.05f},
    KeyRow{"HalfHeight", &MujocoCapsuleColliderComponent::HalfHeight, 0.1f},
    KeyRow{"Friction", &MujocoCapsuleColliderComponent::Friction, FrictionDefault},
    KeyRow{"Contype", &MujocoCapsuleColliderComponent::Contype, 1},
    KeyRow{"Conaffinity", &MujocoCapsuleColliderComponent::Conaffinity, 1});

const auto s_MeshKeys = std::make_tuple(
    KeyRow{"StaticMesh", &MujocoMeshColliderComponent::StaticMesh, UUID(0)},
    KeyRow{"ConvexHullAsset", &MujocoMeshColliderComponent::ConvexHullAsset, UUID(0)},
    KeyRow{"Density", &MujocoMeshColliderComponent::Density, 500.0f},
    KeyRow{"Friction", &MujocoMeshColliderComponent::Friction, FrictionDefault},
    KeyRow{"Contype", &MujocoMeshColliderComponent::Contype, 1},
    KeyRow{"Conaffinity", &MujocoMeshColliderComponent::Conaffinity, 1});

// The reader's defaults are not the constructor's: a joint block read from {} is a limited free joint.
const auto s_JointKeys = std::make_tuple(
    KeyRow{"Type", &MujocoJointComponent::Type, uint8_t(0)},
    KeyRow{"Position", &MujocoJointComponent::Position, FrictionDefault},
    KeyRow{"Axis", &MujocoJointComponent::Axis, FrictionDefault},
    KeyRow{"Limited", &MujocoJointComponent::Limited, true},
    KeyRow{"LimitMin", &MujocoJointComponent::LimitMin, 0.0f},
    KeyRow{"LimitMax", &MujocoJointComponent::LimitMax, 0.0f},
    KeyRow{"Stiffness", &MujocoJointComponent::Stiffness, 0.0f},
    KeyRow{"Damping", &MujocoJointComponent::Damping, 0.0f},
    KeyRow{"Armature", &MujocoJointComponent::Armature, 0.0f},
    KeyRow{"JointId", &MujocoJointComponent::JointId, -1});

// Keys of the decomposition settings with a plain default, in reader order; the writer has its own order.
const auto s_DecompositionHeadKeys = std::make_tuple(
    KeyRow{"ConvexThreshold", &Decomposition::ConvexThreshold, 0.05f},
    KeyRow{"ConvexMaxVerticesPerHull", &Decomposition::ConvexMaxVerticesPerHull, 256});
const auto s_DecompositionTailKeys = std::make_tuple(
    KeyRow{"ConvexPadding", &Decomposition::ConvexPadding, 0.001f},
    KeyRow{"ConvexMinOccupancy", &Decomposition::ConvexMinOccupancy, 0.0001f},
    KeyRow{"ConvexAutoSubdivisions", &Decomposition::ConvexAutoSubdivisions, 1u});

const auto s_DecompositionWriteKeys = std::make_tuple(
    KeyRow{"ConvexThreshold", &Decomposition::ConvexThreshold, 0.0f},
    KeyRow{"ConvexMaxHulls", &Decomposition::ConvexMaxHulls, 0},
    KeyRow{"ConvexMaxVerticesPerHull", &Decomposition::ConvexMaxVerticesPerHull, 0},
    KeyRow{"ConvexVoxelResolution", &Decomposition::ConvexVoxelResolution, 0u},
    KeyRow{"ConvexPadding", &Decomposition::ConvexPadding, 0.0f},
    KeyRow{"ConvexMinOccupancy", &Decomposition::ConvexMinOccupancy, 0.0f},
    KeyRow{"ConvexAutoSubdivisions", &Decomposition::ConvexAutoSubdivisions, 0u});

const auto s_RegionKeys = std::make_tuple(
    KeyRow{"Center", &Decomposition::DetailRegion::Center, glm::vec3(0.0f)},
    KeyRow{"HalfExtents", &Decomposition::DetailRegion::HalfExtents, glm::vec3(0.0f)},
    KeyRow{"Rotation", &Decomposition::DetailRegion::Rotation, glm::vec3(0.0f)},
    KeyRow{"ResolutionMultiplier", &Decomposition::DetailRegion::ResolutionMultiplier, 0u});

constexpr Decomposition::DetailRegion NewRegion = {{0.0f, 0.0f, 0.0f}, {0.05f, 0.05f, 0.05f}, {0.0f, 0.0f, 0.0f}, 2};

template <typename C, typename Rows>
void WriteBlock(YAML::Emitter& out, const C& component, const Rows& rows)
{
    out << YAML::BeginMap;
    WriteKeys(out, component, rows);
    out << YAML::EndMap;
}

// A free joint with the constructor's other values.
void AddFreeJoint(Entity entity)
{
    if (entity.HasComponent<MujocoJointComponent>()) {
        TV_CORE_WARN_TAG("SceneSerializer", "Entity {} already has a MujocoJointComponent; the older \"Dynamic\" flag "
                         "is skipped", EntityID(entity));
        return;
    }
    entity.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;
}

// The older files marked a moving collider "Dynamic" instead of giving it a joint block.
void ReadOlderDynamic(YAML::Node block, YAML::Node entityNode, Entity entity)
{
    YAML::Node dynamic = block["Dynamic"];
    if (dynamic.IsDefined() && dynamic.as<bool>() && !entityNode["MujocoJointComponent"].IsDefined())
        AddFreeJoint(entity);
}

template <typename C, typename Rows>
C& ReadCollider(YAML::Node block, YAML::Node entityNode, Entity entity, const Rows& rows)
{
    C& collider = entity.AddComponent<C>();
    ReadOlderDynamic(block, entityNode, entity);
    ReadKeys(block, collider, rows);
    return collider;
}

// The older key: one number for the voxel resolution (x 100000, in 64 bits so it cannot wrap) and the hulls.
void ReadOlderResolution(YAML::Node block, Decomposition& settings)
{
    YAML::Node older = block["ConvexResolution"];
    if (!older.IsDefined())
        return;
    const uint32_t resolution = older.as<uint32_t>(48);
    if (!block["ConvexVoxelResolution"].IsDefined())
        settings.ConvexVoxelResolution = uint32_t(std::clamp<uint64_t>(uint64_t(resolution) * 100000, 100000, 64000000));
    if (!block["ConvexMaxHulls"].IsDefined())
        settings.ConvexMaxHulls = int32_t(std::min<uint32_t>(resolution, INT32_MAX));
}

void ReadRegions(YAML::Node list, std::vector<Decomposition::DetailRegion>& regions)
{
    if (!list.IsSequence())
        return;
    for (YAML::Node item : list) {
        Decomposition::DetailRegion region = NewRegion;
        region.Center = item["Center"].as<glm::vec3>(glm::vec3(0.0f));
        if (YAML::Node half = item["HalfExtents"]; half.IsDefined())
            region.HalfExtents = half.as<glm::vec3>(NewRegion.HalfExtents);
        else if (YAML::Node radius = item["Radius"]; radius.IsDefined())
            region.HalfExtents = glm::vec3(radius.as<float>(0.05f));
        region.Rotation = item["Rotation"].as<glm::vec3>(glm::vec3(0.0f));
        region.ResolutionMultiplier = item["ResolutionMultiplier"].as<uint32_t>(2);
        regions.push_back(region);
    }
}

// olderForm: the keys sit in a mesh collider block, whose backend falls back to V-HACD and which always
// overrides the scene's backend.
void ReadDecomposition(YAML::Node block, Decomposition& settings, bool olderForm)
{
    YAML::Node backend = block["ConvexBackend"];
    if (backend.IsDefined()) {
        const std::string text = backend.as<std::string>(olderForm ? "VHACD" : "CoACD");
        settings.ConvexBackend = text == "CoACD" ? Decomposition::CoACD : Decomposition::VHACD;
    }
    if (olderForm)
        settings.ConvexBackendOverride = true;
    else if (YAML::Node override = block["ConvexBackendOverride"]; override.IsDefined())
        settings.ConvexBackendOverride = override.as<bool>(false);
    else if (backend.IsDefined())
        settings.ConvexBackendOverride = true;

    ReadKeys(block, settings, s_DecompositionHeadKeys);
    if (YAML::Node voxels = block["ConvexVoxelResolution"]; voxels.IsDefined())
        settings.ConvexVoxelResolution = voxels.as<uint32_t>(100000);
    if (YAML::Node hulls = block["ConvexMaxHulls"]; hulls.IsDefined())
        settings.ConvexMaxHulls = hulls.as<int32_t>(-1);
    ReadOlderResolution(block, settings);
    ReadKeys(block, settings, s_DecompositionTailKeys);
    ReadRegions(block["ConvexDetailRegions"], settings.ConvexDetailRegions);
}

template <typename C>
C* AddProxyCollider(Entity entity, const MujocoCapsuleColliderComponent& values)
{
    if (entity.HasComponent<C>()) {
        TV_CORE_WARN_TAG("SceneSerializer", "Entity {} already has the collider of its MujocoProxyComponent; the proxy "
                         "is skipped", EntityID(entity));
        return nullptr;
    }
    C& collider = entity.AddComponent<C>();
    collider.Density = values.Density;
    collider.Friction = values.Friction;
    collider.Contype = values.Contype;
    collider.Conaffinity = values.Conaffinity;
    return &collider;
}

} // namespace

void WriteMujocoScene(YAML::Emitter& out, Entity entity, Scene&)
{
    out << YAML::BeginMap << YAML::Key << "MujocoScene" << YAML::Value
        << entity.GetComponent<MujocoSceneComponent>().MujocoScene << YAML::EndMap;
}

// The instance is made once every entity exists (SceneSerializer::DeserializeEntities).
void ReadMujocoScene(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    entity.AddComponent<MujocoSceneComponent>().MujocoScene =
        AssetManager::GetValidatedHandle(AssetType::MujocoScene, block["MujocoScene"].as<UUID>(UUID(0)));
}

void WriteMujocoGeom(YAML::Emitter& out, Entity entity, Scene&)
{
    out << YAML::BeginMap << YAML::Key << "ID" << YAML::Value << entity.GetComponent<MujocoGeomComponent>().ID
        << YAML::EndMap;
}

void ReadMujocoGeom(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    entity.AddComponent<MujocoGeomComponent>().ID = block["ID"].as<int32_t>();
}

void WriteMujocoBody(YAML::Emitter& out, Entity entity, Scene&)
{
    out << YAML::BeginMap << YAML::Key << "ID" << YAML::Value << entity.GetComponent<MujocoBodyComponent>().ID
        << YAML::EndMap;
}

void ReadMujocoBody(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    entity.AddComponent<MujocoBodyComponent>().ID = block["ID"].as<int32_t>();
}

void WriteMujocoBoxCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock(out, entity.GetComponent<MujocoBoxColliderComponent>(), s_BoxKeys);
}

void ReadMujocoBoxCollider(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    ReadCollider<MujocoBoxColliderComponent>(block, entityNode, entity, s_BoxKeys);
}

void WriteMujocoSphereCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock(out, entity.GetComponent<MujocoSphereColliderComponent>(), s_SphereKeys);
}

void ReadMujocoSphereCollider(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    ReadCollider<MujocoSphereColliderComponent>(block, entityNode, entity, s_SphereKeys);
}

void WriteMujocoCapsuleCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock(out, entity.GetComponent<MujocoCapsuleColliderComponent>(), s_CapsuleKeys);
}

void ReadMujocoCapsuleCollider(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    ReadCollider<MujocoCapsuleColliderComponent>(block, entityNode, entity, s_CapsuleKeys);
}

void WriteMujocoCylinderCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    const MujocoCapsuleColliderComponent& shape = entity.GetComponent<MujocoCylinderColliderComponent>();
    WriteBlock(out, shape, s_CapsuleKeys);
}

void ReadMujocoCylinderCollider(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    ReadCollider<MujocoCylinderColliderComponent>(block, entityNode, entity, s_CapsuleKeys);
}

void WriteMujocoMeshCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock(out, entity.GetComponent<MujocoMeshColliderComponent>(), s_MeshKeys);
}

void ReadMujocoMeshCollider(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    ReadCollider<MujocoMeshColliderComponent>(block, entityNode, entity, s_MeshKeys);
    if (block["UseConvexDecomposition"].as<bool>(false) && !entity.HasComponent<Decomposition>())
        ReadDecomposition(block, entity.AddComponent<Decomposition>(), true);
}

void WritePhysicsDecomposition(YAML::Emitter& out, Entity entity, Scene&)
{
    const Decomposition& settings = entity.GetComponent<Decomposition>();
    out << YAML::BeginMap;
    out << YAML::Key << "ConvexBackendOverride" << YAML::Value << settings.ConvexBackendOverride;
    out << YAML::Key << "ConvexBackend" << YAML::Value
        << (settings.ConvexBackend == Decomposition::CoACD ? "CoACD" : "VHACD");
    WriteKeys(out, settings, s_DecompositionWriteKeys);
    out << YAML::Key << "ConvexDetailRegions" << YAML::Value << YAML::BeginSeq;
    for (const Decomposition::DetailRegion& region : settings.ConvexDetailRegions)
        WriteBlock(out, region, s_RegionKeys);
    out << YAML::EndSeq << YAML::EndMap;
}

void ReadPhysicsDecomposition(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadDecomposition(block, entity.AddComponent<Decomposition>(), false);
}

void WriteMujocoJoint(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock(out, entity.GetComponent<MujocoJointComponent>(), s_JointKeys);
}

void ReadMujocoJoint(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    ReadKeys(block, entity.AddComponent<MujocoJointComponent>(), s_JointKeys);
}

// The older single proxy block: a shape number and the collider values, made into one MuJoCo collider.
// A collider of that shape read from an earlier block wins.
void ReadMujocoProxy(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    const uint32_t shape = block["Shape"].as<uint32_t>(0);
    MujocoCapsuleColliderComponent values;
    ReadKeys(block, values, s_CapsuleKeys);
    ReadOlderDynamic(block, entityNode, entity);
    if (shape == 1) {
        if (auto* sphere = AddProxyCollider<MujocoSphereColliderComponent>(entity, values))
            sphere->Radius = values.Radius;
    } else if (shape == 2) {
        if (auto* capsule = AddProxyCollider<MujocoCapsuleColliderComponent>(entity, values)) {
            capsule->Radius = values.Radius;
            capsule->HalfHeight = values.HalfHeight;
        }
    } else {
        AddProxyCollider<MujocoBoxColliderComponent>(entity, values);
    }
}

} // namespace Tovin::ComponentKeys
