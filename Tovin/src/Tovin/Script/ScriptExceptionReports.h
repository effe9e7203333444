#pragma once

#include <string_view>

#include "Tovin/Core/RepeatLimiter.h"

namespace Brenn {
class ManagedObject;
}

namespace Tovin {

// The script call the calling thread is making, so that an exception the managed side reports during it
// can name the script class and method. Scopes nest; each puts back the one before. Stack objects only.
class ScriptCallScope {
public:
    // A call on a script object; its class is looked up only when an exception names it.
    ScriptCallScope(const Brenn::ManagedObject& object, std::string_view method);
    // A call on a class known by its full name (a static method, a constructor).
    ScriptCallScope(std::string_view className, std::string_view method);
    ~ScriptCallScope();
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;

    // The innermost scope of the calling thread, or null.
    static const ScriptCallScope* Current();

    const Brenn::ManagedObject* Object = nullptr;
    std::string_view ClassName;
    std::string_view Method;

private:
    const ScriptCallScope* m_Previous = nullptr;
};

// Managed exceptions in the log without flooding it: the first of each (script class, method, exception
// type) is written with its trace as "C# Exception: {text}", its repeats as at most one line a second,
// "{Class}.{Method}: {Exception} repeated {n} times". The class and method come from the thread's
// ScriptCallScope, else from the trace's first frame. Any thread.
class ScriptExceptionReports {
public:
    static void Report(std::string_view text);
    // Writes a line for the repeats counted since their key's last line, then forgets every key.
    static void Flush();
    // Starts over with a limiter on the clock (tests).
    static void Reset(RepeatLimiter::Clock clock = &std::chrono::steady_clock::now);
};

} // namespace Tovin
