/*
 * Checks both sides of entity access: misuse that must end the process with a readable message,
 * and lookups that must tolerate absence. The fatal cases are closures in a table, each run in its
 * own child process by the death test and matched against a pattern. The other test walks one
 * entity through validity, equality, component removal, domain and parent lookup, where later
 * steps build on the components added earlier.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneTestSupport.h"

using namespace Tovin;

namespace {

// Call is stored rather than run while the table is built, since running it ends the process.
// Expected is a regular expression, not literal text.
struct FatalCase {
    const char* Name;
    std::function<void()> Call;
    std::string Expected;
};

// Builds a new scene for each call and keeps it alive until the body returns, so the entity's
// scene pointer stays valid throughout.
void RunWithEntity(const std::function<void(Scene&, Entity)>& body)
{
    Ref<Scene> scene = Ref<Scene>::Create("Fatal", false, false);
    body(*scene, MakeTestEntity(*scene));
}

std::vector<FatalCase> FatalCases()
{
    // The parentheses are escaped because they are literal in the message, and the line number is
    // matched by [0-9]+ so that moving code in that source does not break the cases. Cases that
    // expect only this prefix accept whatever message follows.
    const std::string templates = "Verify Failed \\(Tovin/src/Tovin/Scene/EntityTemplates:[0-9]+\\) ";
    const std::string missing = templates + ": Entity doesn't have component!";
    return {
        {"AddComponent twice",
         [] { RunWithEntity([](Scene&, Entity e) { e.AddComponent<TagComponent>(); e.AddComponent<TagComponent>(); }); },
         templates + ": Entity already has component!"},
        {"GetComponent missing", [] { RunWithEntity([](Scene&, Entity e) { e.GetComponent<TagComponent>(); }); }, missing},
        {"const GetComponent missing",
         [] { RunWithEntity([](Scene&, Entity e) { std::as_const(e).GetComponent<TagComponent>(); }); }, missing},
        {"GetComponent on a destroyed entity whose index was reused",
         [] {
             RunWithEntity([](Scene& scene, Entity e) {
                 e.AddComponent<TagComponent>();
                 // Destroying the entity and creating another recycles the index, so the old
                 // handle now points at a slot that holds a TagComponent again. Access through it
                 // must still fail.
                 scene.GetRegistry().Destroy(e.GetHandle());
                 Entity reused(scene.GetRegistry().Create(), &scene);
                 reused.AddComponent<TagComponent>();
                 // Without a reused index the case would prove nothing. A failure here returns
                 // from the lambda, so the expected exit does not happen and the death test
                 // reports it.
                 ASSERT_EQ(EntityIndex(reused.GetHandle()), EntityIndex(e.GetHandle()));
                 e.GetComponent<TagComponent>();
             });
         },
         templates},
        {"HasAny on null", [] { Entity().HasAny<TagComponent, IDComponent>(); }, templates},
        {"TryGetComponent on null", [] { Entity().TryGetComponent<TagComponent>(); }, templates},
        {"HasComponent<TransformComponent> on a destroyed entity",
         [] {
             RunWithEntity([](Scene& scene, Entity e) {
                 e.AddComponent<TransformComponent>();
                 scene.GetRegistry().Destroy(e.GetHandle());
                 // Asking about a dead entity is fatal; it does not simply answer false.
                 e.HasComponent<TransformComponent>();
             });
         },
         templates},
        {"RemoveComponentIfExists on null", [] { Entity().RemoveComponentIfExists<TagComponent>(); }, templates},
        {"GetDomain without DomainComponent", [] { RunWithEntity([](Scene&, Entity e) { e.GetDomain(); }); },
         "Verify Failed \\(Tovin/src/Tovin/Scene/Entity:[0-9]+\\) "},
        {"Name on null", [] { Entity().Name(); },
         "Verify Failed \\(Tovin/src/Tovin/Scene/Entity:[0-9]+\\) : Name called on a null entity"},
        {"GetSceneUUID on null", [] { Entity().GetSceneUUID(); },
         "Verify Failed \\(Tovin/src/Tovin/Scene/Entity:[0-9]+\\) : GetSceneUUID called on a null entity"},
    };
}

} // namespace

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(EntityDeathTest, FailedAccessEndsTheProcessNamingTheLine)
{
    for (const FatalCase& c : FatalCases())
        EXPECT_EXIT(c.Call(), testing::ExitedWithCode(1), c.Expected.c_str()) << c.Name;
}

TEST(EntityTest, ValidityEqualityAndLenientAccess)
{
    Ref<Scene> scene = Ref<Scene>::Create("Entities", false, false);
    Ref<Scene> other = Ref<Scene>::Create("Other", false, false);
    Entity entity = MakeTestEntity(*scene);
    EXPECT_TRUE(entity.IsValid());
    EXPECT_FALSE(Entity().IsValid());
    EXPECT_FALSE(Entity(entity.GetHandle(), nullptr).IsValid());
    // With bit 20 set the handle no longer names the live entity, so the right scene pointer alone
    // does not make it valid.
    EXPECT_FALSE(Entity(0x00100000u | entity.GetHandle(), scene.Raw()).IsValid());
    EXPECT_EQ(entity, Entity(entity.GetHandle(), scene.Raw()));
    // Equality covers the scene too: the same handle in another scene is a different entity.
    EXPECT_NE(entity, Entity(entity.GetHandle(), other.Raw()));

    // Absence gives null here, and the removal below does nothing, whereas GetComponent would end
    // the process.
    EXPECT_EQ(entity.TryGetComponent<TagComponent>(), nullptr);
    entity.RemoveComponentIfExists<TagComponent>();
    entity.AddComponent<TagComponent>("Name");
    EXPECT_EQ(entity.TryGetComponent<TagComponent>()->Tag, "Name");
    // The extra parentheses keep the macro from splitting its argument at the template comma.
    EXPECT_TRUE((entity.HasAny<RelationshipComponent, TagComponent>()));
    EXPECT_FALSE((entity.HasAny<RelationshipComponent, TransformComponent>()));
    entity.RemoveComponentIfExists<TagComponent>();
    EXPECT_FALSE(entity.HasComponent<TagComponent>());

    entity.AddComponent<DomainComponent>(EntityDomain::Server);
    EXPECT_EQ(entity.GetDomain(), EntityDomain::Server);
    EXPECT_EQ(entity.GetSceneUUID(), scene->GetUUID());

    Entity parent = MakeTestEntity(*scene, 77);
    entity.AddComponent<RelationshipComponent>().ParentHandle = 77;
    EXPECT_EQ(entity.GetParent(), parent);
    // No entity has ID 78, so the parent comes back as a null entity instead of failing.
    entity.GetComponent<RelationshipComponent>().ParentHandle = 78;
    EXPECT_EQ(entity.GetParent(), Entity());
}
