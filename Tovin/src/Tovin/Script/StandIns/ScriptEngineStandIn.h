#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::StandIns {

// The classes the script engine stand-in knows, until the .NET host reflects real assemblies: tests
// register script classes with their fields per assembly slot (Client: the application slot, Server: the
// second; a class without a full name is "Script<id>") and managed types with the attributes they carry.
// Every engine call is recorded (StandInRecorder) as "ScriptEngine::<call>" followed by its arguments,
// separated by spaces:
// "ScriptEngine::InvokeMethod <instance> <method> [<float> | <event record in hex> | <entity UUID>]",
// "ScriptEngine::InvokeStaticMethod <class> <method> <argument>". Main thread.
class ScriptClasses {
public:
    static void AddKnownScript(uint64_t scriptID, EntityDomain slot = EntityDomain::Client)
    {
        AddScript(scriptID, {}, slot);
    }
    static void AddScript(uint64_t scriptID, ScriptMetadata metadata, EntityDomain slot = EntityDomain::Client);
    static void AddManagedType(const std::string& fullName, std::vector<std::string> attributes = {});
    // The core assembly's entity and asset types, each carrying "Tovin.EditorAssignableAttribute".
    static void AddAssignableTypes();
    // Forgets the scripts and the managed types.
    static void Reset();
};

} // namespace Tovin::StandIns
