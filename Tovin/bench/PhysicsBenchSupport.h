#pragma once

#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Bench {

// The Bullet back end for one benchmark run, with a layer table of "Default" only and the default settings. It
// is shut down and the layers cleared at the end, so no benchmark runs with another's layers, settings or caches.
struct PhysicsBackEnd {
    PhysicsBackEnd()
    {
        PhysicsLayerManager::ClearLayers();
        PhysicsLayerManager::AddLayer("Default", true);
        PhysicsSettings::Get() = {};
        PhysicsSystem::Init();
    }
    ~PhysicsBackEnd()
    {
        PhysicsSystem::Shutdown();
        PhysicsLayerManager::ClearLayers();
    }
    PhysicsBackEnd(const PhysicsBackEnd&) = delete;
    PhysicsBackEnd& operator=(const PhysicsBackEnd&) = delete;
};

// A scene filled by the caller, then given the world scene start would make (Start); the world goes with it.
struct PhysicsWorld {
    ~PhysicsWorld()
    {
        if (!physics)
            return;
        physics->Destroy();
        scene->GetSceneEntity().RemoveComponentIfExists<PhysicsSceneComponent>();
    }
    void Start()
    {
        physics = PhysicsSystem::CreatePhysicsScene(scene.Raw());
        scene->GetSceneEntity().AddComponent<PhysicsSceneComponent>(physics);
    }
    Entity Box(const glm::vec3& position, const glm::vec3& halfSize, int32_t bodyType)
    {
        Entity entity = scene->CreateEntity("Box");
        entity.GetComponent<TransformComponent>().Translation = position;
        entity.AddComponent<BoxColliderComponent>().HalfSize = halfSize;
        entity.AddComponent<RigidBodyComponent>().BodyType = bodyType;
        return entity;
    }

    PhysicsBackEnd backEnd; // first: it goes last
    Ref<Scene> scene = Ref<Scene>::Create("Bench");
    Ref<PhysicsScene> physics;
};

} // namespace Tovin::Bench
