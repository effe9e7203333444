/*
 * Writes and reads the YAML blocks of the mesh, mesh tag, submesh and static mesh components,
 * along with the material maps that the last two hold. Mesh handles pass through
 * AssetManager::GetValidatedHandle when read. The submesh and static mesh readers add the
 * component before filling it, so a conversion error part way leaves a partly filled component on
 * the entity.
 */
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

// A missing, null or map node gives handle 0, while a scalar that is not an unsigned number
// raises.
AssetHandle ReadScalarHandle(YAML::Node node)
{
    return node.IsScalar() ? AssetHandle(node.as<uint64_t>()) : AssetHandle(0);
}

namespace {

void ReadSubmeshBlock(YAML::Node block, Entity entity)
{
    SubmeshComponent& submesh = entity.AddComponent<SubmeshComponent>();
    submesh.AssetID = AssetManager::GetValidatedHandle(AssetType::Mesh, ReadScalarHandle(block["AssetID"]));
    if (YAML::Node index = block["SubmeshIndex"]; index.IsDefined())
        submesh.SubmeshIndex = index.as<uint32_t>();
    // The map is read into the table the new component already holds, so its constructor has to
    // create one. Passing false makes an unreadable material handle raise.
    if (YAML::Node table = block["MaterialTable"]; table.IsDefined())
        ReadMaterialMap(table, *submesh.MaterialTable, entity, false);
    if (YAML::Node visible = block["Visible"]; visible.IsDefined())
        submesh.Visible = visible.as<bool>();
}

void WriteMaterialTableKey(YAML::Emitter& out, const Ref<MaterialTable>& table)
{
    // With no table or an empty one the key is left out, and the reader then leaves the new
    // component's table untouched.
    if (table && table->GetMaterialCount() > 0) {
        out << YAML::Key << "MaterialTable" << YAML::Value;
        WriteMaterialMap(out, *table);
    }
}

} // namespace

void WriteMaterialMap(YAML::Emitter& out, const MaterialTable& table)
{
    out << YAML::BeginMap;
    for (uint32_t index = 0; index < table.GetMaterialCount(); index++) {
        // Empty slots are written with a zero handle: three slots with only slot 1 filled give
        // keys 0, 1 and 2, with zero at 0 and 2.
        const AssetHandle material = table.HasMaterial(index) ? table.GetMaterial(index) : AssetHandle(0);
        out << YAML::Key << index << YAML::Value << material;
    }
    out << YAML::EndMap;
}

void ReadMaterialMap(YAML::Node map, MaterialTable& table, Entity entity, bool fallbackHandles)
{
    for (auto pair : map) {
        const uint32_t index = pair.first.as<uint32_t>();
        // The handle is converted before the slot limit is checked, so in strict mode a bad handle
        // raises even for a slot that would be skipped. A slot key that is not a number raises in
        // both modes.
        const UUID material = fallbackHandles ? pair.second.as<UUID>(UUID(0)) : pair.second.as<UUID>();
        if (index >= MaxMaterialSlots) {
            TV_CORE_ERROR_TAG("SceneSerializer", "Entity {}: material slot {} is beyond the limit of {} slots; "
                              "slot skipped", EntityID(entity), index, MaxMaterialSlots);
            continue;
        }
        // A zero or unknown handle leaves the slot as it was, which is how the zeros from
        // WriteMaterialMap read back as empty slots.
        if (material != 0 && AssetManager::IsAssetHandleValid(material))
            table.SetMaterial(index, material);
    }
}

void WriteMesh(YAML::Emitter& out, Entity entity, Scene&)
{
    out << YAML::BeginMap << YAML::Key << "AssetID" << YAML::Value << entity.GetComponent<MeshComponent>().AssetID
        << YAML::EndMap;
}

void ReadMesh(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    MeshComponent& mesh = entity.AddComponent<MeshComponent>();
    // An unreadable AssetID becomes 0 here, but in the combined form below ReadSubmeshBlock reads
    // the same key again and raises on a scalar that is no unsigned number.
    mesh.AssetID = AssetManager::GetValidatedHandle(AssetType::Mesh, block["AssetID"].as<UUID>(UUID(0)));
    // The older form of a mesh entity: one block for both components.
    if (block["SubmeshIndex"].IsDefined())
        ReadSubmeshBlock(block, entity);
}

void WriteMeshTag(YAML::Emitter& out, Entity entity, Scene&)
{
    out << YAML::BeginMap << YAML::Key << "EntityID" << YAML::Value
        << entity.GetComponent<MeshTagComponent>().EntityID << YAML::EndMap;
}

void ReadMeshTag(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    entity.AddComponent<MeshTagComponent>().EntityID = block["EntityID"].as<UUID>(UUID(0));
}

void WriteSubmesh(YAML::Emitter& out, Entity entity, Scene&)
{
    const SubmeshComponent& submesh = entity.GetComponent<SubmeshComponent>();
    out << YAML::BeginMap;
    out << YAML::Key << "AssetID" << YAML::Value << submesh.AssetID;
    out << YAML::Key << "SubmeshIndex" << YAML::Value << submesh.SubmeshIndex;
    WriteMaterialTableKey(out, submesh.MaterialTable);
    out << YAML::Key << "Visible" << YAML::Value << submesh.Visible;
    out << YAML::EndMap;
}

void ReadSubmesh(YAML::Node block, YAML::Node, Entity entity, Scene&) { ReadSubmeshBlock(block, entity); }

void WriteStaticMesh(YAML::Emitter& out, Entity entity, Scene&)
{
    const StaticMeshComponent& mesh = entity.GetComponent<StaticMeshComponent>();
    out << YAML::BeginMap;
    out << YAML::Key << "AssetID" << YAML::Value << mesh.AssetID;
    WriteMaterialTableKey(out, mesh.MaterialTable);
    out << YAML::Key << "Visible" << YAML::Value << mesh.Visible;
    out << YAML::EndMap;
}

void ReadStaticMesh(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    StaticMeshComponent& mesh = entity.AddComponent<StaticMeshComponent>();
    mesh.AssetID = AssetManager::GetValidatedHandle(AssetType::StaticMesh, block["AssetID"].as<UUID>(UUID(0)));
    // Unlike the submesh reader, this one passes true, so an unreadable material handle counts as
    // 0 and only that slot is passed over.
    if (YAML::Node table = block["MaterialTable"]; table.IsDefined())
        ReadMaterialMap(table, *mesh.MaterialTable, entity, true);
    if (YAML::Node visible = block["Visible"]; visible.IsDefined())
        mesh.Visible = visible.as<bool>();
}

} // namespace Tovin::ComponentKeys
