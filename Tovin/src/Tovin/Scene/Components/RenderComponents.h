#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Scene/SceneCamera.h"

namespace Tovin {

// Default-constructed asset handles below are fresh random UUIDs: they name no asset, yet are not 0.

struct CameraComponent {
    // The projection type scripts read and set (0 perspective, 1 orthographic); the camera renders with its
    // own, which only a script's SetProjectionType changes with it. Not stored in the scene file.
    int32_t ProjectionType = 0;
    SceneCamera Camera;
    bool Primary = true;
};

struct MeshComponent {
    AssetHandle AssetID; // Mesh; fresh
};

// Marks a part of a mesh; names the mesh root entity.
struct MeshTagComponent {
    UUID EntityID; // fresh
};

struct SubmeshComponent {
    AssetHandle AssetID; // Mesh; fresh
    Ref<Tovin::MaterialTable> MaterialTable = Ref<Tovin::MaterialTable>::Create(1);
    std::vector<UUID> BoneEntityIds; // one entity per bone of a rigged mesh
    uint32_t SubmeshIndex = 0;
    bool Visible = true;
};

struct StaticMeshComponent {
    AssetHandle AssetID; // StaticMesh; fresh
    Ref<Tovin::MaterialTable> MaterialTable = Ref<Tovin::MaterialTable>::Create(1);
    bool Visible = true;

    StaticMeshComponent() = default;
    explicit StaticMeshComponent(AssetHandle staticMesh) : AssetID(staticMesh) {}

    static StaticMeshComponent StaticMeshComponentFromHandle(AssetHandle staticMesh)
    {
        return StaticMeshComponent(staticMesh);
    }
};

// A Width x Height grid of static-mesh tiles. MaterialIDs holds one material index per tile, row by
// row; the default holds a single entry, so readers must not index past its end.
struct TileRendererComponent {
    AssetHandle StaticMesh; // fresh
    uint32_t Width = 128;
    uint32_t Height = 128;
    std::vector<Ref<Tovin::MaterialTable>> Materials = {Ref<Tovin::MaterialTable>::Create(1)};
    std::vector<uint8_t> MaterialIDs = {1};
};

struct SpriteRendererComponent {
    glm::vec4 Color = {1.0f, 1.0f, 1.0f, 1.0f};
    AssetHandle Texture = 0;
    float TilingFactor = 1.0f;
    glm::vec2 UVStart = {0.0f, 0.0f};
    glm::vec2 UVEnd = {1.0f, 1.0f};
    bool ScreenSpace = false;
};

struct TextComponent {
    std::string TextString;
    uint64_t TextHash = 0; // 64-bit FNV-1a of TextString once a script sets the text; 0 until then
    AssetHandle FontHandle; // fresh
    glm::vec4 Color = {1.0f, 1.0f, 1.0f, 1.0f};
    float LineSpacing = 0.0f;
    float Kerning = 0.0f;
    float MaxWidth = 10.0f;
    bool ScreenSpace = false;
    bool DropShadow = false;
    float ShadowDistance = 0.0f;
    glm::vec4 ShadowColor = {0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace Tovin
