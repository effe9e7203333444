#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Support/PhysicsFixtures.h"
#include "Tovin/Physics/Bullet/BulletBody.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Physics/Bullet/BulletScene.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

constexpr int64_t TickNanoseconds = 16666667; // 1/60 s

// A running Bullet back end, a layer table holding only "Default", the default physics settings and a
// scene built in code. Start() creates the world the way scene start does and attaches it to the scene.
class PhysicsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartBulletPhysics();
    }
    void TearDown() override
    {
        Stop();
        StopBulletPhysics();
    }

    void Start()
    {
        m_Physics = PhysicsSystem::CreatePhysicsScene(m_Scene.Raw());
        ASSERT_TRUE(m_Physics);
        m_Scene->GetSceneEntity().AddComponent<PhysicsSceneComponent>(m_Physics);
    }
    void Stop()
    {
        if (!m_Physics)
            return;
        m_Physics->Destroy();
        m_Scene->GetSceneEntity().RemoveComponentIfExists<PhysicsSceneComponent>();
        m_Physics = nullptr;
    }
    // The five phase tasks of one 1/60 s tick, n times.
    void Tick(int n = 1)
    {
        StepContext context;
        context.StepNanoseconds = TickNanoseconds;
        for (int i = 0; i < n; i++) {
            m_Physics->AddBodiesInBulk(context);
            m_Physics->PreSimulate(context);
            m_Physics->Simulate(context);
            m_Physics->StepEnd(context);
            m_Physics->PostSimulate(context);
        }
    }

    Entity Make(const std::string& name, const glm::vec3& position)
    {
        Entity entity = m_Scene->CreateEntity(name);
        entity.GetComponent<TransformComponent>().Translation = position;
        return entity;
    }
    // A box collider with the half size, and a rigid body of the type (none for -1).
    Entity MakeBox(const std::string& name, const glm::vec3& position, const glm::vec3& halfSize, int32_t bodyType)
    {
        Entity entity = Make(name, position);
        entity.AddComponent<BoxColliderComponent>().HalfSize = halfSize;
        if (bodyType >= 0)
            entity.AddComponent<RigidBodyComponent>().BodyType = bodyType;
        return entity;
    }
    Entity MakeGround() { return MakeBox("Ground", {0.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 5.0f}, 0); }

    Ref<BulletBody> BodyOf(Entity entity) const
    {
        return m_Physics->GetEntityBodyByID(entity.GetUUID()).As<BulletBody>();
    }
    glm::vec3 PositionOf(Entity entity) { return entity.GetComponent<TransformComponent>().Translation; }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Physics");
    Ref<PhysicsScene> m_Physics;
};

} // namespace Tovin::Testing
