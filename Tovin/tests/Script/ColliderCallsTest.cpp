/*
 * Checks that the collider getters hand back the components' stored values unchanged, on a scene
 * that is not playing. The calls find the entity by its ID in the engine's scene context, which
 * SetUp sets and TearDown clears because the engine outlives the fixture's scene.
 */
#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;

namespace {

class ColliderCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    }
    void TearDown() override { ScriptEngine::GetMutable().SetSceneContext(nullptr); }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Colliders");
};

TEST_F(ColliderCallsTest, ShapeSizesReadAsStored)
{
    Entity entity = m_Scene->CreateEntity("Shapes");
    entity.AddComponent<BoxColliderComponent>() = {.HalfSize = {1.0f, 2.0f, 3.0f}, .Offset = {0.0f, 1.0f, 0.0f}};
    entity.AddComponent<SphereColliderComponent>() = {.Radius = 0.25f, .Offset = {2.0f, 0.0f, 0.0f}};
    entity.AddComponent<CapsuleColliderComponent>() = {.Radius = 0.5f, .HalfHeight = 0.75f, .Offset = {0.0f, 0.0f, 3.0f}};
    const uint64_t id = entity.GetUUID();

    EXPECT_FLOAT_EQ(CapsuleColliderComponent_GetHeight(id), 0.75f) << "the half height, not doubled";
    EXPECT_FLOAT_EQ(CapsuleColliderComponent_GetRadius(id), 0.5f);
    EXPECT_FLOAT_EQ(SphereColliderComponent_GetRadius(id), 0.25f);
    // Vector getters write through a pointer instead of returning, so they share one signature and
    // one loop.
    struct Case {
        void (*Get)(uint64_t, glm::vec3*);
        glm::vec3 Expected;
    };
    // The expected vectors differ from one another, so a row that reads another shape's field
    // fails.
    for (const Case& c : {Case{BoxColliderComponent_GetHalfSize, {1.0f, 2.0f, 3.0f}},
                          Case{BoxColliderComponent_GetOffset, {0.0f, 1.0f, 0.0f}},
                          Case{SphereColliderComponent_GetOffset, {2.0f, 0.0f, 0.0f}},
                          Case{CapsuleColliderComponent_GetOffset, {0.0f, 0.0f, 3.0f}}}) {
        // No expected vector holds -1, so a getter that writes nothing is caught too.
        glm::vec3 value{-1.0f};
        c.Get(id, &value);
        EXPECT_EQ(value, c.Expected);
    }
}

} // namespace
