#include "Tovin/Script/ScriptCall.h"

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {

// Leaked on purpose: calls may still report while statics are destroyed at exit. Replaced only by
// ResetReports, which tests call while no other thread makes calls.
RepeatLimiter*& LimiterSlot()
{
    static RepeatLimiter* s_Limiter = new RepeatLimiter();
    return s_Limiter;
}

RepeatLimiter& Limiter() { return *LimiterSlot(); }

} // namespace

Scene* ScriptCall::SceneIfAny()
{
    if (!m_SceneRead) {
        m_Scene = ScriptEngine::GetInstance().GetSceneContext().Raw();
        m_SceneRead = true;
    }
    return m_Scene;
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
    if (!entity.IsValid()) [[unlikely]] {
        uint64_t heldBack = 0;
        if (Admit(heldBack))
            Write(LogSeverity::Error, heldBack,
                  fmt::format("{}: {}: entity {} is not in the active scene",
                              Log::MakeVerifyPrefix(m_Where.file_name(), int(m_Where.line())), m_Name, uint64_t(id)));
    }
    return entity;
}

Entity ScriptCall::LenientEntity(UUID id)
{
    Tovin::Scene* scene = Scene();
    return scene ? scene->TryGetEntityWithUUID(id) : Tovin::Entity();
}

void ScriptCall::ReportMissingComponent(Tovin::Entity entity, std::string_view component)
{
    uint64_t heldBack = 0;
    if (!Admit(heldBack))
        return;
    const std::string& tag = entity.Name();
    const std::string problem =
        tag.empty() ? fmt::format("entity {} has no {}", uint64_t(entity.GetUUID()), component)
                    : fmt::format("entity {} (\"{}\") has no {}", uint64_t(entity.GetUUID()), tag, component);
    Write(LogSeverity::Error, heldBack,
          fmt::format("{}: {}: {}", Log::MakeVerifyPrefix(m_Where.file_name(), int(m_Where.line())), m_Name, problem));
}

void ScriptCall::Warn(std::string_view role, std::string_view problem)
{
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Warn, heldBack, fmt::format("{}: argument '{}' {}", m_Name, role, problem));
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
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Error, heldBack,
              fmt::format("{}: {}: {}", Log::MakeVerifyPrefix(m_Where.file_name(), int(m_Where.line())), m_Name, problem));
}

void ScriptCall::ReportWarning(std::string_view problem)
{
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Warn, heldBack, fmt::format("{}: {}", m_Name, problem));
}

void ScriptCall::ReportError(std::string_view problem)
{
    uint64_t heldBack = 0;
    if (Admit(heldBack))
        Write(LogSeverity::Error, heldBack, fmt::format("{}: {}", m_Name, problem));
}

bool ScriptCall::Admit(uint64_t& heldBack)
{
    const RepeatLimiter::Verdict verdict = Limiter().Occur(m_Name);
    // The count includes this occurrence, which is the one written.
    heldBack = verdict.Repeats > 1 ? verdict.Repeats - 1 : 0;
    return verdict.First || verdict.Repeats > 0;
}

void ScriptCall::Write(LogSeverity level, uint64_t heldBack, std::string text)
{
    if (heldBack > 0)
        text += fmt::format(" (and {} more since the last report)", heldBack);
    if (Log::ShouldLog("Scripting", level))
        Log::WriteTagged(Log::Type::Core, level, "Scripting", text);
}

void ScriptCall::ResetReports(RepeatLimiter::Clock clock)
{
    RepeatLimiter* previous = LimiterSlot();
    LimiterSlot() = new RepeatLimiter(std::move(clock));
    delete previous;
}

} // namespace Tovin
