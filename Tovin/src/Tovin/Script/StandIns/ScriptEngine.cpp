#include "Tovin/Script/ScriptEngine.h"

#include <unordered_set>

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Script/StandIns/ScriptEngineStandIn.h"

namespace Tovin {

using StandIns::StandInRecorder;

namespace {

struct KnownClasses {
    std::unordered_map<uint64_t, ScriptMetadata> Scripts;
    std::unordered_set<std::string> ManagedTypes;
};

KnownClasses& Known()
{
    static KnownClasses s_Known;
    return s_Known;
}

} // namespace

void StandIns::ScriptClasses::AddScript(uint64_t scriptID, ScriptMetadata metadata)
{
    Known().Scripts[scriptID] = std::move(metadata);
}

void StandIns::ScriptClasses::AddManagedType(const std::string& fullName) { Known().ManagedTypes.insert(fullName); }

void StandIns::ScriptClasses::Reset()
{
    Known().Scripts.clear();
    Known().ManagedTypes.clear();
}

void ScriptEngine::Initialize() { StandInRecorder::Record("ScriptEngine::Initialize"); }
void ScriptEngine::Shutdown() { StandInRecorder::Record("ScriptEngine::Shutdown"); }
void ScriptEngine::InitializeRuntime(const Ref<Project>&) { StandInRecorder::Record("ScriptEngine::InitializeRuntime"); }
void ScriptEngine::ShutdownRuntime() { StandInRecorder::Record("ScriptEngine::ShutdownRuntime"); }

bool ScriptEngine::IsValidScript(EntityDomain, uint64_t scriptID) const { return Known().Scripts.contains(scriptID); }

const ScriptMetadata& ScriptEngine::GetScriptMetadata(uint64_t scriptID) const
{
    auto it = Known().Scripts.find(scriptID);
    TV_CORE_VERIFY(it != Known().Scripts.end());
    return it->second;
}

bool ScriptEngine::HasManagedType(const std::string& fullName) const { return Known().ManagedTypes.contains(fullName); }

void ScriptEngine::InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument) const
{
    if (argument)
        StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {} {}", instance, method, *argument));
    else
        StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {}", instance, method));
}

void ScriptEngine::InvokeStaticMethod(const std::string& className, const std::string& method, float argument) const
{
    StandInRecorder::Record(fmt::format("ScriptEngine::InvokeStaticMethod {} {} {}", className, method, argument));
}

const ScriptMetadata* ScriptEngine::FindScriptMetadata(uint64_t scriptID) const
{
    auto it = Known().Scripts.find(scriptID);
    return it != Known().Scripts.end() ? &it->second : nullptr;
}

} // namespace Tovin
