#pragma once

// The keys of each component block of an entity block. Include from .cpp files only: it brings in
// yaml-cpp.
#include <yaml-cpp/yaml.h>

#include "Tovin/Scene/Scene.h"

namespace Tovin::ComponentKeys {

// One block of the fixed block order.
struct BlockRow {
    const char* Key;
    bool (*Has)(Entity entity);
    void (*Write)(YAML::Emitter& out, Entity entity, Scene& scene);
    // block is the block's node; entityNode the whole entity map.
    void (*Read)(YAML::Node block, YAML::Node entityNode, Entity entity, Scene& scene);
    bool Fetched = false;   // the entity always has the component: never refused as a repeat
    bool WritesKey = false; // Write emits the block key too
};

// The rows of this engine's block order that this build reads and writes, in that order.
const std::vector<BlockRow>& GetBlockRows();

// The entity's UUID for messages.
uint64_t EntityID(Entity entity);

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
void WriteScript(YAML::Emitter&, Entity, Scene&);
void ReadScript(YAML::Node, YAML::Node, Entity, Scene&);

// Mesh blocks.
void WriteMesh(YAML::Emitter&, Entity, Scene&);
void ReadMesh(YAML::Node, YAML::Node, Entity, Scene&);
void WriteMeshTag(YAML::Emitter&, Entity, Scene&);
void ReadMeshTag(YAML::Node, YAML::Node, Entity, Scene&);
void WriteSubmesh(YAML::Emitter&, Entity, Scene&);
void ReadSubmesh(YAML::Node, YAML::Node, Entity, Scene&);
void WriteStaticMesh(YAML::Emitter&, Entity, Scene&);
void ReadStaticMesh(YAML::Node, YAML::Node, Entity, Scene&);

// Rendering blocks.
void WriteCamera(YAML::Emitter&, Entity, Scene&);
void ReadCamera(YAML::Node, YAML::Node, Entity, Scene&);
void WriteDirectionalLight(YAML::Emitter&, Entity, Scene&);
void ReadDirectionalLight(YAML::Node, YAML::Node, Entity, Scene&);
void WritePointLight(YAML::Emitter&, Entity, Scene&);
void ReadPointLight(YAML::Node, YAML::Node, Entity, Scene&);
void WriteSpotLight(YAML::Emitter&, Entity, Scene&);
void ReadSpotLight(YAML::Node, YAML::Node, Entity, Scene&);
void WriteSkyLight(YAML::Emitter&, Entity, Scene&);
void ReadSkyLight(YAML::Node, YAML::Node, Entity, Scene&);
void WriteSpriteRenderer(YAML::Emitter&, Entity, Scene&);
void ReadSpriteRenderer(YAML::Node, YAML::Node, Entity, Scene&);
void WriteTileRenderer(YAML::Emitter&, Entity, Scene&);
void ReadTileRenderer(YAML::Node, YAML::Node, Entity, Scene&);
void WriteText(YAML::Emitter&, Entity, Scene&);
void ReadText(YAML::Node, YAML::Node, Entity, Scene&);

// Audio blocks (member tables).
void WriteAudio(YAML::Emitter&, Entity, Scene&);
void ReadAudio(YAML::Node, YAML::Node, Entity, Scene&);
void WriteAudioListener(YAML::Emitter&, Entity, Scene&);
void ReadAudioListener(YAML::Node, YAML::Node, Entity, Scene&);

} // namespace Tovin::ComponentKeys
