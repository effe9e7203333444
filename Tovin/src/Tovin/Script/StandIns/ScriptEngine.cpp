/*
 * Keeps script classes in the engine's own client and server maps and managed type names in a
 * static map, from which the type questions are answered. Field values travel from their storage
 * into ManagedHost records through ApplyFieldValue and come back as bytes through GetFieldValue.
 * Method invocations run nothing and only leave a text record. Types, the attribute's own type
 * among them, must be registered before IsAssignableType can return true.
 */
#include "Tovin/Script/ScriptEngine.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/GraphInstances.h"
#include "Tovin/Script/StandIns/ManagedHost.h"
#include "Tovin/Script/StandIns/ScriptEngineStandIn.h"

namespace Tovin {

using StandIns::StandInRecorder;

namespace {

constexpr const char* AssignableAttribute = "Tovin.EditorAssignableAttribute";

// Managed type names and the attributes they carry, until the host's type cache answers.
std::unordered_map<std::string, std::vector<std::string>>& ManagedTypes()
{
    static std::unordered_map<std::string, std::vector<std::string>> s_Types;
    return s_Types;
}

using StandIns::ManagedHost;

// The first 8 bytes of a bound field's live value, else of its stored value; none when fewer are held.
std::optional<uint64_t> ReadID(const FieldStorage& field)
{
    ScopedBuffer live;
    const Buffer& value = field.Current(live);
    if (value.Size < sizeof(uint64_t))
        return std::nullopt;
    uint64_t id = 0;
    // Copied rather than cast, because the buffer's bytes need not be aligned for a 64-bit read.
    std::memcpy(&id, value.Data, sizeof(id));
    return id;
}

void ReportShortBuffer(const FieldStorage& field, Entity entity, uint64_t size, uint64_t expected)
{
    TV_CORE_ERROR_TAG("Scripting", "Field '{}' of entity '{}' ({}) holds {} bytes, {} expected", field.Name,
                      entity.Name(), uint64_t(entity.GetUUID()), size, expected);
}

// Stored bytes go to the object as they are; a scalar buffer shorter than its type is refused, a String
// ends at its first NUL or the buffer's end.
} // namespace

// Picks one of five forms by testing arrays before scalars and assignable types before plain ones:
// object array, plain array, single object, string, plain scalar. The order matters, since the
// scalar branches below assume that arrays have already returned. Assignable fields hold IDs, from
// which objects are created here; the other forms are handed over as bytes or text.
void StandIns::ScriptCalls::ApplyFieldValue(ManagedHost::Object& object, const FieldStorage& field, const FieldMetadata& metadata,
                     Entity entity, Scene& scene)
{
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    const std::string type = metadata.GetManagedType();
    const bool assignable = engine.IsAssignableType(type);

    if (field.IsArray() && assignable) {
        const uint64_t length = field.GetLength();
        ScopedBuffer live;
        const Buffer& ids = field.Current(live);
        std::vector<ManagedHost::Object> elements;
        elements.reserve(length);
        // Stops at the declared length or at the last whole ID, whichever comes first. With length
        // 3 and 20 bytes held, the ends 8 and 16 fit but 24 does not, so two elements are made.
        for (uint64_t i = 0; i < length && (i + 1) * sizeof(uint64_t) <= ids.Size; i++) {
            uint64_t id = 0;
            std::memcpy(&id, ids.Data + i * sizeof(uint64_t), sizeof(id));
            elements.push_back(ManagedHost::CreateInstance(type, id));
        }
        ManagedHost::SetFieldObjects(object, field.Name, elements);
        return;
    }
    if (field.IsArray()) {
        const uint64_t length = field.GetLength();
        ManagedHost::SetFieldBytes(object, field.Name, field.Value.Data, length * GetDataTypeSize(field.Type));
        return;
    }
    if (assignable) {
        const std::optional<uint64_t> id = ReadID(field);
        // Without a whole ID no object is created, and the record's field is not touched.
        if (!id) {
            ReportShortBuffer(field, entity, field.Value.Size, sizeof(uint64_t));
            return;
        }
        // Only entities are looked up in the scene. Other assignable types get an object for
        // whatever ID is stored.
        if (type == "Tovin.Entity" && !scene.TryGetEntityWithUUID(*id).IsValid())
            return; // the script keeps its own default
        ManagedHost::SetFieldObject(object, field.Name, ManagedHost::CreateInstance(type, *id));
        return;
    }
    const uint64_t size = field.Value.Size;
    if (field.Type == DataType::String) {
        const char* text = reinterpret_cast<const char*>(field.Value.Data);
        // The scan is capped at the buffer's size, so text without a terminator is accepted: the 4
        // bytes "abcd" give 4 characters, while "ab", NUL, "d" gives 2. A null buffer becomes an
        // empty string.
        const size_t length = text ? strnlen(text, size) : 0;
        ManagedHost::SetField(object, field.Name, std::string(text ? text : "", length));
        return;
    }
    const uint32_t expected = GetDataTypeSize(field.Type);
    // Must precede the copy below, which reads the full size of the type from the buffer.
    if (size < expected) {
        ReportShortBuffer(field, entity, size, expected);
        return;
    }
    // Copies the type's size, not the buffer's: a 16-byte buffer behind a 4-byte type passes on
    // its first 4 bytes.
    ManagedHost::SetFieldBytes(object, field.Name, field.Value.Data, expected);
}


void StandIns::ScriptClasses::AddScript(uint64_t scriptID, ScriptMetadata metadata, EntityDomain slot)
{
    // Filled in before the metadata is moved on: ID 42 without a name becomes "Script42".
    if (metadata.FullName.empty())
        metadata.FullName = fmt::format("Script{}", scriptID);
    ScriptEngineInternals::AddScript(scriptID, std::move(metadata), slot == EntityDomain::Server);
}

void StandIns::ScriptClasses::AddManagedType(const std::string& fullName, std::vector<std::string> attributes)
{
    // Registering a name again replaces its attributes instead of adding to them.
    ManagedTypes()[fullName] = std::move(attributes);
}

void StandIns::ScriptClasses::AddAssignableTypes()
{
    // The attribute is registered as a type in its own right, because IsAssignableType returns
    // false for every type while it is absent.
    AddManagedType(AssignableAttribute);
    // Walks the enum by number, so the values from Entity to Scene have to be contiguous and each
    // needs a managed name. A type added to DataType inside that range is picked up here without
    // further change.
    for (DataType type = DataType::Entity; type <= DataType::Scene; type = DataType(int32_t(type) + 1))
        AddManagedType(GetManagedTypeName(type), {AssignableAttribute});
}

void StandIns::ScriptClasses::Reset()
{
    // Both halves have to go: the engine's maps hold the scripts, the static map holds the managed
    // types, and either would otherwise carry over into the next use.
    ScriptEngineInternals::Reset();
    ManagedTypes().clear();
}

void ScriptEngineInternals::AddScript(uint64_t scriptID, ScriptMetadata metadata, bool server)
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    std::unique_ptr<AssemblyData>& slot = server ? engine.m_ServerAssemblyData : engine.m_ClientAssemblyData;
    // The assembly data is created with the slot's first script, so a slot that never got one
    // stays null.
    if (!slot)
        slot = std::make_unique<AssemblyData>();
    // The null entry makes the ID a known key without a class behind it. Adding the same ID again
    // overwrites this entry and the metadata.
    slot->Classes[scriptID] = nullptr;
    (server ? engine.m_ServerScriptMetadata : engine.m_ClientScriptMetadata)[scriptID] = std::move(metadata);
}

void ScriptEngineInternals::Reset()
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    engine.m_ClientScriptMetadata.clear();
    engine.m_ServerScriptMetadata.clear();
    engine.m_ClientAssemblyData.reset();
    engine.m_ServerAssemblyData.reset();
}


bool StandIns::ScriptCalls::HasManagedType(const std::string& fullName) { return ManagedTypes().contains(fullName); }

// The attribute counts only when the core assembly defines it.
bool StandIns::ScriptCalls::IsAssignableType(const std::string& fullName)
{
    // Looked up with find, as indexing would register the type being asked about.
    auto type = ManagedTypes().find(fullName);
    if (type == ManagedTypes().end() || !HasManagedType(AssignableAttribute))
        return false;
    return std::find(type->second.begin(), type->second.end(), AssignableAttribute) != type->second.end();
}

bool StandIns::ScriptCalls::GetFieldValue(const void* instance, const std::string& field, Buffer& out)
{
    std::vector<uint8_t> bytes;
    // A null instance or a field that was never set returns before out is touched, so the caller's
    // buffer survives a failed call.
    if (!instance || !StandIns::ManagedHost::GetField(*static_cast<const StandIns::ManagedHost::Object*>(instance), field, bytes))
        return false;
    out.Release();
    out = Buffer::Copy(bytes.data(), bytes.size());
    return true;
}

void StandIns::ScriptCalls::InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument)
{
    // Tests for presence, not for the value, so an argument of 0 is still recorded. Instance 7,
    // method "M" and 0.5 give "ScriptEngine::InvokeMethod 7 M 0.5".
    if (argument)
        StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {} {}", instance, method, *argument));
    else
        StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {}", instance, method));
}

void StandIns::ScriptCalls::InvokeMethod(uint64_t instance, const std::string& method, const GraphEvent& event)
{
    // The event is written byte by byte with two digits each, so its length can be read back from
    // the text: 3 bytes make 6 digits.
    std::string bytes;
    for (uint8_t byte : event.Bytes)
        bytes += fmt::format("{:02x}", byte);
    StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {} {}", instance, method, bytes));
}

void StandIns::ScriptCalls::InvokeMethodWithEntity(uint64_t instance, const std::string& method, UUID entityID)
{
    // The UUID is recorded as a decimal number, which distinguishes neither its form nor its place
    // from a numeric argument.
    StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {} {}", instance, method, uint64_t(entityID)));
}

void StandIns::ScriptCalls::InvokeStaticMethod(const std::string& className, const std::string& method, float argument)
{
    StandInRecorder::Record(fmt::format("ScriptEngine::InvokeStaticMethod {} {} {}", className, method, argument));
}


} // namespace Tovin
