/*
 * Follows contacts from Bullet through the script engine into C# and back. Touch gives an entity
 * the Toucher script and its storage, CreateInstances makes the managed objects, and the script's
 * Contacts field collects what it hears as text. The test reads that field from the native
 * storage, so scripts have to be attached before the instances are created, and the instances
 * before physics starts.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "Physics/PhysicsTestSupport.h"
#include "ScriptRuntimeSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Script/SceneScripts.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

const uint64_t ToucherID = Identifier("Game.Toucher").GetHash();

// Bullet bodies whose entities carry the test scripts' Toucher, instantiated on the real runtime in a
// playing scene that is the script engine's context.
class ContactMethodsTest : public PhysicsTest {
protected:
    // Physics comes first because it brings the scene; the runtime must be up before the engine is
    // given that scene.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        StartRuntime();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        SceneTestAccess::SetPlaying(*m_Scene, true);
    }
    void TearDown() override
    {
        // The instances go while the scene is still playing and still the context; only then are
        // both taken back.
        SceneScripts::DestroyInstances(*m_Scene);
        SceneTestAccess::SetPlaying(*m_Scene, false);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        PhysicsTest::TearDown();
    }

    void Touch(Entity entity)
    {
        // The component and the storage must carry the same script ID.
        entity.AddComponent<ScriptComponent>().ScriptID = ToucherID;
        m_Scene->GetScriptStorage().InitializeEntityStorage(ToucherID, entity.GetUUID());
    }
    std::string Contacts(Entity entity)
    {
        // at() throws if the entity has no storage or the script no such field, so a broken setup
        // does not read as an empty list.
        return m_Scene->GetScriptStorage()
            .EntityStorage.at(entity.GetUUID())
            .Fields.at(Identifier("Game.Toucher.Contacts"))
            .GetValue<std::string>();
    }
    static std::string Contact(const char* kind, Entity other)
    {
        return fmt::format("{} {};", kind, uint64_t(other.GetUUID()));
    }
};

} // namespace

TEST_F(ContactMethodsTest, ScriptsHearTheirContactsThroughTheEntityMethods)
{
    Entity ground = MakeGround();
    Entity crate = MakeBox("Crate", {0.0f, 1.2f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    // Set 20 units aside, so that the crate and the faller each meet one partner only.
    Entity sensor = MakeBox("Sensor", {20.0f, 0.0f, 0.0f}, {2.0f, 0.5f, 2.0f}, 0);
    sensor.GetComponent<RigidBodyComponent>().IsTrigger = true;
    Entity faller = MakeBox("Faller", {20.0f, 1.5f, 0.0f}, {0.25f, 0.25f, 0.25f}, 1);
    for (Entity entity : {ground, crate, sensor, faller})
        Touch(entity);
    SceneScripts::CreateInstances(*m_Scene);
    Start();

    Tick(30);
    // The crate has landed by now and is thrown upwards to end the contact.
    BodyOf(crate)->SetLinearVelocity({0.0f, 8.0f, 0.0f});
    Tick(60);
    // Compares the whole text, so the kinds, the partner, the order and the number of calls must
    // all match. A crate that landed again within the 60 ticks would add a second begin and fail.
    EXPECT_EQ(Contacts(crate), Contact("CollisionBegin", ground) + Contact("CollisionEnd", ground));
    EXPECT_EQ(Contacts(ground), Contact("CollisionBegin", crate) + Contact("CollisionEnd", crate));
    EXPECT_EQ(Contacts(faller), Contact("TriggerBegin", sensor) + Contact("TriggerEnd", sensor));
    EXPECT_EQ(Contacts(sensor), Contact("TriggerBegin", faller) + Contact("TriggerEnd", faller));
}
