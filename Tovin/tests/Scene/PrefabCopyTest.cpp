/*
 * Copies one entity's components onto an entity of another scene with PrefabComponentCopy and
 * checks both the values and the signals the target registry sends. CopyAll runs first and
 * CopyBodies second. The event log is not cleared between them, so the second expected list
 * repeats the first and adds the two body components.
 */
#include <gtest/gtest.h>

#include "Tovin/Scene/PrefabComponentCopy.h"
#include "Tovin/Scene/PrefabManager.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;

namespace {

// What the target registry's listeners saw, in order: "construct Tag", "update Tag", ...
std::vector<std::string> s_Events;

template <typename T>
void Listen(Registry& registry, const char* name)
{
    // A static has one copy per T and needs no capture, so the lambdas can read it. The first name
    // given for a T stays for the whole run.
    static const char* s_Name = name;
    registry.OnConstruct<T>().Connect([](Scene*, Registry&, EntityHandle) { s_Events.push_back(std::string("construct ") + s_Name); }, nullptr);
    registry.OnUpdate<T>().Connect([](Scene*, Registry&, EntityHandle) { s_Events.push_back(std::string("update ") + s_Name); }, nullptr);
}

} // namespace

TEST(PrefabCopyTest, CopiesTheListedComponentsInOrderAndTheBodiesLast)
{
    Ref<Scene> source = Ref<Scene>::Create("Prefab", false, false);
    Ref<Scene> target = Ref<Scene>::Create("Target", false, false);
    Entity from(source->GetRegistry().Create(), source.Raw());
    from.AddComponent<IDComponent>(UUID(77));
    from.AddComponent<RelationshipComponent>().ParentHandle = UUID(5);
    from.AddComponent<TransformComponent>().Translation = {1.0f, 2.0f, 3.0f};
    from.AddComponent<TagComponent>().Tag = "Crate";
    from.AddComponent<RigidBodyComponent>().Mass = 4.0f;
    from.AddComponent<CharacterControllerComponent>();

    Entity to(target->GetRegistry().Create(), target.Raw());
    // The target already has a tag, so copying "Crate" over it must signal an update, while the
    // transform it lacks signals a construct.
    to.AddComponent<TagComponent>().Tag = "Named by the caller";
    s_Events.clear();
    Listen<TagComponent>(target->GetRegistry(), "Tag");
    Listen<TransformComponent>(target->GetRegistry(), "Transform");
    Listen<RigidBodyComponent>(target->GetRegistry(), "RigidBody");
    Listen<CharacterControllerComponent>(target->GetRegistry(), "CharacterController");

    PrefabComponentCopy copy{&target->GetPrefabManager(), to, from};
    copy.CopyAll();
    // The ID and relationship stay behind because they would give the target the source's identity
    // 77 and parent 5.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"update Tag", "construct Transform"}));
    EXPECT_EQ(to.GetComponent<TagComponent>().Tag, "Crate");
    EXPECT_EQ(to.GetComponent<TransformComponent>().Translation, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(to.HasComponent<IDComponent>());
    EXPECT_FALSE(to.HasComponent<RelationshipComponent>());
    EXPECT_FALSE(to.HasComponent<RigidBodyComponent>());
    EXPECT_FALSE(to.HasComponent<CharacterControllerComponent>());

    copy.CopyBodies();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"update Tag", "construct Transform", "construct RigidBody",
                                                  "construct CharacterController"}));
    EXPECT_EQ(to.GetComponent<RigidBodyComponent>().Mass, 4.0f);
}
