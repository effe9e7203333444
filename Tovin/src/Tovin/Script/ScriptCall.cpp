#include "Tovin/Script/ScriptCall.h"

#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {

std::mutex s_LimiterMutex;

// Leaked on purpose: calls may still report while statics are destroyed at exit.
std::shared_ptr<RepeatLimiter>& LimiterSlot()
{
    static auto* s_Limiter = new std::shared_ptr<RepeatLimiter>(std::make_shared<RepeatLimiter>());
    return *s_Limiter;
}

std::shared_ptr<RepeatLimiter> Limiter()
{
    std::lock_guard lock(s_LimiterMutex);
    return LimiterSlot();
}

} // namespace

Scene* ScriptCall::SceneIfAny()
{
    if (!m_Scene)
        m_Scene = ScriptEngine::GetInstance().GetSceneContext();
    return m_Scene.Raw();
}

Scene* ScriptCall::Scene()
{
    Tovin::Scene* scene = SceneIfAny();
    if (!scene) [[unlikely]]
        ReportBroken("no active scene");
    return scene;
}

Entity ScriptCall::Entity(UUID id)
{
    Tovin::Scene* scene = Scene();
    if (!scene) [[unlikely]]
        return {};
    Tovin::Entity entity = scene->TryGetEntityWithUUID(id);
    if (!entity.IsValid()) [[unlikely]]
        ReportBroken(fmt::format("entity {} is not in the active scene", uint64_t(id)));
    return entity;
}

Entity ScriptCall::LenientEntity(UUID id)
{
    Tovin::Scene* scene = Scene();
    return scene ? scene->TryGetEntityWithUUID(id) : Tovin::Entity();
}

void ScriptCall::ReportMissingComponent(Tovin::Entity entity, std::string_view component)
{
    const std::string& tag = entity.Name();
    if (tag.empty())
        ReportBroken(fmt::format("entity {} has no {}", uint64_t(entity.GetUUID()), component));
    else
        ReportBroken(fmt::format("entity {} (\"{}\") has no {}", uint64_t(entity.GetUUID()), tag, component));
}

void ScriptCall::Warn(std::string_view role, std::string_view problem)
{
    Write(false, fmt::format("{}: argument '{}' {}", m_Name, role, problem));
}

bool ScriptCall::CountIsUsable(int32_t count, bool hasData, std::string_view role)
{
    if (count < 0) {
        Warn(role, fmt::format("has a negative count {}", count));
        return false;
    }
    if (count > 0 && !hasData) {
        Warn(role, fmt::format("has count {} and no data", count));
        return false;
    }
    return true;
}

void ScriptCall::ReportBroken(std::string_view problem)
{
    Write(true, fmt::format("{}: {}: {}", Log::MakeVerifyPrefix(m_Where.file_name(), int(m_Where.line())), m_Name,
                            problem));
}

void ScriptCall::ReportWarning(std::string_view problem) { Write(false, fmt::format("{}: {}", m_Name, problem)); }

void ScriptCall::Write(bool broken, std::string text)
{
    const RepeatLimiter::Verdict verdict = Limiter()->Occur(m_Name);
    if (!verdict.First && verdict.Repeats == 0)
        return;
    // The count includes this occurrence, which is the one written.
    if (verdict.Repeats > 1)
        text += fmt::format(" (and {} more since the last report)", verdict.Repeats - 1);
    const LogSeverity level = broken ? LogSeverity::Error : LogSeverity::Warn;
    if (Log::ShouldLog("Scripting", level))
        Log::WriteTagged(Log::Type::Core, level, "Scripting", text);
}

void ScriptCall::ResetReports(RepeatLimiter::Clock clock)
{
    std::lock_guard lock(s_LimiterMutex);
    LimiterSlot() = std::make_shared<RepeatLimiter>(std::move(clock));
}

} // namespace Tovin
