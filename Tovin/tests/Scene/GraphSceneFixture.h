#pragma once

#include <gtest/gtest.h>

#include "Scene/SceneTestSupport.h"
#include "Support/FakeScripts.h"
#include "Support/RecordingPhysics.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

// A playing scene with a recording physics world and the fake script host, whose script 500 is known;
// the stand-in recorder and the fake scripts start empty and are emptied again afterwards.
class GraphSceneFixture : public testing::Test {
protected:
    static constexpr uint64_t ValidScript = 500;
    inline static const StepContext Step{20000000, 0, nullptr}; // 20 ms

    void SetUp() override
    {
        StandIns::StandInRecorder::Reset();
        FakeScripts::Reset();
        FakeScripts::AddKnownScript(ValidScript);
        SceneTestAccess::SetPlaying(*m_Scene, true);
    }
    void TearDown() override
    {
        SceneTestAccess::SetPlaying(*m_Scene, false);
        FakeScripts::Reset();
        StandIns::StandInRecorder::Reset();
    }

    // A script object known by that number, which its calls are recorded with.
    void GiveScript(Entity entity, uint64_t object)
    {
        ScriptComponent& script = entity.AddComponent<ScriptComponent>();
        script.ScriptID = ValidScript;
        script.ManagedInstance = FakeScripts::NewInstance(object);
        m_Scene->GetScriptStorage().EntityStorage[entity.GetUUID()].ScriptID = ValidScript;
    }

    // Scene start gets a recording world, whose character controllers record their moves.
    ScopedRecordingPhysics m_Physics{true};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Graphs");
};

} // namespace Tovin::Testing
