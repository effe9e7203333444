#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Tovin/Scene/Entity.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/StandIns/ManagedHost.h"

namespace Tovin {

// The stand-in's way into the engine's class maps.
struct ScriptEngineInternals {
    static void AddScript(uint64_t scriptID, ScriptMetadata metadata, bool server);
    static void Reset();
};

} // namespace Tovin

namespace Tovin::StandIns {

// The classes the script engine stand-in knows, until the .NET host reflects real assemblies: tests
// register script classes with their fields per assembly slot (Client: the application slot, Server: the
// second; a class without a full name is "Script<id>") and managed types with the attributes they carry.
// Every engine call is recorded (StandInRecorder) as "ScriptEngine::<call>" followed by its arguments,
// separated by spaces:
// "ScriptEngine::InvokeMethod <instance> <method> [<float> | <event record in hex> | <entity UUID>]",
// "ScriptEngine::InvokeStaticMethod <class> <method> <argument>". Main thread.
// The engine's calls on objects and types that the stand-in made (no host runs, or the object is a
// ManagedHost record).
struct ScriptCalls {
    static bool HasManagedType(const std::string& fullName);
    static bool IsAssignableType(const std::string& fullName);
    static bool GetFieldValue(const void* instance, const std::string& field, Buffer& out);
    static void InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument);
    static void InvokeMethod(uint64_t instance, const std::string& method, const GraphEvent& event);
    static void InvokeMethodWithEntity(uint64_t instance, const std::string& method, UUID entityID);
    static void InvokeStaticMethod(const std::string& className, const std::string& method, float argument);
    // Stored bytes go to the record as they are; a scalar buffer shorter than its type is refused, a String
    // ends at its first NUL or the buffer's end.
    static void ApplyFieldValue(ManagedHost::Object& object, const FieldStorage& field, const FieldMetadata& metadata,
                                Entity entity, Scene& scene);
};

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
