#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "InternalCalls.g.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptGlue.h"

// The mesh and material rows with hand-written bodies. A component's own material table answers first; the
// mesh asset's table only for a slot the component lacks, and a mesh that cannot be had answers nothing.
// Material rows act on the material a script names by {entity, mesh, material} and never log: a material
// that does not resolve leaves every setter without effect and every getter at its default.
namespace Tovin::InternalCalls {

namespace {

// The asset of that handle when it is one of type T; null otherwise.
template <typename T>
Ref<T> FindAsset(AssetHandle handle)
{
    if (!AssetManager::IsAssetHandleValid(handle))
        return nullptr;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != T::GetStaticType())
        return nullptr;
    return asset.As<T>();
}

template <typename Component, typename MeshType>
int32_t GetMesh(ScriptCall& call, const Component* component, uint64_t* mesh)
{
    if (!call.NotNull(mesh, "mesh"))
        return 0;
    *mesh = 0;
    if (!component || !FindAsset<MeshType>(component->AssetID))
        return 0;
    *mesh = component->AssetID;
    return 1;
}

// The slot's material from the component's table, else from the mesh asset's; 0 when neither has it.
template <typename MeshType, typename Component>
AssetHandle FindSlot(const Component& component, uint32_t slot)
{
    if (component.MaterialTable && component.MaterialTable->HasMaterial(slot))
        return component.MaterialTable->GetMaterial(slot);
    Ref<MeshType> mesh = FindAsset<MeshType>(component.AssetID);
    const Ref<MaterialTable>& table = mesh ? mesh->GetMaterials() : nullptr;
    return table && table->HasMaterial(slot) ? table->GetMaterial(slot) : AssetHandle(0);
}

template <typename MeshType, typename Component>
int32_t HasMaterial(const char* name, uint64_t entityID, uint32_t slot)
{
    ScriptCall call(name);
    const auto* component = call.Component<Component>(entityID);
    return component && FindSlot<MeshType>(*component, slot) != 0 ? 1 : 0;
}

template <typename MeshType, typename Component>
int32_t GetMaterial(const char* name, uint64_t entityID, uint32_t slot, uint64_t* material)
{
    ScriptCall call(name);
    const auto* component = call.Component<Component>(entityID);
    if (!component || !call.NotNull(material, "material"))
        return 0;
    *material = FindSlot<MeshType>(*component, slot);
    return *material != 0 ? 1 : 0;
}

// Both mesh kinds keep their imported materials at the same place.
uint32_t MaterialCount(AssetHandle mesh)
{
    Ref<MaterialTable> table = ScriptGlue::GetMeshMaterialTable(mesh);
    return table ? table->GetMaterialCount() : 0;
}

int32_t MaterialByIndex(const char* name, AssetHandle mesh, int32_t slot, uint64_t* material)
{
    ScriptCall call(name);
    if (!call.NotNull(material, "material"))
        return 0;
    *material = 0;
    Ref<MaterialTable> table = ScriptGlue::GetMeshMaterialTable(mesh);
    // A negative slot compares as a large unsigned one; a slot without an entry answers like one past the end.
    if (!table || uint32_t(slot) >= table->GetMaterialCount() || !table->HasMaterial(uint32_t(slot)))
        return 0;
    *material = table->GetMaterial(uint32_t(slot));
    return 1;
}

// The material a script's Material object names; null without a message. An entity's table needs the scene.
Ref<MaterialAsset> Resolve(ScriptCall& call, uint64_t entityID, uint64_t mesh, uint64_t material)
{
    if (entityID != 0 && AssetManager::IsAssetHandleValid(mesh) && !call.Scene())
        return nullptr;
    return ScriptGlue::GetMaterialTableEntry(call.Name(), entityID, mesh, material);
}

// The uniform's name, or empty for the null text.
std::string UniformName(const Brenn::String& name) { return name.IsNull() ? std::string() : std::string(name); }

// Writes at most size bytes of the value into the named uniform, however many it declares; the rest of the
// uniform keeps its bytes. An undeclared name is ignored.
void WriteUniform(MaterialAsset& asset, const std::string& name, const void* value, uint32_t size)
{
    Material& material = *asset.GetMaterial();
    const ShaderUniform* uniform = material.FindUniformDeclaration(name);
    uint8_t* data = uniform ? material.GetUniformData(name) : nullptr;
    if (data)
        std::memcpy(data, value, std::min<uint32_t>(size, uniform->Size));
}

void SetVector(const char* name, uint64_t entityID, uint64_t mesh, uint64_t material, const Brenn::String& uniform,
               const void* value, uint32_t size)
{
    ScriptCall call(name);
    const std::string uniformName = UniformName(uniform);
    if (uniformName.empty() || !call.NotNull(value, "value"))
        return;
    if (Ref<MaterialAsset> asset = Resolve(call, entityID, mesh, material))
        WriteUniform(*asset, uniformName, value, size);
}

// A float parameter of the material; 0 when it does not resolve.
float GetScalar(const char* name, uint64_t entityID, uint64_t mesh, uint64_t material, float& (MaterialAsset::*get)())
{
    ScriptCall call(name);
    Ref<MaterialAsset> asset = Resolve(call, entityID, mesh, material);
    return asset ? (asset.Raw()->*get)() : 0.0f;
}

void SetScalar(const char* name, uint64_t entityID, uint64_t mesh, uint64_t material,
               void (MaterialAsset::*set)(float), float value)
{
    ScriptCall call(name);
    if (Ref<MaterialAsset> asset = Resolve(call, entityID, mesh, material))
        (asset.Raw()->*set)(value);
}

} // namespace

int32_t MeshComponent_GetMesh(uint64_t entityID, uint64_t* mesh)
{
    ScriptCall call("MeshComponent_GetMesh");
    Entity entity = call.Entity(entityID);
    if (!entity.IsValid())
        return 0;
    // An entity without the component answers 0 and false, as one whose mesh cannot be had.
    return GetMesh<SubmeshComponent, Mesh>(call, entity.TryGetComponent<SubmeshComponent>(), mesh);
}

int32_t MeshComponent_GetIsRigged(uint64_t entityID)
{
    ScriptCall call("MeshComponent_GetIsRigged");
    const auto* component = call.Component<SubmeshComponent>(entityID);
    Ref<Mesh> mesh = component ? FindAsset<Mesh>(component->AssetID) : nullptr;
    Ref<MeshSource> source = mesh ? FindAsset<MeshSource>(mesh->GetMeshSource()) : nullptr;
    if (!source || component->SubmeshIndex >= source->GetSubmeshes().size())
        return 0;
    return source->GetSubmeshes()[component->SubmeshIndex].IsRigged ? 1 : 0;
}

int32_t MeshComponent_HasMaterial(uint64_t entityID, uint32_t slot)
{
    return HasMaterial<Mesh, SubmeshComponent>("MeshComponent_HasMaterial", entityID, slot);
}

int32_t MeshComponent_GetMaterial(uint64_t entityID, uint32_t slot, uint64_t* material)
{
    return GetMaterial<Mesh, SubmeshComponent>("MeshComponent_GetMaterial", entityID, slot, material);
}

int32_t StaticMeshComponent_GetMesh(uint64_t entityID, uint64_t* mesh)
{
    ScriptCall call("StaticMeshComponent_GetMesh");
    const auto* component = call.Component<StaticMeshComponent>(entityID);
    if (!component)
        return 0;
    return GetMesh<StaticMeshComponent, StaticMesh>(call, component, mesh);
}

int32_t StaticMeshComponent_HasMaterial(uint64_t entityID, uint32_t slot)
{
    return HasMaterial<StaticMesh, StaticMeshComponent>("StaticMeshComponent_HasMaterial", entityID, slot);
}

int32_t StaticMeshComponent_GetMaterial(uint64_t entityID, uint32_t slot, uint64_t* material)
{
    return GetMaterial<StaticMesh, StaticMeshComponent>("StaticMeshComponent_GetMaterial", entityID, slot, material);
}

void StaticMeshComponent_SetMaterial(uint64_t entityID, uint32_t slot, uint64_t material)
{
    ScriptCall call("StaticMeshComponent_SetMaterial");
    auto* component = call.Component<StaticMeshComponent>(entityID);
    if (component && component->MaterialTable && slot < component->MaterialTable->GetMaterialCount())
        component->MaterialTable->SetMaterial(slot, material);
}

uint32_t Mesh_GetMaterialCount(uint64_t mesh) { return MaterialCount(mesh); }
uint32_t StaticMesh_GetMaterialCount(uint64_t mesh) { return MaterialCount(mesh); }

int32_t Mesh_GetMaterialByIndex(uint64_t mesh, int32_t slot, uint64_t* material)
{
    return MaterialByIndex("Mesh_GetMaterialByIndex", mesh, slot, material);
}

int32_t StaticMesh_GetMaterialByIndex(uint64_t mesh, int32_t slot, uint64_t* material)
{
    return MaterialByIndex("StaticMesh_GetMaterialByIndex", mesh, slot, material);
}

void Material_GetAlbedoColor(uint64_t entityID, uint64_t mesh, uint64_t material, glm::vec3* color)
{
    ScriptCall call("Material_GetAlbedoColor");
    if (!call.NotNull(color, "color"))
        return;
    Ref<MaterialAsset> asset = Resolve(call, entityID, mesh, material);
    *color = asset ? asset->GetAlbedoColor() : glm::vec3(1.0f, 0.0f, 1.0f);
}

void Material_SetAlbedoColor(uint64_t entityID, uint64_t mesh, uint64_t material, glm::vec3* color)
{
    ScriptCall call("Material_SetAlbedoColor");
    if (!call.NotNull(color, "color"))
        return;
    if (Ref<MaterialAsset> asset = Resolve(call, entityID, mesh, material))
        asset->SetAlbedoColor(*color);
}

float Material_GetMetalness(uint64_t entityID, uint64_t mesh, uint64_t material)
{
    return GetScalar("Material_GetMetalness", entityID, mesh, material, &MaterialAsset::GetMetalness);
}

void Material_SetMetalness(uint64_t entityID, uint64_t mesh, uint64_t material, float metalness)
{
    SetScalar("Material_SetMetalness", entityID, mesh, material, &MaterialAsset::SetMetalness, metalness);
}

float Material_GetRoughness(uint64_t entityID, uint64_t mesh, uint64_t material)
{
    return GetScalar("Material_GetRoughness", entityID, mesh, material, &MaterialAsset::GetRoughness);
}

void Material_SetRoughness(uint64_t entityID, uint64_t mesh, uint64_t material, float roughness)
{
    SetScalar("Material_SetRoughness", entityID, mesh, material, &MaterialAsset::SetRoughness, roughness);
}

float Material_GetEmission(uint64_t entityID, uint64_t mesh, uint64_t material)
{
    return GetScalar("Material_GetEmission", entityID, mesh, material, &MaterialAsset::GetEmission);
}

void Material_SetEmission(uint64_t entityID, uint64_t mesh, uint64_t material, float emission)
{
    SetScalar("Material_SetEmission", entityID, mesh, material, &MaterialAsset::SetEmission, emission);
}

void Material_SetFloat(uint64_t entityID, uint64_t mesh, uint64_t material, Brenn::String uniform, float value)
{
    SetVector("Material_SetFloat", entityID, mesh, material, uniform, &value, sizeof(value));
}

void Material_SetVector3(uint64_t entityID, uint64_t mesh, uint64_t material, Brenn::String uniform, glm::vec3* value)
{
    SetVector("Material_SetVector3", entityID, mesh, material, uniform, value, sizeof(glm::vec3));
}

void Material_SetVector4(uint64_t entityID, uint64_t mesh, uint64_t material, Brenn::String uniform, glm::vec4* value)
{
    SetVector("Material_SetVector4", entityID, mesh, material, uniform, value, sizeof(glm::vec4));
}

void Material_SetTexture(uint64_t entityID, uint64_t mesh, uint64_t material, Brenn::String input, uint64_t texture)
{
    ScriptCall call("Material_SetTexture");
    const std::string inputName = UniformName(input);
    if (inputName.empty() || !AssetManager::IsAssetHandleValid(texture))
        return;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(texture);
    if (!asset)
        return;
    if (asset->GetAssetType() != AssetType::Texture) {
        call.ReportWarning(fmt::format("asset {} is not a texture", texture));
        return;
    }
    if (Ref<MaterialAsset> target = Resolve(call, entityID, mesh, material))
        target->GetMaterial()->SetTexture(inputName, asset.As<Texture2D>());
}

} // namespace Tovin::InternalCalls
