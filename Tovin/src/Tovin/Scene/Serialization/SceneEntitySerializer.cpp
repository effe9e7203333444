#include "Tovin/Scene/Serialization/SceneSerializer.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Scene/Serialization/ComponentKeys.h"
#include "Tovin/Scene/Serialization/DescribedComponents.h"
#include "Tovin/Scene/Serialization/EntityDomainNames.h"
#include "Tovin/Scene/Serialization/KeyTable.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace ComponentKeys {

// The member-table writers emit their class-name key themselves.
void WriteAudio(YAML::Emitter& out, Entity entity, Scene&)
{
    SerializeDescribed(entity.GetComponent<AudioComponent>(), out, false);
}

void ReadAudio(YAML::Node, YAML::Node entityNode, Entity entity, Scene&)
{
    DeserializeComponent<AudioComponent>(entity, entityNode);
}

void WriteAudioListener(YAML::Emitter& out, Entity entity, Scene&)
{
    SerializeDescribed(entity.GetComponent<AudioListenerComponent>(), out, false);
}

void ReadAudioListener(YAML::Node, YAML::Node entityNode, Entity entity, Scene&)
{
    DeserializeComponent<AudioListenerComponent>(entity, entityNode);
}

namespace {
template <typename T>
bool Has(Entity entity)
{
    return entity.HasComponent<T>();
}

bool Never(Entity) { return false; }
} // namespace

const std::vector<BlockRow>& GetBlockRows()
{
    static const std::vector<BlockRow> s_Rows = {
        {"MetadataComponent", Has<MetadataComponent>, WriteMetadata, ReadMetadata},
        {"TaskComponent", Has<TaskComponent>, WriteTask, ReadTask},
        {"PrefabComponent", Has<PrefabComponent>, WritePrefab, ReadPrefab},
        {"TransformComponent", Has<TransformComponent>, WriteTransform, ReadTransform, true},
        {"ScriptComponent", Has<ScriptComponent>, WriteScript, ReadScript},
        {"MeshComponent", Has<MeshComponent>, WriteMesh, ReadMesh},
        {"MeshTagComponent", Has<MeshTagComponent>, WriteMeshTag, ReadMeshTag},
        {"SubmeshComponent", Has<SubmeshComponent>, WriteSubmesh, ReadSubmesh},
        {"StaticMeshComponent", Has<StaticMeshComponent>, WriteStaticMesh, ReadStaticMesh},
        {"AnimationComponent", Has<AnimationComponent>, WriteAnimation, ReadAnimation},
        {"RobotControllerComponent", Has<RobotControllerComponent>, WriteRobotController, ReadRobotController, false,
         false, true},
        {"CameraComponent", Has<CameraComponent>, WriteCamera, ReadCamera},
        {"DirectionalLightComponent", Has<DirectionalLightComponent>, WriteDirectionalLight, ReadDirectionalLight},
        {"PointLightComponent", Has<PointLightComponent>, WritePointLight, ReadPointLight},
        {"SpotLightComponent", Has<SpotLightComponent>, WriteSpotLight, ReadSpotLight},
        {"SkyLightComponent", Has<SkyLightComponent>, WriteSkyLight, ReadSkyLight},
        {"SpriteRendererComponent", Has<SpriteRendererComponent>, WriteSpriteRenderer, ReadSpriteRenderer},
        {"TileRendererComponent", Has<TileRendererComponent>, WriteTileRenderer, ReadTileRenderer},
        {"TextComponent", Has<TextComponent>, WriteText, ReadText},
        {"RigidBody2DComponent", Has<RigidBody2DComponent>, WriteRigidBody2D, ReadRigidBody2D},
        {"BoxCollider2DComponent", Has<BoxCollider2DComponent>, WriteBoxCollider2D, ReadBoxCollider2D},
        {"CircleCollider2DComponent", Has<CircleCollider2DComponent>, WriteCircleCollider2D, ReadCircleCollider2D},
        {"RigidBodyComponent", Has<RigidBodyComponent>, WriteRigidBody, ReadRigidBody},
        {"CharacterControllerComponent", Has<CharacterControllerComponent>, WriteCharacterController,
         ReadCharacterController},
        {"CompoundColliderComponent", Has<CompoundColliderComponent>, WriteCompoundCollider, ReadCompoundCollider},
        {"BoxColliderComponent", Has<BoxColliderComponent>, WriteBoxCollider, ReadBoxCollider},
        {"SphereColliderComponent", Has<SphereColliderComponent>, WriteSphereCollider, ReadSphereCollider},
        {"CapsuleColliderComponent", Has<CapsuleColliderComponent>, WriteCapsuleCollider, ReadCapsuleCollider},
        {"MeshColliderComponent", Has<MeshColliderComponent>, WriteMeshCollider, ReadMeshCollider},
        {"MujocoSceneComponent", Has<MujocoSceneComponent>, WriteMujocoScene, ReadMujocoScene},
        {"MujocoGeomComponent", Has<MujocoGeomComponent>, WriteMujocoGeom, ReadMujocoGeom},
        {"MujocoBodyComponent", Has<MujocoBodyComponent>, WriteMujocoBody, ReadMujocoBody},
        {"MujocoBoxColliderComponent", Has<MujocoBoxColliderComponent>, WriteMujocoBoxCollider, ReadMujocoBoxCollider},
        {"MujocoSphereColliderComponent", Has<MujocoSphereColliderComponent>, WriteMujocoSphereCollider,
         ReadMujocoSphereCollider},
        {"MujocoCapsuleColliderComponent", Has<MujocoCapsuleColliderComponent>, WriteMujocoCapsuleCollider,
         ReadMujocoCapsuleCollider},
        {"MujocoCylinderColliderComponent", Has<MujocoCylinderColliderComponent>, WriteMujocoCylinderCollider,
         ReadMujocoCylinderCollider},
        {"MujocoMeshColliderComponent", Has<MujocoMeshColliderComponent>, WriteMujocoMeshCollider,
         ReadMujocoMeshCollider},
        {"PhysicsDecompositionComponent", Has<PhysicsDecompositionComponent>, WritePhysicsDecomposition,
         ReadPhysicsDecomposition},
        {"MujocoJointComponent", Has<MujocoJointComponent>, WriteMujocoJoint, ReadMujocoJoint},
        // The older proxy block stands for one MuJoCo collider; it is never written.
        {"MujocoProxyComponent", Never, nullptr, ReadMujocoProxy},
        {"AudioComponent", Has<AudioComponent>, WriteAudio, ReadAudio, false, true},
        {"AudioListenerComponent", Has<AudioListenerComponent>, WriteAudioListener, ReadAudioListener, false, true},
    };
    return s_Rows;
}

} // namespace ComponentKeys

namespace {

void ReadRelationship(const Keys::MapKeys& keys, Entity entity)
{
    RelationshipComponent& relationship = entity.GetComponent<RelationshipComponent>();
    const YAML::Node* parent = keys.Find("Parent");
    relationship.ParentHandle = parent ? parent->as<uint64_t>() : 0;
    if (const YAML::Node* children = keys.Find("Children")) {
        for (YAML::Node child : *children)
            relationship.Children.push_back(child["Handle"].as<uint64_t>());
    }
}

// Older forms can ask for a component a later block asks for again; the first one read wins. The
// entity map is walked once (`keys`): looking each row's key up in it would scan the map and allocate a
// node per absent key.
void ReadBlocks(YAML::Node item, const Keys::MapKeys& keys, Entity entity, Scene& scene)
{
    for (const ComponentKeys::BlockRow& row : ComponentKeys::GetBlockRows()) {
        if (row.ThirdPass)
            continue;
        const YAML::Node* block = keys.Find(row.Key);
        if (!block)
            continue;
        if (!row.Fetched && row.Has(entity)) {
            TV_CORE_WARN_TAG("SceneSerializer", "Entity {} already has a {} from an earlier block; \"{}\" skipped",
                             ComponentKeys::EntityID(entity), row.Key, row.Key);
            continue;
        }
        row.Read(*block, item, entity, scene);
    }
}

// Makes the links read into a tree: a self-parent or a parent loop loses the link where it closes (one
// error naming the entity), and a "Children" entry stays only when the reader created that child and the
// child names this entity as its parent. Every later walk then ends, and none meets a missing child.
void RepairHierarchy(const std::vector<Entity>& created, Scene& scene)
{
    std::unordered_map<UUID, uint8_t> state; // 1: on the walk being made, 2: leads to a root
    for (Entity start : created) {
        std::vector<UUID> path;
        Entity current = start;
        while (current.IsValid()) {
            const UUID id = current.GetUUID();
            const uint8_t seen = state[id];
            if (seen == 2)
                break;
            const RelationshipComponent* relationship = current.TryGetComponent<RelationshipComponent>();
            if (!relationship)
                break;
            if (seen == 1 || relationship->ParentHandle == id) {
                Entity closing = seen == 1 ? Entity(scene.GetEntityMap().at(path.back())) : current;
                TV_CORE_ERROR_TAG("SceneSerializer", "Entity {} of scene '{}' is its own ancestor; it is read without a parent",
                                  uint64_t(closing.GetUUID()), scene.GetName());
                closing.GetComponent<RelationshipComponent>().ParentHandle = 0;
                if (seen == 1)
                    break;
            }
            state[id] = 1;
            path.push_back(id);
            current = current.GetParent();
        }
        for (UUID id : path)
            state[id] = 2;
    }

    std::unordered_set<UUID> createdIDs;
    for (Entity entity : created)
        createdIDs.insert(entity.GetUUID());
    for (Entity entity : created) {
        const UUID id = entity.GetUUID();
        std::vector<UUID>& children = entity.GetComponent<RelationshipComponent>().Children;
        std::unordered_set<UUID> kept;
        std::erase_if(children, [&](UUID child) {
            if (!createdIDs.contains(child) || kept.contains(child))
                return true;
            if (scene.GetEntityMap().at(child).GetComponent<RelationshipComponent>().ParentHandle != id)
                return true;
            kept.insert(child);
            return false;
        });
    }
}

// Every root read without an instance gets one at the root's world placement, built from the entities below
// it; the scene's start keeps it, so this is the root's only compile. An editor scene (one read to be edited
// or packed) keeps its roots without instances: building one creates the model's entities below the root,
// which would then be written with the scene.
void CreateMujocoSceneInstances(Scene& scene)
{
    if (scene.IsEditorScene())
        return;
    std::vector<Entity> roots;
    scene.GetAllEntitiesWith<MujocoSceneComponent>().Each([&](EntityHandle handle) { roots.emplace_back(handle, &scene); });
    for (Entity root : roots) {
        const MujocoSceneComponent& component = root.GetComponent<MujocoSceneComponent>();
        if (component.Instance)
            continue;
        if (!AssetManager::IsAssetHandleValid(component.MujocoScene)) {
            TV_CORE_ERROR("Failed to load MujocoSceneAsset for entity {} ({}), handle is invalid: {}", root.Name(),
                          uint64_t(root.GetUUID()), uint64_t(component.MujocoScene));
            continue;
        }
        scene.CreateMujocoSceneInstance(root, nullptr);
    }
}

// Robot controllers come last: a motion graph instance needs the MuJoCo model built before. Only entities
// this read created are visited.
void ReadRobotControllers(const std::vector<std::pair<YAML::Node, Entity>>& pending, Scene& scene)
{
    for (const auto& [item, entity] : pending)
        ComponentKeys::ReadRobotController(item["RobotControllerComponent"], item, entity, scene);
}

} // namespace

void SceneSerializer::SerializeEntity(YAML::Emitter& out, Entity entity, const Ref<Scene>& scene)
{
    out << YAML::BeginMap;
    out << YAML::Key << "Entity" << YAML::Value << UUID(entity.GetComponent<IDComponent>().ID);
    const DomainComponent* domain = entity.TryGetComponent<DomainComponent>();
    out << YAML::Key << "Domain" << YAML::Value
        << std::string(EntityDomainToString(domain ? domain->Domain : EntityDomain::Client));
    if (const TagComponent* tag = entity.TryGetComponent<TagComponent>())
        out << YAML::Key << "TagComponent" << YAML::Value << YAML::BeginMap << YAML::Key << "Tag" << YAML::Value
            << tag->Tag << YAML::EndMap;
    if (const RelationshipComponent* relationship = entity.TryGetComponent<RelationshipComponent>()) {
        out << YAML::Key << "Parent" << YAML::Value << relationship->ParentHandle;
        out << YAML::Key << "Children" << YAML::Value << YAML::BeginSeq;
        for (UUID child : relationship->Children)
            out << YAML::BeginMap << YAML::Key << "Handle" << YAML::Value << child << YAML::EndMap;
        out << YAML::EndSeq;
    }
    for (const ComponentKeys::BlockRow& row : ComponentKeys::GetBlockRows()) {
        if (!row.Has(entity))
            continue;
        if (!row.WritesKey)
            out << YAML::Key << row.Key << YAML::Value;
        row.Write(out, entity, *scene);
    }
    out << YAML::EndMap;
}

void SceneSerializer::DeserializeEntities(YAML::Node entities, const Ref<Scene>& scene, SceneLoadProgress* progress)
{
    if (progress)
        progress->TotalEntities = int32_t(entities.size());

    ComponentKeys::TileCellBudget tileCells(*scene);
    std::vector<Entity> created;
    std::vector<std::pair<YAML::Node, Entity>> robotControllers;
    for (YAML::Node item : entities) {
        const Keys::MapKeys keys(item);
        const UUID id = keys.Get("Entity").as<uint64_t>();
        if (id == 0) {
            TV_CORE_ERROR_TAG("SceneSerializer", "Entity 0 of scene '{}' is skipped: the UUID 0 means no entity",
                              scene->GetName());
            continue;
        }
        std::string name;
        if (const YAML::Node* found = keys.Find("TagComponent")) {
            YAML::Node tag = *found; // looked into as the library does for a node of the document
            name = tag["Tag"].as<std::string>();
        }

        EntityDomain domain = EntityDomain::Client;
        if (const YAML::Node* domainNode = keys.Find("Domain")) {
            const std::string text = domainNode->as<std::string>();
            const std::optional<EntityDomain> parsed = EntityDomainFromString(text);
            if (!parsed) {
                TV_CORE_ERROR_TAG("SceneSerializer", "Entity {} has unknown domain '{}'; entity skipped",
                                  uint64_t(id), text);
                continue;
            }
            domain = *parsed;
        }
        if (RuntimeMode::IsRuntime() && !IsEntityDomainLoaded(domain))
            continue;

        Entity entity = scene->CreateEntityWithID(id, domain, name, false);
        created.push_back(entity);
        ReadRelationship(keys, entity);
        ReadBlocks(item, keys, entity, *scene);
        if (keys.Find("RobotControllerComponent"))
            robotControllers.emplace_back(item, entity);
        if (progress)
            progress->EntitiesLoaded++;
    }
    RepairHierarchy(created, *scene);
    CreateMujocoSceneInstances(*scene);
    ReadRobotControllers(robotControllers, *scene);
    scene->SortEntities();
}

} // namespace Tovin
