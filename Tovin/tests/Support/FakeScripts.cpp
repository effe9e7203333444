/*
 * Stands in for the managed script runtime by filling Brenn's function table with functions that
 * keep types, objects and field values in one static State and log calls to StandInRecorder. A
 * test registers scripts or plain types, makes instances, runs the engine, then inspects the log
 * and the objects. A type's ID in State is also the one given to Brenn::Type::FromId, which links
 * it to the type cache and the engine's class maps. The table must be in place before such
 * lookups, so the public methods that register types or make instances install it first.
 */
#include "Support/FakeScripts.h"
#include "Tovin/Scene/GraphEvent.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_set>

#include <fmt/format.h>

#include "Brenn/HostInstance.h"
#include "Brenn/InteropArray.h"
#include "Brenn/ManagedFunctions.h"
#include "Brenn/ManagedObject.h"
#include "Brenn/String.h"
#include "Brenn/TypeCache.h"
#include "Brenn/TypeCode.h"
#include "Support/StandInRecorder.h"

namespace Tovin {

// The engine's class maps, filled from this side as a reflected assembly would fill them.
struct ScriptEngineInternals {
    // Fills the class map and the metadata map of the same domain, so the engine finds both under
    // one script ID. The type is kept as a bare pointer and must outlive the entry; adding an ID
    // again replaces it.
    static void AddScript(uint64_t scriptID, ScriptMetadata metadata, bool server, Brenn::Type* type)
    {
        ScriptEngine& engine = ScriptEngine::GetMutable();
        std::unique_ptr<AssemblyData>& slot = server ? engine.m_ServerAssemblyData : engine.m_ClientAssemblyData;
        if (!slot)
            slot = std::make_unique<AssemblyData>();
        slot->Classes[scriptID] = type;
        (server ? engine.m_ServerScriptMetadata : engine.m_ClientScriptMetadata)[scriptID] = std::move(metadata);
    }
    // Clears both domains, because their class entries point at types that FakeScripts::Reset
    // drops as well.
    static void Reset()
    {
        ScriptEngine& engine = ScriptEngine::GetMutable();
        engine.m_ClientScriptMetadata.clear();
        engine.m_ServerScriptMetadata.clear();
        engine.m_ClientAssemblyData.reset();
        engine.m_ServerAssemblyData.reset();
    }
};

} // namespace Tovin

namespace Tovin::Testing {

using StandIns::StandInRecorder;
using Object = FakeScripts::Object;

namespace {

constexpr const char* AssignableAttribute = "Tovin.EditorAssignableAttribute";

// The component classes of the core assembly, which the script glue looks up at every runtime start.
constexpr const char* CoreComponentClasses[] = {
    "Tovin.TransformComponent", "Tovin.TagComponent", "Tovin.MeshComponent", "Tovin.StaticMeshComponent",
    "Tovin.AnimationComponent", "Tovin.RobotControllerComponent", "Tovin.ScriptComponent", "Tovin.CameraComponent",
    "Tovin.DirectionalLightComponent", "Tovin.PointLightComponent", "Tovin.SpotLightComponent",
    "Tovin.SkyLightComponent", "Tovin.TileRendererComponent", "Tovin.SpriteRendererComponent",
    "Tovin.RigidBody2DComponent", "Tovin.BoxCollider2DComponent", "Tovin.RigidBodyComponent",
    "Tovin.BoxColliderComponent", "Tovin.SphereColliderComponent", "Tovin.CapsuleColliderComponent",
    "Tovin.MeshColliderComponent", "Tovin.CharacterControllerComponent", "Tovin.TextComponent",
    "Tovin.TaskComponent", "Tovin.MujocoSceneComponent", "Tovin.AudioListenerComponent", "Tovin.AudioComponent"};

// Attributes are kept as type names and compared as such. Types added without script metadata have
// no Fields, so setting a field on their objects is logged as unknown.
struct FakeType {
    std::string FullName;
    std::vector<std::string> Attributes;
    std::map<std::string, FieldMetadata> Fields; // by name, for scripts
};

// Reset empties Live but leaves Objects alone, so a handle from before it still points at real
// memory yet no longer resolves. A destroyed object stays in Live with Alive false, which keeps
// its fields readable.
struct State {
    std::map<int32_t, FakeType> Types;
    std::deque<Object> Objects; // entries never move: a managed handle is an entry's address
    std::unordered_set<const void*> Live;
    std::deque<Brenn::ManagedObject> Instances; // engine handles of the objects made by NewInstance
    // Never set back, so an ID from before a Reset cannot come to mean another type.
    int32_t NextType = 100;
    bool StartUp = false;
    int32_t MemoryLoadStatus = 0; // what a load from memory reports
};

State& Get()
{
    static State s_State;
    return s_State;
}

// Written by both load functions and read by GetLastLoadStatus, which therefore reports the latest
// load.
int32_t s_LastLoadStatus = 0;

std::string Hex(const void* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; i++)
        text += fmt::format("{:02x}", static_cast<const uint8_t*>(data)[i]);
    return text;
}

std::vector<uint8_t> Bytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Copies the text and then frees it, so it is just for strings whose ownership passes to this
// side; field names are read without freeing.
std::string TakeText(Brenn::String text)
{
    std::string result = text.IsNull() ? std::string() : std::string(text);
    text.Free();
    return result;
}

std::string TypeName(int32_t id)
{
    auto it = Get().Types.find(id);
    return it == Get().Types.end() ? fmt::format("Type{}", id) : it->second.FullName;
}

int32_t FindType(const std::string& fullName)
{
    for (const auto& [id, type] : Get().Types)
        if (type.FullName == fullName)
            return id;
    return -1;
}

// A name added again keeps its ID, so cached types stay valid, but its attributes and fields are
// replaced by the new ones.
int32_t AddType(FakeType type)
{
    State& state = Get();
    const int32_t existing = FindType(type.FullName);
    const int32_t id = existing >= 0 ? existing : state.NextType++;
    state.Types[id] = std::move(type);
    return id;
}

// The pointer is looked up by value before it is used, so null or a stale handle gives null
// instead of being dereferenced.
Object* ObjectOf(const void* handle)
{
    return Get().Live.contains(handle) ? static_cast<Object*>(const_cast<void*>(handle)) : nullptr;
}

std::string ObjectText(const Object* object)
{
    return object ? fmt::format("{}({})", object->TypeName, object->Argument) : std::string("null");
}

// The script field of that name, when the object's class is a registered script.
const FieldMetadata* FieldOf(const Object& object, const std::string& name)
{
    const int32_t id = FindType(object.TypeName);
    if (id < 0)
        return nullptr;
    const auto& fields = Get().Types.at(id).Fields;
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

// Relies on the reference types lying together in the enum from Entity to Scene;
// AddAssignableTypes walks the same range.
bool IsReference(DataType type) { return type >= DataType::Entity && type <= DataType::Scene; }

// Stores the readable text for tests and the raw bytes for GetField together, so the two always
// describe the same value.
void Keep(Object& object, const std::string& name, const std::string& text, std::vector<uint8_t> value)
{
    StandInRecorder::Record(fmt::format("Managed::SetField {} {}", name, text));
    object.Fields[name] = text;
    object.Values[name] = std::move(value);
}

// A value the engine sets, in the managed layout of the field's type.
void SetField(void* handle, Brenn::String nameText, const void* value)
{
    const std::string name(nameText);
    Object* object = ObjectOf(handle);
    if (!object)
        return;
    const FieldMetadata* field = FieldOf(*object, name);
    if (!field) {
        StandInRecorder::Record(fmt::format("Managed::SetField {} (unknown field)", name));
        return;
    }
    const uint32_t elementSize = GetDataTypeSize(field->Type);
    if (field->IsArray) {
        // The byte view fits an array of whatever element type: m_Elements is a byte pointer while
        // Length() counts real elements. Three floats give 3 * 4 = 12 bytes; no block or a
        // negative length gives 0.
        const auto& array = *static_cast<const Brenn::InteropArray<uint8_t>*>(value);
        const size_t size = array.m_Elements ? size_t(std::max(array.Length(), 0)) * elementSize : 0;
        if (IsReference(field->Type)) {
            std::string text = "[";
            std::vector<uint8_t> ids;
            // Each handle is turned into the ID its object was created with. Handles to an object
            // T with argument 5 and to nothing give the text "[T(5),null]" and the IDs 5 and 0.
            for (size_t i = 0; i < size / sizeof(void*); i++) {
                void* element = nullptr;
                std::memcpy(&element, array.m_Elements + i * sizeof(void*), sizeof(void*));
                const Object* target = ObjectOf(element);
                text += (i ? "," : "") + ObjectText(target);
                const uint64_t id = target ? target->Argument : 0;
                const auto bytes = Bytes(&id, sizeof(id));
                ids.insert(ids.end(), bytes.begin(), bytes.end());
            }
            Keep(*object, name, text + "]", std::move(ids));
            return;
        }
        Keep(*object, name, Hex(array.m_Elements, size), Bytes(array.m_Elements, size));
        return;
    }
    if (field->Type == DataType::String) {
        const std::string text = TakeText(*static_cast<const Brenn::String*>(value)); // this side frees it
        std::vector<uint8_t> stored(text.begin(), text.end());
        // The terminator marks the end for GetField, so an empty text is stored as one zero byte.
        stored.push_back(0);
        Keep(*object, name, text, std::move(stored));
        return;
    }
    if (IsReference(field->Type)) {
        void* target = nullptr;
        std::memcpy(&target, value, sizeof(target));
        const Object* referenced = ObjectOf(target);
        // 0 stands for no reference, the same value a null or stale handle gets inside an array.
        const uint64_t id = referenced ? referenced->Argument : 0;
        Keep(*object, name, ObjectText(referenced), Bytes(&id, sizeof(id)));
        return;
    }
    Keep(*object, name, Hex(value, elementSize), Bytes(value, elementSize));
}

// What the object holds, in the managed layout: scalars as bytes (a bool as one byte), a String as a new
// text, an array as a block the reader frees, a reference as its ID.
void GetField(void* handle, Brenn::String nameText, void* destination)
{
    const std::string name(nameText);
    Object* object = ObjectOf(handle);
    const FieldMetadata* field = object ? FieldOf(*object, name) : nullptr;
    if (!field)
        return;
    auto value = object->Values.find(name);
    // A field never set yields no bytes, which the branches below turn into an empty array, an
    // empty text or zeros.
    const std::vector<uint8_t> bytes = value == object->Values.end() ? std::vector<uint8_t>() : value->second;
    const uint32_t elementSize = GetDataTypeSize(field->Type);
    if (field->IsArray) {
        const int32_t length = int32_t(bytes.size() / elementSize);
        // New counts bytes here because the element type is uint8_t, so the length is then set to
        // the real element count. Twelve bytes of floats allocate 12 and report 3.
        auto array = Brenn::InteropArray<uint8_t>::New(int32_t(length * elementSize));
        array.m_Length = length;
        if (array.m_Elements)
            std::memcpy(array.m_Elements, bytes.data(), size_t(length) * elementSize);
        *static_cast<Brenn::InteropArray<uint8_t>*>(destination) = array;
        return;
    }
    if (field->Type == DataType::String) {
        const char* text = bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data());
        *static_cast<Brenn::String*>(destination) = Brenn::String::New(std::string_view(text, strnlen(text, bytes.size())));
        return;
    }
    // A reference is returned as its 8-byte ID, not as a handle, so reading differs from setting.
    const size_t size = field->Type == DataType::Bool ? 1 : (IsReference(field->Type) ? 8 : elementSize);
    // Zeroing first gives defined content when the stored value is missing or shorter than the
    // destination.
    std::memset(destination, 0, size);
    std::memcpy(destination, bytes.data(), std::min(size, bytes.size()));
}

// Describes just the first argument, read by its type code. The leading space lets callers append
// the result straight to the method name: 0.5 gives " 0.5", no arguments give nothing.
std::string ArgumentText(const void* const* arguments, const int32_t* codes, int32_t count)
{
    if (count < 1)
        return "";
    switch (Brenn::TypeCode(codes[0])) {
    case Brenn::TypeCode::Single: return fmt::format(" {}", *static_cast<const float*>(arguments[0]));
    case Brenn::TypeCode::UInt64: return fmt::format(" {}", *static_cast<const uint64_t*>(arguments[0]));
    case Brenn::TypeCode::Auto: {
        // Under this code the argument slot holds a pointer to the record, hence the second
        // dereference. The whole GraphEvent is dumped, so the record must be at least that large.
        const uint8_t* record = *static_cast<const uint8_t* const*>(arguments[0]);
        return " " + Hex(record, sizeof(GraphEvent));
    }
    default: return " ?";
    }
}

void* CreateObject(int32_t typeID, int32_t, const void* const* arguments, const int32_t* codes, int32_t count)
{
    State& state = Get();
    Object& object = state.Objects.emplace_back();
    object.TypeName = TypeName(typeID);
    // A leading UInt64 becomes the object's identity in the log and the ID seen through
    // references; with other arguments the object keeps its default.
    if (count >= 1 && Brenn::TypeCode(codes[0]) == Brenn::TypeCode::UInt64)
        object.Argument = *static_cast<const uint64_t*>(arguments[0]);
    object.Alive = true;
    // From here on the address counts as a valid handle; ObjectOf rejects it before this.
    state.Live.insert(&object);
    StandInRecorder::Record(fmt::format("Managed::CreateObject {} {}", object.TypeName, object.Argument));
    return &object;
}

// A host whose runtime is this side.
class FakeHost : public Brenn::HostInstance {
public:
    FakeHost() { StandInRecorder::Record("Host::Start"); }
    ~FakeHost() override { StandInRecorder::Record("Host::Stop"); }
};

// Starts from an empty table, so entries not assigned below return to their defaults. Repeated
// calls are harmless because the data lives in State, which the functions reach through Get() as
// captureless lambdas cannot carry it.
void Install()
{
    Brenn::ManagedFunctions& f = Brenn::g_ManagedFunctions;
    f = Brenn::ManagedFunctions();
    f.CreateAssemblyLoadContextFptr = [](Brenn::String name, Brenn::String) {
        StandInRecorder::Record(fmt::format("Managed::CreateAssemblyLoadContext {}", std::string(name)));
        return int32_t(1);
    };
    f.UnloadAssemblyLoadContextFptr = [](int32_t) { StandInRecorder::Record("Managed::UnloadAssemblyLoadContext"); };
    f.LoadAssemblyFptr = [](int32_t, Brenn::String path) {
        s_LastLoadStatus = 0;
        const std::string text(path);
        // Without a slash, find_last_of gives npos and adding 1 wraps to 0, which keeps the whole
        // text.
        const std::string name = text.substr(text.find_last_of('/') + 1);
        StandInRecorder::Record(fmt::format("Managed::LoadAssembly {}", name));
        // The assembly lists no types of its own, so the component classes enter the type cache
        // through FromId here, before the script glue looks them up.
        if (name == "Tovin-ScriptCore.dll")
            for (const char* component : CoreComponentClasses)
                Brenn::Type::FromId(AddType({component, {}, {}}));
        // Files load as assembly 1 and memory images as 2; GetAssemblyName tells the core from the
        // app by these numbers.
        return int32_t(1);
    };
    f.LoadAssemblyFromMemoryFptr = [](int32_t, const void*, int64_t size) {
        StandInRecorder::Record(fmt::format("Managed::LoadAssemblyFromMemory {}", size));
        // The ID returned is 2 whatever the status, so a simulated failure shows only through
        // GetLastLoadStatus.
        s_LastLoadStatus = Get().MemoryLoadStatus;
        return int32_t(2);
    };
    f.GetLastLoadStatusFptr = []() { return s_LastLoadStatus; };
    f.GetAssemblyNameFptr = [](int32_t, int32_t id) { return Brenn::String::New(id == 1 ? "Tovin-ScriptCore" : "App"); };
    // Reports an empty assembly, so script classes reach the engine through AddScript instead of
    // by reflection.
    f.GetAssemblyTypesFptr = [](int32_t, int32_t, int32_t*, int32_t* count) { *count = 0; };
    f.GetFullTypeNameFptr = [](int32_t id) { return Brenn::String::New(TypeName(id)); };
    f.IsTypeSubclassOfFptr = [](int32_t, int32_t) { return int32_t(0); };
    f.IsTypeSZArrayFptr = [](int32_t) { return int32_t(0); };
    f.GetTypeFieldsFptr = [](int32_t, int32_t*, int32_t* count) { *count = 0; };
    f.HasTypeAttributeFptr = [](int32_t type, int32_t attribute) {
        auto it = Get().Types.find(type);
        if (it == Get().Types.end())
            return int32_t(0);
        const auto& names = it->second.Attributes;
        // The attribute arrives as a type ID and is matched by name, so it must itself be
        // registered; an unknown ID becomes "Type" and its number.
        return int32_t(std::find(names.begin(), names.end(), TypeName(attribute)) != names.end());
    };
    f.InvokeStaticMethodRetFptr = [](int32_t type, Brenn::String method, const void* const* arguments,
                                     const int32_t* codes, int32_t count, void*) {
        StandInRecorder::Record(fmt::format("Managed::InvokeStaticMethod {} {}{}", TypeName(type), std::string(method),
                                            ArgumentText(arguments, codes, count)));
    };
    f.SetInternalCallsFptr = [](int32_t, const void*, int64_t) { StandInRecorder::Record("Managed::SetInternalCalls"); };
    f.CreateObjectFptr = &CreateObject;
    // A copy is the same object, so destroying through one handle ends it for the others too.
    f.CopyObjectFptr = [](void* handle) { return handle; };
    f.InvokeMethodFptr = [](void* handle, Brenn::String method, const void* const* arguments, const int32_t* codes,
                            int32_t count) {
        const Object* object = ObjectOf(handle);
        // Calls on a destroyed object are dropped without a log entry, whereas field access still
        // works on it.
        if (!object || !object->Alive)
            return;
        StandInRecorder::Record(fmt::format("Managed::InvokeMethod {} {}{}", object->Argument, std::string(method),
                                            ArgumentText(arguments, codes, count)));
    };
    f.SetFieldValueFptr = &SetField;
    f.GetFieldValueFptr = &GetField;
    f.DestroyObjectFptr = [](void* handle) {
        Object* object = ObjectOf(handle);
        // Just the first destroy is logged, so copies sharing the object do not add entries.
        if (!object || !object->Alive)
            return;
        StandInRecorder::Record(fmt::format("Managed::DestroyObject {}", object->TypeName));
        object->Alive = false;
    };
    f.GetObjectTypeIdFptr = [](void* handle, int32_t* id) {
        const Object* object = ObjectOf(handle);
        *id = object ? FindType(object->TypeName) : -1;
    };
}

} // namespace

void FakeScripts::Reset()
{
    State& state = Get();
    // The instances below are destroyed through the table, so it has to be working first, even
    // after a host shut down.
    Install();
    // Must run before Live is emptied: otherwise ObjectOf would not find the objects, and they
    // would be neither logged as destroyed nor marked dead.
    for (Brenn::ManagedObject& instance : state.Instances)
        instance.Destroy();
    state.Instances.clear();
    Brenn::TypeCache::Get().Clear();
    ScriptEngineInternals::Reset();
    state.Types.clear();
    state.Live.clear();
    state.MemoryLoadStatus = 0;
    // The start-up choice survives a reset, so the hook is set again to match it.
    UseForStartUp(state.StartUp);
}

void FakeScripts::SetMemoryLoadStatus(Brenn::AssemblyLoadStatus status) { Get().MemoryLoadStatus = int32_t(status); }

void FakeScripts::AddScript(uint64_t scriptID, ScriptMetadata metadata, EntityDomain slot)
{
    Install(); // a host shut down since neutralised the entry points
    // Managed types are found by name, so a script needs one; ID 42 becomes "Script42".
    if (metadata.FullName.empty())
        metadata.FullName = fmt::format("Script{}", scriptID);
    FakeType type;
    type.FullName = metadata.FullName;
    // The metadata map has its own keys, but the runtime addresses fields by name, so they are
    // keyed again.
    for (const auto& [id, field] : metadata.Fields)
        type.Fields[field.Name] = field;
    const int32_t id = AddType(std::move(type));
    // FromId enters the type into the cache and gives the reference whose address the class map
    // keeps. The metadata is moved last, after its name and fields were copied.
    ScriptEngineInternals::AddScript(scriptID, std::move(metadata), slot == EntityDomain::Server, &Brenn::Type::FromId(id));
}

void FakeScripts::AddManagedType(const std::string& fullName, std::vector<std::string> attributes)
{
    Install(); // a host shut down since neutralised the entry points
    const int32_t id = AddType({fullName, std::move(attributes), {}});
    Brenn::Type::FromId(id); // into the type cache, where the engine looks types up by name
}

void FakeScripts::AddAssignableTypes()
{
    // Registered first so that the attribute has an ID for the engine to ask about.
    AddManagedType(AssignableAttribute);
    for (DataType type = DataType::Entity; type <= DataType::Scene; type = DataType(int32_t(type) + 1))
        AddManagedType(GetManagedTypeName(type), {AssignableAttribute});
}

// Chooses whether the engine's start-up gets a FakeHost, whose construction and destruction are
// logged, or no replacement host.
void FakeScripts::UseForStartUp(bool use)
{
    Get().StartUp = use;
    if (use)
        ScriptEngineHooks::Get().StartedHost = [] { return std::make_unique<FakeHost>(); };
    else
        ScriptEngineHooks::Get().StartedHost = nullptr;
}

// The number returned is the address of the ManagedObject in Instances, not of the managed object
// itself. The deque never moves its entries, so it stays valid until Reset.
uint64_t FakeScripts::NewInstance(uint64_t argument, const std::string& typeName)
{
    Install(); // a host shut down since neutralised the entry points
    int32_t type = FindType(typeName);
    // A type already registered keeps its fields and attributes; just an unknown name is added, as
    // a bare type.
    if (type < 0)
        type = AddType({typeName, {}, {}});
    const uint64_t value = argument;
    // The runtime takes pointers to the values, so `value` must live until the object is created.
    const void* arguments[] = {&value};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64)};
    Brenn::ManagedObject& instance = Get().Instances.emplace_back(
        Brenn::Type::FromId(type).CreateInstanceRaw(arguments, codes, 1));
    return uint64_t(reinterpret_cast<uintptr_t>(&instance));
}

// Goes from the engine's handle to the ManagedObject and from there to the Object its managed
// handle addresses. Neither step is checked, so the handle must name an instance that still holds
// its object.
FakeScripts::Object& FakeScripts::FromHandle(uint64_t handle)
{
    auto* instance = reinterpret_cast<Brenn::ManagedObject*>(uintptr_t(handle));
    return *static_cast<Object*>(instance->GetHandle());
}

} // namespace Tovin::Testing
