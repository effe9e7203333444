#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Brenn/Assembly.h"
#include "Tovin/Scene/Components/EntityDomain.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Testing {

// A managed side without a .NET runtime under the real script engine: it fills the host library's table
// of managed entry points, knows the script classes and managed types a test registers, and keeps the
// objects the engine makes as records. Every call is recorded (StandInRecorder):
//   "Managed::CreateObject <type> <argument>", "Managed::SetField <name> <value>",
//   "Managed::DestroyObject <type>", "Managed::InvokeMethod <argument> <method> [<float> | <UUID> | <record>]",
//   "Managed::InvokeStaticMethod <class> <method> <float>", "Managed::CreateAssemblyLoadContext <name>",
//   "Managed::LoadAssembly <file name>", "Managed::LoadAssemblyFromMemory <size>",
//   "Managed::SetInternalCalls", "Managed::UnloadAssemblyLoadContext", and, for a started host,
//   "Host::Start" and "Host::Stop".
// An object is known by its constructor's argument (a script's entity UUID). A recorded value is its
// bytes in hex, a String its text, an object "<type>(<argument>)" or "null", an array its elements' bytes
// in hex. Main thread.
class FakeScripts {
public:
    struct Object {
        std::string TypeName;
        uint64_t Argument = 0;
        bool Alive = false;
        std::map<std::string, std::string> Fields;          // as recorded
        std::map<std::string, std::vector<uint8_t>> Values; // in a field storage's layout; reads answer from here
    };

    // Forgets every class, type and object the engine and this side know, and installs the entry points
    // again (a host's shutdown neutralises them).
    static void Reset();

    static void AddKnownScript(uint64_t scriptID, EntityDomain slot = EntityDomain::Client)
    {
        AddScript(scriptID, {}, slot);
    }
    // A script class in the engine's slot (Client: the application's, Server: the second); a class without
    // a full name is "Script<id>".
    static void AddScript(uint64_t scriptID, ScriptMetadata metadata, EntityDomain slot = EntityDomain::Client);
    static void AddManagedType(const std::string& fullName, std::vector<std::string> attributes = {});
    // The core assembly's entity and asset types, each carrying "Tovin.EditorAssignableAttribute".
    static void AddAssignableTypes();

    // While set, the script engine's start-up takes a host that needs no runtime; its runtime then loads
    // a core assembly from this side that holds only the component classes the script glue registers.
    static void UseForStartUp(bool use);
    // What a load from memory (the project's assembly) reports until the next Reset: Success unless set.
    static void SetMemoryLoadStatus(Brenn::AssemblyLoadStatus status);

    // A script object of that class made outside the engine (no entity storage); the handle is what a
    // ScriptComponent keeps.
    static uint64_t NewInstance(uint64_t argument, const std::string& typeName = "Script");
    // The record behind an engine handle (ScriptComponent::ManagedInstance, FieldStorage::Instance).
    static Object& FromHandle(uint64_t handle);
    static Object& FromInstance(const void* instance) { return FromHandle(uint64_t(uintptr_t(instance))); }
};

} // namespace Tovin::Testing
