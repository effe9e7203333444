#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Kav {

// The host's hooks through which the agent reaches the engine, each empty unless the host fills it; an empty
// hook means the operation is not available. Text arguments are constant strings and every result is a text
// the agent hands to the model unchanged. The runtime player fills none.
struct KavCallbacks {
    using Text = const std::string&;

    std::function<std::string()> listEntities;
    std::function<std::string(Text entityID)> getEntityProperties;
    std::function<std::string(Text entityID, Text component, Text property, Text value)> setEntityProperty;
    std::function<std::string(Text entityID)> selectEntity;
    std::function<std::string()> getSelectedEntities;
    std::function<std::string(Text entityID)> focusCameraOnEntity;
    // Base64 PNG text of the viewport.
    std::function<std::string()> captureViewportScreenshot;
    std::function<std::string(Text name, float x, float y, float z)> createEntity;
    std::function<std::string(Text entityID, Text componentType, Text extra)> addComponent;
    std::function<std::string(Text entityID, Text componentType)> removeComponent;
    std::function<std::string(Text assetType)> listAssets;
    std::function<std::string(Text assetType)> refreshAssets;
    std::function<std::string(Text scriptName, Text nameSpace)> createScript;
    std::function<std::string()> buildScriptAssembly;
    std::function<std::string(Text entityID, Text prefabName)> createPrefabFromEntity;
    std::function<std::string(Text sceneName)> createScene;
    std::function<std::string(Text scenePath)> openScene;
    std::function<std::string()> getCurrentScene;
    std::function<std::string(Text materialName, float albedoR, float albedoG, float albedoB, float metalness,
                              float roughness, float emission)>
        createMaterial;
    std::function<std::string(Text childEntityID, Text parentEntityID)> parentEntity;
    std::function<std::string(Text entityID)> unparentEntity;
    std::function<std::string(Text parentEntityID, Text childEntityID, int32_t newIndex)> reorderChildEntity;
    std::function<std::string(Text name, Text shape, float x, float y, float z, float scaleX, float scaleY, float scaleZ,
                              float colorR, float colorG, float colorB, float metalness, float roughness,
                              bool addCollider, Text savePrefab)>
        createGameObject;
    // The result holds a line "Entity UUID: <uuid>".
    std::function<std::string(Text modelPath, Text name, float x, float y, float z, float heightMeters)> spawnModel;
    // The result holds "Parent Entity UUID: <uuid>" up to the line end.
    std::function<std::string(Text modelPath, Text label, float x, float y, float z, float heightMeters, int32_t count)>
        spawnPointCloud;
    // "x,y,z,height" of the removed placeholder, or a text containing "ERROR".
    std::function<std::string(Text entityUUID)> removePointCloud;

    // The hub account: signed in, its access token, the address of its chat-completions endpoint.
    std::function<bool()> hubIsSignedIn;
    std::function<std::string()> hubGetToken;
    std::function<std::string()> hubGetEndpoint;
};

} // namespace Kav
