/*
 * Plays the sample scene with 3D physics and checks where its walker and crate end up on the
 * ground. The test sets up layers, settings, physics and an asset manager by hand before it loads
 * the scene, ticks the scene's time manager in two stretches and takes the setup down again at the
 * end.
 */
#include <gtest/gtest.h>

#include "Asset/StubAssetManager.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Physics/PhysicsLayer.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Physics/PhysicsSettings.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

// The sample scene plays with a 3D world on runner 0: the walker lands on the ground within 120 ticks, the
// crate dropped from y 3 comes to rest on it.
TEST(SandboxPhysicsTest, TheWalkerLandsAndTheCrateComesToRestOnTheGround)
{
    // Layers and settings are global and may hold values from an earlier test in this process, so
    // they are reset before Init.
    PhysicsLayerManager::ClearLayers();
    PhysicsLayerManager::AddLayer("Default", true);
    PhysicsSettings::Get() = {};
    PhysicsSystem::SetPhysicsAPIType(0);
    PhysicsSystem::Init();
    Project::SetActiveAssetManager(Ref<StubAssetManager<>>::Create());

    const std::string text = ReadTextFile(std::filesystem::path(TV_SANDBOX_DIR) / "Assets" / "Scenes" / "Sandbox.tscene");
    Ref<Scene> scene = Ref<Scene>::Create("Sandbox", false, true);
    ASSERT_TRUE(SceneSerializer(scene).DeserializeFromYAML(text));
    Entity crate = scene->FindEntityByTag("Crate3D");
    ASSERT_TRUE(crate.IsValid());
    ASSERT_TRUE(scene->FindEntityByTag("Ground3D").IsValid());
    Entity walker = scene->FindEntityByTag("Walker");
    ASSERT_TRUE(walker.IsValid());

    LogCapture log;
    scene->OnRuntimeStart();
    // The walker counts as a character and not as one of the bodies.
    EXPECT_TRUE(log.Contains("info: [Physics] Bullet 3.24 world: 2 bodies, 1 characters, gravity (0, -9.81, 0)\n"))
        << log.Text();
    Ref<PhysicsScene> physics = scene->GetPhysicsScene();
    ASSERT_TRUE(physics);
    for (int i = 0; i < 120; i++)
        scene->GetTimeManager().Tick();
    // The capsule's foot is 0.8 below its origin; the ground's top is at y 0.5.
    const float clearance = walker.GetComponent<TransformComponent>().Translation.y - 0.8f - 0.5f;
    // Together the two limits put the walker's origin from 1.3 up to 1.35.
    EXPECT_GE(clearance, 0.0f);
    EXPECT_LT(clearance, 0.05f);
    Ref<CharacterController> controller = physics->GetCharacterControllerByID(walker.GetUUID());
    ASSERT_TRUE(controller);
    // Tested for equality, so any further contact flag beside Below would fail too.
    EXPECT_EQ(controller->GetCollisionFlags(), uint8_t(CollisionFlags::Below));
    for (int i = 0; i < 60; i++)
        scene->GetTimeManager().Tick();
    EXPECT_NEAR(crate.GetComponent<TransformComponent>().Translation.y, 1.0f, 1e-3f);
    // Height alone would pass for a crate moving through y 1, so its speed is checked as well,
    // after 180 ticks in all.
    EXPECT_LT(glm::length(physics->GetEntityBodyByID(crate.GetUUID())->GetLinearVelocity()), 0.01f);

    scene->OnRuntimeStop();
    // The script engine's context and the test's own reference to the scene are dropped before
    // physics shuts down.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    scene = nullptr;
    Project::SetActiveAssetManager(nullptr);
    PhysicsSystem::Shutdown();
    PhysicsLayerManager::ClearLayers();
}
