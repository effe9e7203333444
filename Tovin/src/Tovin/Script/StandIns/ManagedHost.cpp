#include "Tovin/Script/StandIns/ManagedHost.h"

#include <fmt/format.h>

#include "Brenn/StableVector.h"
#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::StandIns {

namespace {

// Emptied only at process exit, as the engine's object store.
Brenn::StableVector<ManagedHost::Object>& Store()
{
    static Brenn::StableVector<ManagedHost::Object> s_Store;
    return s_Store;
}

ManagedHost::Object* Create(std::string typeName, uint64_t argument)
{
    StandInRecorder::Record(fmt::format("ManagedHost::CreateInstance {} {}", typeName, argument));
    ManagedHost::Object object;
    object.TypeName = std::move(typeName);
    object.Argument = argument;
    object.Alive = true;
    return Store().Insert(std::move(object)).second;
}

} // namespace

ManagedHost::Object* ManagedHost::CreateScript(uint64_t scriptID, uint64_t argument)
{
    const ScriptMetadata* metadata = ScriptEngine::GetInstance().FindScriptMetadata(scriptID);
    return Create(metadata && !metadata->FullName.empty() ? metadata->FullName : fmt::format("Script{}", scriptID),
                  argument);
}

ManagedHost::Object* ManagedHost::CreateAssignable(DataType type, uint64_t id)
{
    return Create(fmt::format("Tovin.{}", DataTypeToString(type)), id);
}

void ManagedHost::SetField(Object& object, const std::string& name, const std::string& text)
{
    StandInRecorder::Record(fmt::format("ManagedHost::SetField {} {}", name, text));
    object.Fields[name] = text;
}

void ManagedHost::SetFieldBytes(Object& object, const std::string& name, const void* data, uint64_t size)
{
    std::string hex;
    for (uint64_t i = 0; i < size; i++)
        hex += fmt::format("{:02x}", static_cast<const uint8_t*>(data)[i]);
    SetField(object, name, hex);
}

void ManagedHost::SetFieldObject(Object& object, const std::string& name, const Object* value)
{
    SetField(object, name, fmt::format("{}({})", value->TypeName, value->Argument));
}

void ManagedHost::Destroy(Object* object)
{
    if (!object)
        return;
    StandInRecorder::Record(fmt::format("ManagedHost::Destroy {}", object->TypeName));
    object->Alive = false;
}

uint32_t ManagedHost::GetObjectCount() { return Store().GetElementCount(); }

} // namespace Tovin::StandIns
