#pragma once

#include <cstdint>
#include <string>

#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::StandIns {

// The classes the script engine stand-in knows, until the .NET host reflects real assemblies: a script ID
// is valid when it was registered, whatever the slot. Tests register classes with their fields. Every
// engine call is recorded (StandInRecorder) as "ScriptEngine::<call>" followed by its arguments, separated
// by spaces: "ScriptEngine::InvokeMethod <instance> <method> [<argument>]", "ScriptEngine::InvokeStaticMethod
// <class> <method> <argument>". Main thread.
class ScriptClasses {
public:
    static void AddKnownScript(uint64_t scriptID) { AddScript(scriptID, {}); }
    static void AddScript(uint64_t scriptID, ScriptMetadata metadata);
    static void AddManagedType(const std::string& fullName);
    // Forgets the scripts and the managed types.
    static void Reset();
};

} // namespace Tovin::StandIns
