#pragma once

#include "Physics/PhysicsTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Testing {

// A Bullet scene that is the script engine's scene context; Play(n) makes the world, marks the scene
// playing as scene start does, and runs n ticks.
class PlayingPhysicsTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    }
    void TearDown() override
    {
        SceneTestAccess::SetPlaying(*m_Scene, false);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        PhysicsTest::TearDown();
    }
    void Play(int ticks)
    {
        Start();
        SceneTestAccess::SetPlaying(*m_Scene, true);
        Tick(ticks);
    }
};

} // namespace Tovin::Testing
