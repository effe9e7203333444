#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Tovin/Script/ScriptEntityStorage.h"

namespace Tovin::StandIns {

// The .NET host's side of script instances until the host exists: managed objects are records, script
// objects in a store whose entries never move (a handle is the entry's address). Every creation, field
// set and destruction is recorded (StandInRecorder): "ManagedHost::CreateInstance <type> <argument>",
// "ManagedHost::SetField <name> <value>" and "ManagedHost::Destroy <type>". Main thread.
class ManagedHost {
public:
    struct Object {
        std::string TypeName;
        uint64_t Argument = 0; // the constructor's only argument
        bool Alive = false;
        std::map<std::string, std::string> Fields;          // name -> value as recorded
        std::map<std::string, std::vector<uint8_t>> Values; // name -> value in a field storage's layout
    };

    // A script object, in the store.
    static Object* CreateScript(const std::string& typeName, uint64_t argument);
    // A temporary, as the objects assigned to entity and asset fields are made.
    static Object CreateInstance(const std::string& typeName, uint64_t argument);

    static void SetField(Object& object, const std::string& name, const std::string& text);
    static void SetFieldBytes(Object& object, const std::string& name, const void* data, uint64_t size);
    // An entity or asset object: the field's value reads back as the object's ID.
    static void SetFieldObject(Object& object, const std::string& name, const Object& value);
    static void SetFieldObjects(Object& object, const std::string& name, const std::vector<Object>& values);
    static bool GetField(const Object& object, const std::string& name, std::vector<uint8_t>& out);
    static void Destroy(Object* object);

    // Whether the address is one of the store's script objects (the engine's own objects are not).
    static bool Owns(const void* object);
    static Object* FromHandle(uint64_t handle) { return reinterpret_cast<Object*>(uintptr_t(handle)); }
    static uint32_t GetObjectCount();
};

} // namespace Tovin::StandIns
