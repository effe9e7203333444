/*
 * Writes an entity as a YAML map and reads a scene's entity list back, with one table of block
 * rows driving both directions. SerializeEntity writes the ID, domain, tag and links itself and
 * leaves the other blocks to the rows, in ascending Order. DeserializeEntities works in passes: it
 * creates the entities and reads their ordinary blocks, repairs the links, runs the entity hooks,
 * and then reads the ThirdPass rows. A system's rows must be in the table before a scene is
 * written or read, because a block without a row is passed over in silence.
 */
#include "Tovin/Scene/Serialization/SceneSerializer.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/SceneHooks.h"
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
    // Gets the entity's whole map instead of the block, matching the writer, which emits the
    // block's key as well as its value.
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
// Stands in for HasBlock in a row that is only read. SerializeEntity tests Has before it calls
// Write, so such a row can leave Write null.
bool Never(Entity) { return false; }

// The scene's own blocks; the systems add theirs at start-up.
std::vector<BlockRow> SceneBlockRows()
{
    // Keep these in ascending Order: AddBlockRows finds its place by binary search and checks only
    // the rows it adds, not these. The gaps leave room for the systems' rows.
    return {
        {10, "MetadataComponent", HasBlock<MetadataComponent>, WriteMetadata, ReadMetadata},
        {20, "TaskComponent", HasBlock<TaskComponent>, WriteTask, ReadTask},
        {30, "PrefabComponent", HasBlock<PrefabComponent>, WritePrefab, ReadPrefab},
        {40, "TransformComponent", HasBlock<TransformComponent>, WriteTransform, ReadTransform, true},
        {60, "MeshComponent", HasBlock<MeshComponent>, WriteMesh, ReadMesh},
        {70, "MeshTagComponent", HasBlock<MeshTagComponent>, WriteMeshTag, ReadMeshTag},
        {80, "SubmeshComponent", HasBlock<SubmeshComponent>, WriteSubmesh, ReadSubmesh},
        {90, "StaticMeshComponent", HasBlock<StaticMeshComponent>, WriteStaticMesh, ReadStaticMesh},
        {300, "MujocoSceneComponent", HasBlock<MujocoSceneComponent>, WriteMujocoScene, ReadMujocoScene},
        {310, "MujocoGeomComponent", HasBlock<MujocoGeomComponent>, WriteMujocoGeom, ReadMujocoGeom},
        {320, "MujocoBodyComponent", HasBlock<MujocoBodyComponent>, WriteMujocoBody, ReadMujocoBody},
        {330, "MujocoBoxColliderComponent", HasBlock<MujocoBoxColliderComponent>, WriteMujocoBoxCollider,
         ReadMujocoBoxCollider},
        {340, "MujocoSphereColliderComponent", HasBlock<MujocoSphereColliderComponent>, WriteMujocoSphereCollider,
         ReadMujocoSphereCollider},
        {350, "MujocoCapsuleColliderComponent", HasBlock<MujocoCapsuleColliderComponent>, WriteMujocoCapsuleCollider,
         ReadMujocoCapsuleCollider},
        {360, "MujocoCylinderColliderComponent", HasBlock<MujocoCylinderColliderComponent>, WriteMujocoCylinderCollider,
         ReadMujocoCylinderCollider},
        {370, "MujocoMeshColliderComponent", HasBlock<MujocoMeshColliderComponent>, WriteMujocoMeshCollider,
         ReadMujocoMeshCollider},
        {380, "PhysicsDecompositionComponent", HasBlock<PhysicsDecompositionComponent>, WritePhysicsDecomposition,
         ReadPhysicsDecomposition},
        {390, "MujocoJointComponent", HasBlock<MujocoJointComponent>, WriteMujocoJoint, ReadMujocoJoint},
        // The older proxy block stands for one MuJoCo collider; it is never written.
        {400, "MujocoProxyComponent", Never, nullptr, ReadMujocoProxy},
        {410, "AudioComponent", HasBlock<AudioComponent>, WriteAudio, ReadAudio, false, true},
        {420, "AudioListenerComponent", HasBlock<AudioListenerComponent>, WriteAudioListener, ReadAudioListener, false,
         true},
    };
}

// Function-local: the systems add their rows during static initialisation.
std::vector<BlockRow>& Rows()
{
    static std::vector<BlockRow> s_Rows = SceneBlockRows();
    return s_Rows;
}
} // namespace

// Refers to the live table. Adding rows can move its storage, so AddBlockRows must not be called
// from inside a loop over it.
const std::vector<BlockRow>& GetBlockRows() { return Rows(); }

void AddBlockRows(std::initializer_list<BlockRow> rows)
{
    std::vector<BlockRow>& table = Rows();
    for (const BlockRow& row : rows) {
        // Neither the order nor the key may repeat. Rows added earlier in the same call are in the
        // table by now, so they are checked too.
        for (const BlockRow& held : table)
            TV_CORE_VERIFY(held.Order != row.Order && std::string_view(held.Key) != row.Key,
                           "Component key row {} ({}) collides with row {} ({})", row.Key, row.Order, held.Key,
                           held.Order);
        // Inserts before the first row with a greater Order, so the table stays sorted whatever
        // order the systems start in. A row of order 50, for example, lands between
        // TransformComponent (40) and MeshComponent (60).
        table.insert(std::upper_bound(table.begin(), table.end(), row,
                                      [](const BlockRow& a, const BlockRow& b) { return a.Order < b.Order; }),
                     row);
    }
}

} // namespace ComponentKeys

namespace {

// Copies the links just as the file gives them. They may name entities that come later in the list
// or do not exist, so nothing may walk them until RepairHierarchy has run.
void ReadRelationship(const Keys::MapKeys& keys, Entity entity)
{
    RelationshipComponent& relationship = entity.GetComponent<RelationshipComponent>();
    const YAML::Node* parent = keys.Find("Parent");
    // An entity without a "Parent" key is a root, which is stored as parent 0.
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
        // Left to ReadLastBlocks, which runs once all entities exist and the entity hooks have
        // been called.
        if (row.ThirdPass)
            continue;
        const YAML::Node* block = keys.Find(row.Key);
        if (!block)
            continue;
        // A Fetched row is read even when the entity already has the component, so its block fills
        // in the existing one instead of being skipped.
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
    // An ID not seen before gets 0 from operator[], which means not yet walked.
    std::unordered_map<UUID, uint8_t> state; // 1: on the walk being made, 2: leads to a root
    for (Entity start : created) {
        std::vector<UUID> path;
        Entity current = start;
        while (current.IsValid()) {
            const UUID id = current.GetUUID();
            const uint8_t seen = state[id];
            // An earlier walk got from here to a root, so the rest of the chain need not be walked
            // again. This keeps the whole pass close to linear, even for deep trees.
            if (seen == 2)
                break;
            const RelationshipComponent* relationship = current.TryGetComponent<RelationshipComponent>();
            if (!relationship)
                break;
            // Example: A names B as parent and B names A. The walk from A marks A, then B, and
            // comes back to A with seen 1. path.back() is B, so B loses its parent and becomes the
            // root, with A still below it. For an entity that is its own parent, the closing
            // entity is the current one.
            if (seen == 1 || relationship->ParentHandle == id) {
                Entity closing = seen == 1 ? Entity(scene.GetEntityMap().at(path.back())) : current;
                TV_CORE_ERROR_TAG("SceneSerializer", "Entity {} of scene '{}' is its own ancestor; it is read without a parent",
                                  uint64_t(closing.GetUUID()), scene.GetName());
                closing.GetComponent<RelationshipComponent>().ParentHandle = 0;
                // In a loop the current entity is already on the path, so the walk ends here. A
                // self-parent has just become a root and still has to be marked and put on the
                // path below.
                if (seen == 1)
                    break;
            }
            state[id] = 1;
            path.push_back(id);
            current = current.GetParent();
        }
        // What this walk passed now leads to a root. Left at 1, these IDs would look like a loop
        // to the next walk that reaches them.
        for (UUID id : path)
            state[id] = 2;
    }

    // Runs after the loops are cut, because the child lists are checked against the final parent
    // handles. In the example above, A's entry for B goes, since B no longer names A, while B's
    // entry for A stays.
    std::unordered_set<UUID> createdIDs;
    for (Entity entity : created)
        createdIDs.insert(entity.GetUUID());
    for (Entity entity : created) {
        const UUID id = entity.GetUUID();
        std::vector<UUID>& children = entity.GetComponent<RelationshipComponent>().Children;
        std::unordered_set<UUID> kept;
        std::erase_if(children, [&](UUID child) {
            // This test has to come first: at() below throws for a UUID that is not in the entity
            // map. It also drops a repeated child, so only its first entry stays.
            if (!createdIDs.contains(child) || kept.contains(child))
                return true;
            if (scene.GetEntityMap().at(child).GetComponent<RelationshipComponent>().ParentHandle != id)
                return true;
            kept.insert(child);
            return false;
        });
    }
}

// The blocks read last (robot controllers: a motion graph instance needs the MuJoCo model built before).
// Only entities this read created are visited.
bool HasLastBlock(const Keys::MapKeys& keys)
{
    // Asked while the entity's keys are at hand, so that the last pass visits only entities that
    // have something left to read.
    for (const ComponentKeys::BlockRow& row : ComponentKeys::GetBlockRows()) {
        if (row.ThirdPass && keys.Find(row.Key))
            return true;
    }
    return false;
}

void ReadLastBlocks(const std::vector<std::pair<YAML::Node, Entity>>& pending, Scene& scene)
{
    // Goes entity by entity in file order, and by ascending Order within an entity.
    for (const auto& [item, entity] : pending) {
        for (const ComponentKeys::BlockRow& row : ComponentKeys::GetBlockRows()) {
            if (row.ThirdPass && item[row.Key].IsDefined())
                row.Read(item[row.Key], item, entity, scene);
        }
    }
}

} // namespace

// Writes the keys that DeserializeEntities looks up. The entity must have an IDComponent, while
// the domain, tag and relationship components may be absent.
void SceneSerializer::SerializeEntity(YAML::Emitter& out, Entity entity, const Ref<Scene>& scene)
{
    out << YAML::BeginMap;
    out << YAML::Key << "Entity" << YAML::Value << UUID(entity.GetComponent<IDComponent>().ID);
    const DomainComponent* domain = entity.TryGetComponent<DomainComponent>();
    // An entity without a DomainComponent is written as Client, which is also what the reader
    // assumes when the key is absent.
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
        // A WritesKey row emits its key inside Write, so a key emitted here as well would appear
        // twice.
        if (!row.WritesKey)
            out << YAML::Key << row.Key << YAML::Value;
        row.Write(out, entity, *scene);
    }
    out << YAML::EndMap;
}

// Adds the listed entities to the scene without clearing it first. Malformed values throw out of
// this function, and the entities created up to then stay in the scene.
void SceneSerializer::DeserializeEntities(YAML::Node entities, const Ref<Scene>& scene, SceneLoadProgress* progress)
{
    if (progress)
        progress->TotalEntities = int32_t(entities.size());

    // Not named again below, but it lives until the function returns and so spans all the passes.
    ComponentKeys::TileCellBudget tileCells(*scene);
    std::vector<Entity> created;
    std::vector<std::pair<YAML::Node, Entity>> readLast;
    for (YAML::Node item : entities) {
        // Indexes the entity's keys once, for the lookups here and in ReadBlocks and HasLastBlock.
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
            // Only the entity with the unknown domain is lost, and the rest of the scene still
            // loads.
            if (!parsed) {
                TV_CORE_ERROR_TAG("SceneSerializer", "Entity {} has unknown domain '{}'; entity skipped",
                                  uint64_t(id), text);
                continue;
            }
            domain = *parsed;
        }
        // Skipped entities never enter the created list, so RepairHierarchy also removes them from
        // their parents' child lists. They are not counted either, so EntitiesLoaded can end below
        // TotalEntities.
        if (RuntimeMode::IsRuntime() && !IsEntityDomainLoaded(domain))
            continue;

        Entity entity = scene->CreateEntityWithID(id, domain, name, false);
        created.push_back(entity);
        ReadRelationship(keys, entity);
        ReadBlocks(item, keys, entity, *scene);
        // Keeps the YAML node with the entity, because the key index lasts only for this turn of
        // the loop.
        if (HasLastBlock(keys))
            readLast.emplace_back(item, entity);
        if (progress)
            progress->EntitiesLoaded++;
    }
    // Must follow the loop, since a child may be listed before its parent, and must precede the
    // hooks and last blocks, which may walk the hierarchy.
    RepairHierarchy(created, *scene);
    for (SceneHooks::SceneFn read : SceneHooks::GetEntitiesRead())
        read(*scene);
    ReadLastBlocks(readLast, *scene);
    scene->SortEntities();
}

} // namespace Tovin
