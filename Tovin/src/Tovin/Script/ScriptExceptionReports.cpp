#include "Tovin/Script/ScriptExceptionReports.h"

#include <memory>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "Brenn/ManagedObject.h"
#include "Brenn/String.h"
#include "Brenn/Type.h"
#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {

thread_local const ScriptCallScope* t_CurrentCall = nullptr;
// Set while the thread reports: an exception raised by the class lookup itself is keyed without a lookup.
thread_local bool t_Reporting = false;

std::mutex s_LimiterMutex;

// Never destroyed: managed code may still report while static objects go at exit.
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

std::string ClassOf(const Brenn::ManagedObject& object)
{
    // The type is looked up and cached on first use, which changes nothing the caller sees.
    auto& managed = const_cast<Brenn::ManagedObject&>(object);
    if (!managed.IsValid())
        return {};
    Brenn::String name = managed.GetType().GetFullName();
    if (name.IsNull())
        return {};
    std::string text(name);
    name.Free();
    return text;
}

// The exception's type: its text up to the first colon of the first line.
std::string_view ExceptionType(std::string_view text)
{
    std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    return line.substr(0, line.find(':'));
}

// "Namespace.Class" and "Method" of the trace's first frame ("   at Namespace.Class.Method(...)").
std::pair<std::string_view, std::string_view> FirstFrame(std::string_view text)
{
    const size_t at = text.find("\n   at ");
    if (at == std::string_view::npos)
        return {};
    std::string_view frame = text.substr(at + 7);
    frame = frame.substr(0, frame.find_first_of("(\r\n"));
    const size_t dot = frame.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return {frame.substr(0, dot), frame.substr(dot + 1)};
}

// lookUpClass false: an object's class stays unnamed (the lookup is what failed).
std::string KeyOf(std::string_view text, bool lookUpClass)
{
    std::string className;
    std::string_view method;
    if (const ScriptCallScope* call = ScriptCallScope::Current()) {
        if (!call->Object)
            className = call->ClassName;
        else if (lookUpClass)
            className = ClassOf(*call->Object);
        method = call->Method;
    } else {
        auto [frameClass, frameMethod] = FirstFrame(text);
        className = frameClass;
        method = frameMethod;
    }
    if (className.empty())
        className = "(unknown class)";
    if (method.empty())
        method = "(unknown method)";
    return fmt::format("{}.{}: {}", className, method, ExceptionType(text));
}

void WriteRepeats(std::string_view key, uint64_t repeats)
{
    Log::Write(Log::Type::Client, LogSeverity::Error, fmt::format("{} repeated {} times", key, repeats));
}

} // namespace

ScriptCallScope::ScriptCallScope(const Brenn::ManagedObject& object, std::string_view method)
    : Object(&object), Method(method), m_Previous(t_CurrentCall)
{
    t_CurrentCall = this;
}

ScriptCallScope::ScriptCallScope(std::string_view className, std::string_view method)
    : ClassName(className), Method(method), m_Previous(t_CurrentCall)
{
    t_CurrentCall = this;
}

ScriptCallScope::~ScriptCallScope() { t_CurrentCall = m_Previous; }

const ScriptCallScope* ScriptCallScope::Current() { return t_CurrentCall; }

void ScriptExceptionReports::Report(std::string_view text)
{
    const bool nested = t_Reporting;
    t_Reporting = true;
    const std::string key = KeyOf(text, !nested);
    t_Reporting = nested;
    const RepeatLimiter::Verdict verdict = Limiter()->Occur(key);
    if (verdict.First)
        Log::Write(Log::Type::Client, LogSeverity::Error, fmt::format("C# Exception: {}", text));
    else if (verdict.Repeats > 0)
        WriteRepeats(key, verdict.Repeats);
}

void ScriptExceptionReports::Flush()
{
    std::shared_ptr<RepeatLimiter> limiter = Limiter();
    for (const auto& [key, repeats] : limiter->TakePending())
        WriteRepeats(key, repeats);
    limiter->Clear();
}

void ScriptExceptionReports::Reset(RepeatLimiter::Clock clock)
{
    std::lock_guard lock(s_LimiterMutex);
    LimiterSlot() = std::make_shared<RepeatLimiter>(std::move(clock));
}

} // namespace Tovin
