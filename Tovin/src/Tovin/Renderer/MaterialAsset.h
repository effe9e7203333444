#pragma once

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Material.h"

namespace Tovin {

class Texture2D;

// The surface look meshes, scripts and scenes refer to: a renderer material on the opaque ("TovinPBR_Static")
// or transparent ("TovinPBR_Transparent") physically based shader, its parameters as typed properties and
// four texture slots whose textures are assets of their own. The material depends on each slot's texture
// and rebinds the slot when the asset manager reports the texture reloaded.
class MaterialAsset : public Asset {
public:
    // A new random handle, a material on the shader of the kind, then the defaults of the kind.
    explicit MaterialAsset(bool transparent = false);
    // A new random handle over a copy of the material (its shader, name and values; flags 0), opaque; then
    // the opaque defaults, which overwrite the parameters and the four slots.
    explicit MaterialAsset(const Ref<Material>& material);
    ~MaterialAsset() override = default;

    static AssetType GetStaticType() { return AssetType::Material; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    void OnDependencyUpdated(AssetHandle handle) override;

    void SetDefaults();

    // References into the material's uniform storage. A uniform the shader does not declare (Metalness on
    // a transparent material) gives a neutral zero that is reset on every call and binds nothing.
    glm::vec3& GetAlbedoColor();
    float& GetEmission();
    float& GetMetalness();
    float& GetRoughness();
    float& GetTransparency();
    glm::vec2& GetUVScale();
    glm::vec2& GetUVOffset();
    bool IsUsingNormalMap();

    void SetAlbedoColor(const glm::vec3& color);
    void SetEmission(float value);
    void SetMetalness(float value);
    void SetRoughness(float value);
    void SetTransparency(float value);
    void SetUseNormalMap(bool value);
    void SetUVScale(const glm::vec2& value);
    void SetUVOffset(const glm::vec2& value);

    // The texture bound to the slot's input: a texture, the renderer's white texture, or null.
    Ref<Texture2D> GetAlbedoMap() const;
    Ref<Texture2D> GetNormalMap() const;
    Ref<Texture2D> GetMetalnessMap() const;
    Ref<Texture2D> GetRoughnessMap() const;

    // Stores the handle; 0 clears the slot; otherwise binds the texture when the asset manager has it and
    // registers the dependency either way, so a later load is reported here.
    void SetAlbedoMap(AssetHandle handle);
    void SetNormalMap(AssetHandle handle);
    void SetMetalnessMap(AssetHandle handle);
    void SetRoughnessMap(AssetHandle handle);

    // Drops the dependency on the stored handle and binds the white texture; the stored handle stays.
    void ClearAlbedoMap();
    void ClearNormalMap();
    void ClearMetalnessMap();
    void ClearRoughnessMap();

    AssetHandle GetAlbedoMapHandle() const { return m_AlbedoMap; }
    AssetHandle GetNormalMapHandle() const { return m_NormalMap; }
    AssetHandle GetMetalnessMapHandle() const { return m_MetalnessMap; }
    AssetHandle GetRoughnessMapHandle() const { return m_RoughnessMap; }

    bool IsTransparent() const { return m_Transparent; }
    const Ref<Material>& GetMaterial() const { return m_Material; }

private:
    struct Slot;
    static const Slot& SlotOf(int index);
    void SetMap(int slot, AssetHandle handle);
    void ClearMap(int slot);
    AssetHandle& StoredHandle(int slot);

    template <typename T>
    T& Uniform(const char* name);

    Ref<Material> m_Material;
    AssetHandle m_AlbedoMap = 0;
    AssetHandle m_NormalMap = 0;
    AssetHandle m_MetalnessMap = 0;
    AssetHandle m_RoughnessMap = 0;
    bool m_Transparent = false;

    // What a getter of an undeclared uniform refers to.
    struct Neutral {
        glm::vec3 Vec3 { 0.0f };
        glm::vec2 Vec2 { 0.0f };
        float Float = 0.0f;
    } m_Neutral;
};

} // namespace Tovin
