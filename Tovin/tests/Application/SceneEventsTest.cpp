/*
 * Starts and stops a scene and checks which events reach an application callback and in what state
 * the scene was at each one. The callback notes the state while the event is being delivered,
 * because only the final state could be read afterwards.
 */
#include "ApplicationTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "Support/RecordingPhysics.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneEvent.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// What a handler of the scene events saw of the scene when each arrived.
struct Seen {
    std::string Text;
    bool Playing = false;
    bool World = false;
};

} // namespace

TEST_F(ApplicationTest, SceneLifecycleEventsReachTheApplication)
{
    // Declared first, so it is destroyed last and the back end outlives the application and the
    // scene.
    ScopedRecordingPhysics physics(true); // scene start makes a world only while a back end runs
    auto app = std::make_unique<TestApplication>(HeadlessSpecification(1));
    std::vector<Seen> seen;
    app->AddEventCallback([&](Event& event) {
        // 33 is 32 + 1, and the comparison is for equality, so an event with just one of these
        // bits is passed over. The cast below relies on this filter.
        if (event.GetCategoryFlags() != 33)
            return;
        const Ref<Scene>& scene = static_cast<SceneEvent&>(event).GetScene();
        seen.push_back({event.ToString(), scene->IsPlaying(), scene->GetPhysicsScene() != nullptr});
    });

    Ref<Scene> scene = Ref<Scene>::Create("S");
    scene->OnRuntimeStart();
    scene->OnRuntimeStop();
    // Makes the script engine let go of the scene, so that the reference count at the end speaks
    // only of the events.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);

    // Fatal on failure, because the lines below index all four entries. Nothing called
    // ProcessEvents, so the events were delivered directly.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Text, "ScenePreStartEvent: S");
    EXPECT_TRUE(seen[0].Playing);
    EXPECT_FALSE(seen[0].World) << "the worlds come after the announcement";
    EXPECT_EQ(seen[1].Text, "ScenePostStartEvent: S");
    EXPECT_TRUE(seen[1].World);
    EXPECT_EQ(seen[2].Text, "ScenePreStopEvent: S");
    EXPECT_EQ(seen[3].Text, "ScenePostStopEvent: S");
    EXPECT_FALSE(seen[3].Playing);
    EXPECT_FALSE(seen[3].World);
    EXPECT_EQ(scene->GetRefCount(), 1u) << "no event keeps the scene";
}
