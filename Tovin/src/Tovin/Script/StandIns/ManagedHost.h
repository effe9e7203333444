#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Tovin/Script/ScriptEntityStorage.h"

namespace Tovin::StandIns {

// The .NET host's side of script instances until the host exists: managed objects are records in a
// store whose entries never move (a handle is the entry's address), and every creation, field set and
// destruction is recorded (StandInRecorder) as "ManagedHost::<call> ...". Main thread.
class ManagedHost {
public:
    struct Object {
        std::string TypeName;
        uint64_t Argument = 0; // the constructor's only argument
        bool Alive = false;
        std::map<std::string, std::string> Fields; // name -> value as recorded
    };

    static Object* CreateScript(uint64_t scriptID, uint64_t argument);
    // The object an entity or asset field holds: its type's only constructor takes the ID.
    static Object* CreateAssignable(DataType type, uint64_t id);
    static void SetField(Object& object, const std::string& name, const std::string& text);
    static void SetFieldBytes(Object& object, const std::string& name, const void* data, uint64_t size);
    static void SetFieldObject(Object& object, const std::string& name, const Object* value);
    static void Destroy(Object* object);

    static Object* FromHandle(uint64_t handle) { return reinterpret_cast<Object*>(uintptr_t(handle)); }
    static uint32_t GetObjectCount();
};

} // namespace Tovin::StandIns
