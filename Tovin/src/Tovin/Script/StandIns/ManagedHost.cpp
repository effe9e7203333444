/*
 * Imitates managed objects with plain records: creation fills in type and argument, and the field
 * setters funnel into Keep, which logs the change and stores it both as text and as raw bytes.
 * Script objects live in a static store and their addresses in a static set, which is how Owns
 * recognises them. Destruction only marks an object, so its address stays valid and its fields
 * stay readable.
 */
#include "Tovin/Script/StandIns/ManagedHost.h"

#include <cstring>
#include <unordered_set>

#include <fmt/format.h>

#include "Brenn/StableVector.h"
#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin::StandIns {

namespace {

// Emptied only at process exit, as the engine's object store.
Brenn::StableVector<ManagedHost::Object>& Store()
{
    static Brenn::StableVector<ManagedHost::Object> s_Store;
    return s_Store;
}

std::string ObjectText(const ManagedHost::Object& object)
{
    return fmt::format("{}({})", object.TypeName, object.Argument);
}

// Setting a field again replaces both its text and its bytes. The bytes are copied, so data need
// only live for the call.
void Keep(ManagedHost::Object& object, const std::string& name, const std::string& text, const void* data,
          uint64_t size)
{
    StandInRecorder::Record(fmt::format("ManagedHost::SetField {} {}", name, text));
    object.Fields[name] = text;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    object.Values[name].assign(bytes, bytes + size);
}

std::unordered_set<const void*>& Owned()
{
    static std::unordered_set<const void*> s_Owned;
    return s_Owned;
}

} // namespace

ManagedHost::Object* ManagedHost::CreateScript(const std::string& typeName, uint64_t argument)
{
    Object* object = Store().Insert(CreateInstance(typeName, argument)).second;
    Owned().insert(object);
    return object;
}

// Compares the address without dereferencing it, so a foreign pointer may be asked about. A
// destroyed script object is still owned.
bool ManagedHost::Owns(const void* object) { return Owned().contains(object); }

ManagedHost::Object ManagedHost::CreateInstance(const std::string& typeName, uint64_t argument)
{
    StandInRecorder::Record(fmt::format("ManagedHost::CreateInstance {} {}", typeName, argument));
    Object object;
    object.TypeName = typeName;
    object.Argument = argument;
    object.Alive = true;
    return object;
}

void ManagedHost::SetField(Object& object, const std::string& name, const std::string& text)
{
    // The stored bytes include the terminating NUL: "ab" is kept as 3 bytes.
    Keep(object, name, text, text.c_str(), text.size() + 1);
}

void ManagedHost::SetFieldBytes(Object& object, const std::string& name, const void* data, uint64_t size)
{
    std::string hex;
    // Two digits per byte keep the text unambiguous: the bytes 1 and 255 give "01ff".
    for (uint64_t i = 0; i < size; i++)
        hex += fmt::format("{:02x}", static_cast<const uint8_t*>(data)[i]);
    Keep(object, name, hex, data, size);
}

void ManagedHost::SetFieldObject(Object& object, const std::string& name, const Object& value)
{
    Keep(object, name, ObjectText(value), &value.Argument, sizeof(value.Argument));
}

void ManagedHost::SetFieldObjects(Object& object, const std::string& name, const std::vector<Object>& values)
{
    std::string text = "[";
    std::vector<uint64_t> ids;
    for (const Object& value : values) {
        // ids is still empty for the first element only, so the comma test has to come before the
        // push. IDs 1 and 2 of type T give "[T(1),T(2)]" and 16 bytes; an empty list gives "[]"
        // and no bytes.
        text += (ids.empty() ? "" : ",") + ObjectText(value);
        ids.push_back(value.Argument);
    }
    Keep(object, name, text + "]", ids.data(), ids.size() * sizeof(uint64_t));
}

bool ManagedHost::GetField(const Object& object, const std::string& name, std::vector<uint8_t>& out)
{
    auto it = object.Values.find(name);
    // A field that was never set leaves out unchanged.
    if (it == object.Values.end())
        return false;
    out = it->second;
    return true;
}

void ManagedHost::Destroy(Object* object)
{
    // Null is ignored and leaves no record.
    if (!object)
        return;
    StandInRecorder::Record(fmt::format("ManagedHost::Destroy {}", object->TypeName));
    object->Alive = false;
}

uint32_t ManagedHost::GetObjectCount() { return Store().GetElementCount(); }

} // namespace Tovin::StandIns
