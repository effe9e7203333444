/*
 * Writes and reads the YAML blocks of the MuJoCo components and of the convex decomposition
 * settings. Key tables hold the member rows both directions share: WriteBlock walks a table inside
 * a map, and Keys::Read takes the rows back, with index lists where some keys need handling of
 * their own. Collider blocks go through ReadCollider, which also turns the old "Dynamic" flag into
 * a free joint. Older layouts are accepted on reading but not written, so loading and saving moves
 * them to the present keys. Some readers check which components the entity already has, so the
 * order of blocks can decide which values win.
 */
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <algorithm>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Serialization/KeyTable.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {

using Decomposition = PhysicsDecompositionComponent;

// Also the fallback of the joint's Position and Axis rows, so a change here alters how joint
// blocks without those keys load.
constexpr glm::vec3 FrictionDefault = {1.0f, 0.1f, 0.01f};

// Or applies to absent and unreadable values alike, and it replaces whatever the constructor set:
// a box block without Density reads as 500. These defaults therefore belong to the file format,
// and changing one changes how existing files load.
const auto s_BoxKeys = std::make_tuple(
    Keys::Member<&MujocoBoxColliderComponent::Density>("Density").Or(500.0f),
    Keys::Member<&MujocoBoxColliderComponent::Friction>("Friction").Or(FrictionDefault),
    Keys::Member<&MujocoBoxColliderComponent::Contype>("Contype").Or(1),
    Keys::Member<&MujocoBoxColliderComponent::Conaffinity>("Conaffinity").Or(1));

const auto s_SphereKeys = std::make_tuple(
    Keys::Member<&MujocoSphereColliderComponent::Density>("Density").Or(500.0f),
    Keys::Member<&MujocoSphereColliderComponent::Radius>("Radius").Or(0.05f),
    Keys::Member<&MujocoSphereColliderComponent::Friction>("Friction").Or(FrictionDefault),
    Keys::Member<&MujocoSphereColliderComponent::Contype>("Contype").Or(1),
    Keys::Member<&MujocoSphereColliderComponent::Conaffinity>("Conaffinity").Or(1));

// The cylinder shares the capsule's members and keys.
const auto s_CapsuleKeys = std::make_tuple(
    Keys::Member<&MujocoCapsuleColliderComponent::Density>("Density").Or(500.0f),
    Keys::Member<&MujocoCapsuleColliderComponent::Radius>("Radius").Or(0.05f),
    Keys::Member<&MujocoCapsuleColliderComponent::HalfHeight>("HalfHeight").Or(0.1f),
    Keys::Member<&MujocoCapsuleColliderComponent::Friction>("Friction").Or(FrictionDefault),
    Keys::Member<&MujocoCapsuleColliderComponent::Contype>("Contype").Or(1),
    Keys::Member<&MujocoCapsuleColliderComponent::Conaffinity>("Conaffinity").Or(1));

// The two asset handles are stored as the file gives them; this table does no asset look-up.
const auto s_MeshKeys = std::make_tuple(
    Keys::Member<&MujocoMeshColliderComponent::StaticMesh>("StaticMesh").Or(UUID(0)),
    Keys::Member<&MujocoMeshColliderComponent::ConvexHullAsset>("ConvexHullAsset").Or(UUID(0)),
    Keys::Member<&MujocoMeshColliderComponent::Density>("Density").Or(500.0f),
    Keys::Member<&MujocoMeshColliderComponent::Friction>("Friction").Or(FrictionDefault),
    Keys::Member<&MujocoMeshColliderComponent::Contype>("Contype").Or(1),
    Keys::Member<&MujocoMeshColliderComponent::Conaffinity>("Conaffinity").Or(1));

// The reader's defaults are not the constructor's: a joint block read from {} is a limited free joint.
const auto s_JointKeys = std::make_tuple(
    Keys::Member<&MujocoJointComponent::Type>("Type").Or(uint8_t(0)).As<ByteChar>(),
    Keys::Member<&MujocoJointComponent::Position>("Position").Or(FrictionDefault),
    Keys::Member<&MujocoJointComponent::Axis>("Axis").Or(FrictionDefault),
    Keys::Member<&MujocoJointComponent::Limited>("Limited").Or(true),
    Keys::Member<&MujocoJointComponent::LimitMin>("LimitMin").Or(0.0f),
    Keys::Member<&MujocoJointComponent::LimitMax>("LimitMax").Or(0.0f),
    Keys::Member<&MujocoJointComponent::Stiffness>("Stiffness").Or(0.0f),
    Keys::Member<&MujocoJointComponent::Damping>("Damping").Or(0.0f),
    Keys::Member<&MujocoJointComponent::Armature>("Armature").Or(0.0f),
    Keys::Member<&MujocoJointComponent::JointId>("JointId").Or(-1));

// Writer order. The reader takes the keys with a plain default in its own order (below); the hull count and
// the voxel resolution keep their value when absent and fall back when present but unreadable.
const auto s_DecompositionKeys = std::make_tuple(
    Keys::Member<&Decomposition::ConvexThreshold>("ConvexThreshold").Or(0.05f),
    Keys::Member<&Decomposition::ConvexMaxHulls>("ConvexMaxHulls"),
    Keys::Member<&Decomposition::ConvexMaxVerticesPerHull>("ConvexMaxVerticesPerHull").Or(256),
    Keys::Member<&Decomposition::ConvexVoxelResolution>("ConvexVoxelResolution"),
    Keys::Member<&Decomposition::ConvexPadding>("ConvexPadding").Or(0.001f),
    Keys::Member<&Decomposition::ConvexMinOccupancy>("ConvexMinOccupancy").Or(0.0001f),
    Keys::Member<&Decomposition::ConvexAutoSubdivisions>("ConvexAutoSubdivisions").Or(1u));
// Positions in s_DecompositionKeys: 0 is ConvexThreshold and 2 is ConvexMaxVerticesPerHull. Rows 1
// and 3 are in neither list because ReadDecomposition reads them by hand. Inserting or moving a
// row means renumbering both lists, and a new row missing from both would be written but not read.
const uint8_t s_DecompositionReadHead[] = {0, 2};
// ConvexPadding, ConvexMinOccupancy and ConvexAutoSubdivisions.
const uint8_t s_DecompositionReadTail[] = {4, 5, 6};

// "HalfExtents" is read on its own: an older region gives a "Radius" instead.
const auto s_RegionKeys = std::make_tuple(
    Keys::Member<&Decomposition::DetailRegion::Center>("Center").Or(glm::vec3(0.0f)),
    Keys::Member<&Decomposition::DetailRegion::HalfExtents>("HalfExtents"),
    Keys::Member<&Decomposition::DetailRegion::Rotation>("Rotation").Or(glm::vec3(0.0f)),
    Keys::Member<&Decomposition::DetailRegion::ResolutionMultiplier>("ResolutionMultiplier").Or(2u));
// Picks Center, Rotation and ResolutionMultiplier and leaves out row 1, HalfExtents; the numbers
// must follow any change of row order.
const uint8_t s_RegionRead[] = {0, 2, 3};

// Starting values of a region being read. Its half extents of 0.05 remain when an item gives
// neither "HalfExtents" nor "Radius".
constexpr Decomposition::DetailRegion NewRegion = {{0.0f, 0.0f, 0.0f}, {0.05f, 0.05f, 0.05f}, {0.0f, 0.0f, 0.0f}, 2};

// Wraps the rows in a map of their own; the caller must already have written the key, or opened
// the sequence, that the map belongs to.
template <typename C, typename Rows>
void WriteBlock(YAML::Emitter& out, const C& component, const Rows& rows)
{
    out << YAML::BeginMap;
    Keys::Write(out, component, rows);
    out << YAML::EndMap;
}

// A free joint with the constructor's other values.
void AddFreeJoint(Entity entity)
{
    // Two older blocks on one entity can both be marked "Dynamic": the first adds the joint, and
    // the second comes here and is reported instead of adding another.
    if (entity.HasComponent<MujocoJointComponent>()) {
        TV_CORE_WARN_TAG("SceneSerializer", "Entity {} already has a MujocoJointComponent; the older \"Dynamic\" flag "
                         "is skipped", EntityID(entity));
        return;
    }
    entity.AddComponent<MujocoJointComponent>().Type = MujocoJointComponent::Free;
}

// The older files marked a moving collider "Dynamic" instead of giving it a joint block.
void ReadOlderDynamic(const Keys::MapKeys& block, YAML::Node entityNode, Entity entity)
{
    const YAML::Node* dynamic = block.Find("Dynamic");
    // The entity's node is checked, not its components, so a joint block wins even if it has not
    // been read yet. Adding a joint here as well would leave ReadMujocoJoint adding a second one.
    // A "Dynamic" value that is not a boolean raises.
    if (dynamic && dynamic->as<bool>() && !entityNode["MujocoJointComponent"].IsDefined())
        AddFreeJoint(entity);
}

template <typename C, typename Rows>
C& ReadCollider(YAML::Node block, YAML::Node entityNode, Entity entity, const Rows& rows)
{
    C& collider = entity.AddComponent<C>();
    // One walk of the map serves both the "Dynamic" look-up and the table rows.
    const Keys::MapKeys keys(block);
    ReadOlderDynamic(keys, entityNode, entity);
    Keys::Read(keys, collider, rows);
    return collider;
}

// The older key: one number for the voxel resolution (x 100000, in 64 bits so it cannot wrap) and the hulls.
void ReadOlderResolution(YAML::Node block, Decomposition& settings)
{
    YAML::Node older = block["ConvexResolution"];
    if (!older.IsDefined())
        return;
    // An unreadable value counts as 48, which gives 4800000 voxels and 48 hulls.
    const uint32_t resolution = older.as<uint32_t>(48);
    // Each newer key blocks only its own half of the old number. The clamp turns 0 into 100000
    // voxels, and 1000, which would be 100000000, into 64000000.
    if (!block["ConvexVoxelResolution"].IsDefined())
        settings.ConvexVoxelResolution = uint32_t(std::clamp<uint64_t>(uint64_t(resolution) * 100000, 100000, 64000000));
    // The cap comes before the cast, so a number above INT32_MAX cannot turn into a negative hull
    // count.
    if (!block["ConvexMaxHulls"].IsDefined())
        settings.ConvexMaxHulls = int32_t(std::min<uint32_t>(resolution, INT32_MAX));
}

void ReadRegions(YAML::Node list, std::vector<Decomposition::DetailRegion>& regions)
{
    // A missing key or a value that is not a list leaves the regions unchanged.
    if (!list.IsSequence())
        return;
    for (YAML::Node item : list) {
        Decomposition::DetailRegion region = NewRegion;
        // An item that is a plain scalar raises at its first look-up, which ends the whole list.
        Keys::Read(item, region, s_RegionKeys, s_RegionRead);
        // "HalfExtents" wins when both keys are present. An older "Radius" of 0.2 becomes half
        // extents of 0.2 on all three axes.
        if (YAML::Node half = item["HalfExtents"]; half.IsDefined())
            region.HalfExtents = half.as<glm::vec3>(NewRegion.HalfExtents);
        else if (YAML::Node radius = item["Radius"]; radius.IsDefined())
            region.HalfExtents = glm::vec3(radius.as<float>(0.05f));
        regions.push_back(region);
    }
}

// olderForm: the keys sit in a mesh collider block, whose backend falls back to V-HACD and which always
// overrides the scene's backend.
void ReadDecomposition(YAML::Node block, Decomposition& settings, bool olderForm)
{
    YAML::Node backend = block["ConvexBackend"];
    if (backend.IsDefined()) {
        // The fallback serves a value that is not text, such as a list. Text must match "CoACD"
        // exactly, since any other spelling selects V-HACD; without the key the constructor's
        // backend stays.
        const std::string text = backend.as<std::string>(olderForm ? "VHACD" : "CoACD");
        settings.ConvexBackend = text == "CoACD" ? Decomposition::CoACD : Decomposition::VHACD;
    }
    // In the newer form an explicit override key decides, and an unreadable one means false.
    // Without that key, naming a backend is itself taken as an override; with neither key the
    // member keeps its value.
    if (olderForm)
        settings.ConvexBackendOverride = true;
    else if (YAML::Node override = block["ConvexBackendOverride"]; override.IsDefined())
        settings.ConvexBackendOverride = override.as<bool>(false);
    else if (backend.IsDefined())
        settings.ConvexBackendOverride = true;

    Keys::Read(block, settings, s_DecompositionKeys, s_DecompositionReadHead);
    // These two rows have no Or default, so reading them through the table would raise on an
    // unreadable value. Here such a value gives 100000 voxels or a hull count of -1, and an absent
    // key changes nothing.
    if (YAML::Node voxels = block["ConvexVoxelResolution"]; voxels.IsDefined())
        settings.ConvexVoxelResolution = voxels.as<uint32_t>(100000);
    if (YAML::Node hulls = block["ConvexMaxHulls"]; hulls.IsDefined())
        settings.ConvexMaxHulls = hulls.as<int32_t>(-1);
    // This tests whether the newer keys are present, not whether they could be read: an unreadable
    // ConvexMaxHulls stays at -1 even beside an older ConvexResolution.
    ReadOlderResolution(block, settings);
    Keys::Read(block, settings, s_DecompositionKeys, s_DecompositionReadTail);
    ReadRegions(block["ConvexDetailRegions"], settings.ConvexDetailRegions);
}

// Copies the values the collider shapes have in common and returns the new collider, so that the
// caller can set its dimensions. Null means the entity already had that collider, which is left
// untouched.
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
    // The right side of an assignment is evaluated first, so a missing or unreadable ID raises
    // before the component is added. ReadMujocoBody works the same way.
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
    // The component is added under the cylinder type, while the capsule's rows fill it through its
    // capsule base.
    ReadCollider<MujocoCylinderColliderComponent>(block, entityNode, entity, s_CapsuleKeys);
}

void WriteMujocoMeshCollider(YAML::Emitter& out, Entity entity, Scene&)
{
    WriteBlock(out, entity.GetComponent<MujocoMeshColliderComponent>(), s_MeshKeys);
}

void ReadMujocoMeshCollider(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    ReadCollider<MujocoMeshColliderComponent>(block, entityNode, entity, s_MeshKeys);
    // Older mesh blocks carry the decomposition keys inline, behind this flag; a missing flag
    // counts as false. Settings the entity already has are kept, and the inline keys are then
    // ignored.
    if (block["UseConvexDecomposition"].as<bool>(false) && !entity.HasComponent<Decomposition>())
        ReadDecomposition(block, entity.AddComponent<Decomposition>(), true);
}

void WritePhysicsDecomposition(YAML::Emitter& out, Entity entity, Scene&)
{
    const Decomposition& settings = entity.GetComponent<Decomposition>();
    out << YAML::BeginMap;
    out << YAML::Key << "ConvexBackendOverride" << YAML::Value << settings.ConvexBackendOverride;
    // Any backend other than CoACD is written as "VHACD", mirroring how ReadDecomposition maps the
    // text.
    out << YAML::Key << "ConvexBackend" << YAML::Value
        << (settings.ConvexBackend == Decomposition::CoACD ? "CoACD" : "VHACD");
    // The whole table is written, including the two rows the reader takes by hand.
    Keys::Write(out, settings, s_DecompositionKeys);
    out << YAML::Key << "ConvexDetailRegions" << YAML::Value << YAML::BeginSeq;
    // With no regions the key still appears, holding an empty sequence.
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
    // Every row has an Or default, so even an empty block overwrites all the listed members of the
    // new joint.
    Keys::Read(block, entity.AddComponent<MujocoJointComponent>(), s_JointKeys);
}

// The older single proxy block: a shape number and the collider values, made into one MuJoCo collider.
// A collider of that shape read from an earlier block wins.
void ReadMujocoProxy(YAML::Node block, YAML::Node entityNode, Entity entity, Scene&)
{
    // A missing or unreadable shape counts as 0, which ends in the box branch below.
    const uint32_t shape = block["Shape"].as<uint32_t>(0);
    // A capsule serves as the carrier because its rows cover every key the sphere and box need.
    // With Shape 2, Radius 0.2 and no HalfHeight, the result is a capsule of radius 0.2 and half
    // height 0.1.
    MujocoCapsuleColliderComponent values;
    const Keys::MapKeys keys(block);
    Keys::Read(keys, values, s_CapsuleKeys);
    // This runs before the collider is added, so a "Dynamic" proxy still gives the entity its
    // joint when the collider itself is skipped.
    ReadOlderDynamic(keys, entityNode, entity);
    if (shape == 1) {
        if (auto* sphere = AddProxyCollider<MujocoSphereColliderComponent>(entity, values))
            sphere->Radius = values.Radius;
    } else if (shape == 2) {
        if (auto* capsule = AddProxyCollider<MujocoCapsuleColliderComponent>(entity, values)) {
            capsule->Radius = values.Radius;
            capsule->HalfHeight = values.HalfHeight;
        }
    } else {
        // Any number other than 1 or 2 becomes a box. Only the shared values carry over, and the
        // proxy's Radius and HalfHeight are dropped.
        AddProxyCollider<MujocoBoxColliderComponent>(entity, values);
    }
}

} // namespace Tovin::ComponentKeys
