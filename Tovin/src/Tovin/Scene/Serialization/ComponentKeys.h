#pragma once

// The keys of each component block of an entity block. Include from .cpp files only: it brings in
// yaml-cpp.
#include <yaml-cpp/yaml.h>

#include "Tovin/Scene/Scene.h"

namespace Tovin::ComponentKeys {

// One block of an entity block. The rows are kept in the order of their numbers, which is the order the blocks
// are written and read in: the scene file's key order.
struct BlockRow {
    int32_t Order;
    const char* Key;
    bool (*Has)(Entity entity);
    void (*Write)(YAML::Emitter& out, Entity entity, Scene& scene);
    // block is the block's node; entityNode the whole entity map.
    void (*Read)(YAML::Node block, YAML::Node entityNode, Entity entity, Scene& scene);
    bool Fetched = false;   // the entity always has the component: never refused as a repeat
    bool WritesKey = false; // Write emits the block key too
    bool ThirdPass = false; // read once every entity and MuJoCo instance exists, not with the entity
};

// The rows this build reads and writes, by their numbers: the scene's own blocks, and the rows each system
// adds from its own component keys at start-up (SceneRuntime/SceneSystems.cpp), before any scene is read or
// written. Two rows with one number or one key are a broken invariant.
const std::vector<BlockRow>& GetBlockRows();
void AddBlockRows(std::initializer_list<BlockRow> rows);

// A row's Has for a block that holds one component.
template <typename T>
bool HasBlock(Entity entity)
{
    return entity.HasComponent<T>();
}

// The entity's UUID for messages.
uint64_t EntityID(Entity entity);

// A scalar that is not a number raises; any other node gives 0.
AssetHandle ReadScalarHandle(YAML::Node node);

// Material maps of mesh and tile components: keys 0 .. count - 1, each the slot's material or 0.
void WriteMaterialMap(YAML::Emitter& out, const MaterialTable& table);
// Pairs whose index exceeds the slot limit are refused with an error naming the entity.
void ReadMaterialMap(YAML::Node map, MaterialTable& table, Entity entity, bool fallbackHandles);

constexpr uint32_t MaxMaterialSlots = 65535;
constexpr uint64_t MaxTiles = 16777216; // per tile grid, and for all grids of a scene together

// The tile cells the grids read into one scene may still take. DeserializeEntities opens one per read,
// starting from the cells the scene's grids already hold; main thread only.
class TileCellBudget {
public:
    explicit TileCellBudget(Scene& scene);
    ~TileCellBudget();
    TileCellBudget(const TileCellBudget&) = delete;
    TileCellBudget& operator=(const TileCellBudget&) = delete;

    // False, taking nothing, when the cells do not fit; true without an open budget.
    static bool Take(uint64_t cells);

private:
    TileCellBudget* m_Previous;
    uint64_t m_Left;
};

// Core blocks.
void WriteMetadata(YAML::Emitter&, Entity, Scene&);
void ReadMetadata(YAML::Node, YAML::Node, Entity, Scene&);
void WriteTask(YAML::Emitter&, Entity, Scene&);
void ReadTask(YAML::Node, YAML::Node, Entity, Scene&);
void WritePrefab(YAML::Emitter&, Entity, Scene&);
void ReadPrefab(YAML::Node, YAML::Node, Entity, Scene&);
void WriteTransform(YAML::Emitter&, Entity, Scene&);
void ReadTransform(YAML::Node, YAML::Node, Entity, Scene&);

// Mesh blocks.
void WriteMesh(YAML::Emitter&, Entity, Scene&);
void ReadMesh(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMeshTag(YAML::Emitter&, Entity, Scene&);
void ReadMeshTag(YAML::Node, YAML::Node, Entity, Scene&);
void WriteSubmesh(YAML::Emitter&, Entity, Scene&);
void ReadSubmesh(YAML::Node, YAML::Node, Entity, Scene&);
void WriteStaticMesh(YAML::Emitter&, Entity, Scene&);
void ReadStaticMesh(YAML::Node, YAML::Node, Entity, Scene&);

// MuJoCo and decomposition blocks; the proxy block is read only.
void WriteMujocoScene(YAML::Emitter&, Entity, Scene&);
void ReadMujocoScene(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoGeom(YAML::Emitter&, Entity, Scene&);
void ReadMujocoGeom(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoBody(YAML::Emitter&, Entity, Scene&);
void ReadMujocoBody(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoBoxCollider(YAML::Emitter&, Entity, Scene&);
void ReadMujocoBoxCollider(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoSphereCollider(YAML::Emitter&, Entity, Scene&);
void ReadMujocoSphereCollider(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoCapsuleCollider(YAML::Emitter&, Entity, Scene&);
void ReadMujocoCapsuleCollider(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoCylinderCollider(YAML::Emitter&, Entity, Scene&);
void ReadMujocoCylinderCollider(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoMeshCollider(YAML::Emitter&, Entity, Scene&);
void ReadMujocoMeshCollider(YAML::Node, YAML::Node, Entity, Scene&);
void WritePhysicsDecomposition(YAML::Emitter&, Entity, Scene&);
void ReadPhysicsDecomposition(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMujocoJoint(YAML::Emitter&, Entity, Scene&);
void ReadMujocoJoint(YAML::Node, YAML::Node, Entity, Scene&);
void ReadMujocoProxy(YAML::Node, YAML::Node, Entity, Scene&);

// Audio blocks (member tables).
void WriteAudio(YAML::Emitter&, Entity, Scene&);
void ReadAudio(YAML::Node, YAML::Node, Entity, Scene&);
void WriteAudioListener(YAML::Emitter&, Entity, Scene&);
void ReadAudioListener(YAML::Node, YAML::Node, Entity, Scene&);

} // namespace Tovin::ComponentKeys
