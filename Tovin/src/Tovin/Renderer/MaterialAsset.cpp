/*
 * Exposes a physically based material's parameters and its four texture slots on top of a renderer
 * material. Parameter values stay in that material's uniform storage, which the setters write and
 * the getters give references into. Texture slots share one path, where a slot index picks both
 * the shader input and the stored asset handle, and an update report for a texture sends its
 * handle down that path again. Construction assigns the asset's own handle before the defaults,
 * because clearing a slot already passes that handle to the asset manager.
 */
#include "Tovin/Renderer/MaterialAsset.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/RHI/Format.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin {

namespace {
    constexpr const char* kAlbedoColor = "u_MaterialUniforms.AlbedoColor";
    constexpr const char* kEmission = "u_MaterialUniforms.Emission";
    constexpr const char* kUseNormalMap = "u_MaterialUniforms.UseNormalMap";
    constexpr const char* kMetalness = "u_MaterialUniforms.Metalness";
    constexpr const char* kRoughness = "u_MaterialUniforms.Roughness";
    constexpr const char* kTransparency = "u_MaterialUniforms.Transparency";
    constexpr const char* kUVScale = "u_MaterialUniforms.UVScale";
    constexpr const char* kUVOffset = "u_MaterialUniforms.UVOffset";

    // The order must match the table in SlotOf and the array in StoredHandle, and the values must
    // stay contiguous because OnDependencyUpdated loops from Albedo to Roughness.
    enum SlotIndex { Albedo = 0, Normal = 1, Metalness = 2, Roughness = 3 };

    Ref<Shader> ShaderOfKind(bool transparent)
    {
        return Renderer::GetShaderLibrary()->Get(transparent ? "TovinPBR_Transparent" : "TovinPBR_Static");
    }
}

struct MaterialAsset::Slot {
    const char* Input;
    bool SRGBView; // only the albedo texture is sampled through an sRGB view
};

const MaterialAsset::Slot& MaterialAsset::SlotOf(int index)
{
    static const Slot s_Slots[] = {
        { "u_AlbedoTexture", true },
        { "u_NormalTexture", false },
        { "u_MetalnessTexture", false },
        { "u_RoughnessTexture", false },
    };
    return s_Slots[index];
}

MaterialAsset::MaterialAsset(bool transparent)
    : m_Material(Ref<Material>::Create(ShaderOfKind(transparent), "")), m_Transparent(transparent)
{
    Handle = AssetHandle();
    SetDefaults();
}

MaterialAsset::MaterialAsset(const Ref<Material>& material) : m_Material(Material::Copy(material, "")), m_Transparent(false)
{
    Handle = AssetHandle();
    SetDefaults();
}

// Both kinds share the colour, UV and albedo defaults. The early return keeps a transparent
// material away from the normal, metalness and roughness inputs, and leaves its transparency value
// as it stands.
void MaterialAsset::SetDefaults()
{
    SetAlbedoColor(glm::vec3(0.8f));
    if (m_Transparent) {
        SetUVScale(glm::vec2(1.0f));
        SetUVOffset(glm::vec2(0.0f));
        ClearAlbedoMap();
        return;
    }
    SetEmission(0.0f);
    SetUseNormalMap(false);
    SetMetalness(0.0f);
    SetRoughness(0.4f);
    SetUVScale(glm::vec2(1.0f));
    SetUVOffset(glm::vec2(0.0f));
    ClearAlbedoMap();
    ClearNormalMap();
    ClearMetalnessMap();
    ClearRoughnessMap();
}

// T must match the type the shader declares, since the storage bytes are reinterpreted without a
// check.
template <typename T>
T& MaterialAsset::Uniform(const char* name)
{
    if (T* value = m_Material->GetUniform<T>(name))
        return *value;
    // Resetting first keeps a write through an earlier neutral reference from being read back:
    // after GetMetalness() = 0.7f on a transparent material, the next GetMetalness() still gives
    // 0.
    m_Neutral = Neutral {};
    if constexpr (std::is_same_v<T, glm::vec3>)
        return m_Neutral.Vec3;
    else if constexpr (std::is_same_v<T, glm::vec2>)
        return m_Neutral.Vec2;
    else
        return m_Neutral.Float;
}

glm::vec3& MaterialAsset::GetAlbedoColor() { return Uniform<glm::vec3>(kAlbedoColor); }
float& MaterialAsset::GetEmission() { return Uniform<float>(kEmission); }
float& MaterialAsset::GetMetalness() { return Uniform<float>(kMetalness); }
float& MaterialAsset::GetRoughness() { return Uniform<float>(kRoughness); }
float& MaterialAsset::GetTransparency() { return Uniform<float>(kTransparency); }
glm::vec2& MaterialAsset::GetUVScale() { return Uniform<glm::vec2>(kUVScale); }
glm::vec2& MaterialAsset::GetUVOffset() { return Uniform<glm::vec2>(kUVOffset); }

bool MaterialAsset::IsUsingNormalMap()
{
    // Read as a 32-bit integer because Material::Set stores a bool as a uint32_t of 1 or 0. An
    // undeclared uniform counts as false.
    const uint32_t* value = m_Material->GetUniform<uint32_t>(kUseNormalMap);
    return value && *value != 0;
}

void MaterialAsset::SetAlbedoColor(const glm::vec3& color) { m_Material->Set(kAlbedoColor, color); }
void MaterialAsset::SetEmission(float value) { m_Material->SetFloat(kEmission, value); }
void MaterialAsset::SetMetalness(float value) { m_Material->SetFloat(kMetalness, value); }
void MaterialAsset::SetRoughness(float value) { m_Material->SetFloat(kRoughness, value); }
void MaterialAsset::SetTransparency(float value) { m_Material->SetFloat(kTransparency, value); }
void MaterialAsset::SetUseNormalMap(bool value) { m_Material->SetBool(kUseNormalMap, value); }
void MaterialAsset::SetUVScale(const glm::vec2& value) { m_Material->Set(kUVScale, value); }
void MaterialAsset::SetUVOffset(const glm::vec2& value) { m_Material->Set(kUVOffset, value); }

Ref<Texture2D> MaterialAsset::GetAlbedoMap() const { return m_Material->GetTexture(SlotOf(Albedo).Input); }
Ref<Texture2D> MaterialAsset::GetNormalMap() const { return m_Material->GetTexture(SlotOf(Normal).Input); }
Ref<Texture2D> MaterialAsset::GetMetalnessMap() const { return m_Material->GetTexture(SlotOf(Metalness).Input); }
Ref<Texture2D> MaterialAsset::GetRoughnessMap() const { return m_Material->GetTexture(SlotOf(Roughness).Input); }

AssetHandle& MaterialAsset::StoredHandle(int slot)
{
    AssetHandle* handles[] = { &m_AlbedoMap, &m_NormalMap, &m_MetalnessMap, &m_RoughnessMap };
    return *handles[slot];
}

void MaterialAsset::SetMap(int slot, AssetHandle handle)
{
    // Stored before the lookup, so a texture that cannot be fetched yet still has its slot on
    // record; OnDependencyUpdated finds the slot by this value.
    StoredHandle(slot) = handle;
    if (handle == 0) {
        ClearMap(slot);
        return;
    }
    // When the lookup gives null, the input keeps its previous binding until a report for this
    // handle runs SetMap again.
    if (Ref<Texture2D> texture = AssetManager::GetAsset<Texture2D>(handle)) {
        m_Material->SetTexture(SlotOf(slot).Input, texture);
        if (SlotOf(slot).SRGBView)
            m_Material->SetInputViewFormat(SlotOf(slot).Input, uint8_t(rhi::Format::SRGBA8_UNORM));
    }
    AssetManager::RegisterDependency(handle, Handle);
}

void MaterialAsset::ClearMap(int slot)
{
    AssetManager::DeregisterDependency(StoredHandle(slot), Handle);
    m_Material->SetTexture(SlotOf(slot).Input, Renderer::GetWhiteTexture());
    // Undoes the sRGB view that SetMap put on this input, so the white texture is read in its own
    // format.
    if (SlotOf(slot).SRGBView)
        m_Material->SetInputViewFormat(SlotOf(slot).Input, 0);
}

void MaterialAsset::SetAlbedoMap(AssetHandle handle) { SetMap(Albedo, handle); }
void MaterialAsset::SetNormalMap(AssetHandle handle) { SetMap(Normal, handle); }
void MaterialAsset::SetMetalnessMap(AssetHandle handle) { SetMap(Metalness, handle); }
void MaterialAsset::SetRoughnessMap(AssetHandle handle) { SetMap(Roughness, handle); }

void MaterialAsset::ClearAlbedoMap() { ClearMap(Albedo); }
void MaterialAsset::ClearNormalMap() { ClearMap(Normal); }
void MaterialAsset::ClearMetalnessMap() { ClearMap(Metalness); }
void MaterialAsset::ClearRoughnessMap() { ClearMap(Roughness); }

void MaterialAsset::OnDependencyUpdated(AssetHandle handle)
{
    // Empty slots store 0, so a report for 0 would otherwise match the first of them.
    if (handle == 0)
        return;
    for (int slot = Albedo; slot <= Roughness; slot++) {
        if (StoredHandle(slot) == handle) {
            // The stored value does not change here; the point is the new lookup, which binds the
            // texture the asset manager now holds.
            SetMap(slot, handle);
            return;
        }
    }
}

} // namespace Tovin
