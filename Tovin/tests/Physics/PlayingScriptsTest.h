#pragma once

#include <string>
#include <vector>

#include <fmt/format.h>

#include "Scene/SceneTestSupport.h"
#include "Support/FakeScripts.h"
#include "Support/StandInCalls.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Testing {

// Over a physics fixture (Base, with its m_Scene): a playing scene that is the script engine's scene
// context, with one known script class; the scripted entities' calls are read back from the recorded
// "Managed::InvokeMethod" lines.
template <typename Base>
class PlayingScriptsTest : public Base {
protected:
    static constexpr uint64_t ScriptID = 77;

    void SetUp() override
    {
        Base::SetUp();
        FakeScripts::Reset();
        FakeScripts::AddKnownScript(ScriptID);
        ScriptEngine::GetMutable().SetSceneContext(this->m_Scene);
        SceneTestAccess::SetPlaying(*this->m_Scene, true);
        StandIns::StandInRecorder::Reset();
    }
    void TearDown() override
    {
        SceneTestAccess::SetPlaying(*this->m_Scene, false);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        FakeScripts::Reset();
        StandIns::StandInRecorder::Reset();
        Base::TearDown();
    }

    // A script object known by that number, which its calls are recorded with.
    void Script(Entity entity, uint64_t object)
    {
        ScriptComponent& script = entity.AddComponent<ScriptComponent>();
        script.ScriptID = ScriptID;
        script.ManagedInstance = FakeScripts::NewInstance(object);
    }

    // "<instance> <method> <other UUID>" of each contact callback, in call order.
    static std::vector<std::string> Calls(const std::string& method = "")
    {
        std::vector<std::string> calls;
        for (const std::string& call : StandInArguments("Managed::InvokeMethod")) {
            if (call.find("Internal ") != std::string::npos && call.find(method) != std::string::npos)
                calls.push_back(call);
        }
        return calls;
    }
    static std::string Call(uint64_t instance, const char* method, Entity other)
    {
        return fmt::format("{} {} {}", instance, method, uint64_t(other.GetUUID()));
    }
};

} // namespace Tovin::Testing
