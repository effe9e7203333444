#include "Tovin/Script/ScriptEntityStorage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Tovin/Core/Log.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {
struct DataTypeInfo {
    const char* Name;
    uint32_t Size;
    const char* ManagedType;
};

constexpr DataTypeInfo s_DataTypes[] = {
    {"SByte", 1, "System.SByte"},          {"Byte", 1, "System.Byte"},         {"Short", 2, "System.Int16"},
    {"UShort", 2, "System.UInt16"},        {"Int", 4, "System.Int32"},         {"UInt", 4, "System.UInt32"},
    {"Long", 8, "System.Int64"},           {"ULong", 8, "System.UInt64"},      {"Float", 4, "System.Single"},
    {"Double", 8, "System.Double"},        {"Vector2", 8, "Tovin.Vector2"},    {"Vector3", 12, "Tovin.Vector3"},
    {"Vector4", 16, "Tovin.Vector4"},      {"Bool", 4, "System.Boolean"},      {"String", 16, "System.String"},
    {"Entity", 8, "Tovin.Entity"},         {"Prefab", 8, "Tovin.Prefab"},      {"Mesh", 8, "Tovin.Mesh"},
    {"StaticMesh", 8, "Tovin.StaticMesh"}, {"Material", 8, "Tovin.Material"}, {"Texture2D", 8, "Tovin.Texture2D"},
    {"Scene", 8, "Tovin.Scene"},
};
static_assert(std::size(s_DataTypes) == 22);

const DataTypeInfo* FindInfo(DataType type)
{
    auto index = size_t(int32_t(type));
    return index < std::size(s_DataTypes) ? &s_DataTypes[index] : nullptr;
}
} // namespace

const char* DataTypeToString(DataType type)
{
    const DataTypeInfo* info = FindInfo(type);
    return info ? info->Name : "";
}

uint32_t GetDataTypeSize(DataType type)
{
    const DataTypeInfo* info = FindInfo(type);
    return info ? info->Size : 0;
}

const char* GetManagedTypeName(DataType type)
{
    const DataTypeInfo* info = FindInfo(type);
    return info ? info->ManagedType : "";
}

const Buffer& FieldStorage::Current(ScopedBuffer& live) const
{
    if (Instance && ScriptEngine::GetInstance().GetFieldValue(*this, live.Get()))
        return live.Get();
    return Value.View();
}

bool FieldStorage::ReadLive(void* data, uint64_t size) const
{
    return ScriptEngine::GetInstance().GetFieldScalar(*this, data, size);
}

void FieldStorage::WriteLive(const void* data, uint64_t size) const
{
    ScriptEngine::GetInstance().SetFieldValue(*this, data, size);
}

void FieldStorage::WriteElement(const void* data, uint64_t size, uint64_t offset)
{
    if (!Instance) {
        Value.Write(data, size, offset);
        Stored = true;
        return;
    }
    ScopedBuffer live;
    Buffer& array = live.Get();
    if (!ScriptEngine::GetInstance().GetFieldValue(*this, array))
        return;
    array.Write(data, size, offset);
    WriteLive(array.Data, array.Size);
}

uint64_t FieldStorage::GetLength() const
{
    ScopedBuffer live;
    const uint64_t size = Current(live).Size;
    if (Array) {
        const uint32_t elementSize = GetDataTypeSize(Type);
        return elementSize ? size / elementSize : 0;
    }
    TV_CORE_VERIFY(Type == DataType::String, "Invalid field type for `GetLength()`");
    return size;
}

void FieldStorage::Resize(uint32_t length)
{
    uint64_t size = uint64_t(length) * GetDataTypeSize(Type);
    FieldValueBuffer resized;
    resized.Allocate(size);
    resized.ZeroInitialize();
    if (Value.Data)
        std::memcpy(resized.Data, Value.Data, std::min(size, Value.Size));
    Value = std::move(resized);
    Stored = true;
}

template <>
std::string FieldStorage::GetValue<std::string>() const
{
    ScopedBuffer live;
    const Buffer& value = Current(live);
    if (!value.Data || value.Size == 0)
        return {};
    const char* text = reinterpret_cast<const char*>(value.Data);
    return std::string(text, strnlen(text, value.Size));
}

template <>
void FieldStorage::SetValue<std::string>(const std::string& value)
{
    if (Instance) {
        WriteLive(value.c_str(), value.size() + 1);
        return;
    }
    Value.Release();
    Value.Allocate(value.size() + 1);
    std::memcpy(Value.Data, value.data(), value.size());
    Value.Data[value.size()] = 0;
    Stored = true;
}

namespace {

// Gives a new field the class's default value when it has one; else an empty array of DefaultLength
// elements, or one value's bytes (16 for a String), zeroed. None of it counts as stored.
void FillDefaultField(FieldStorage& field, const FieldMetadata& metadata)
{
    field.Name = metadata.Name;
    field.Type = metadata.Type;
    field.Array = metadata.IsArray;
    if (!metadata.Default.empty())
        field.Value.Assign(metadata.Default.data(), metadata.Default.size());
    else if (field.Array)
        field.Resize(metadata.DefaultLength);
    else {
        field.Value.Allocate(GetDataTypeSize(field.Type));
        field.Value.ZeroInitialize();
    }
    field.Stored = false;
}

} // namespace

// The fields free their buffers as the maps go.
ScriptStorage::~ScriptStorage() = default;

void ScriptStorage::InitializeEntityStorage(uint64_t scriptID, UUID entityID)
{
    const ScriptMetadata& metadata = ScriptEngine::GetInstance().GetScriptMetadata(scriptID);
    EntityScriptStorage& storage = EntityStorage[entityID];
    storage.Fields.clear(); // the old buffers go with their fields
    storage.ScriptID = scriptID;
    for (const auto& [fieldID, field] : metadata.Fields)
        FillDefaultField(storage.Fields.try_emplace(fieldID).first->second, field);
}

FieldStorage& ScriptStorage::GetOrCreateFieldStorage(UUID entityID, uint32_t fieldID)
{
    EntityScriptStorage& storage = EntityStorage[entityID];
    auto it = storage.Fields.find(fieldID);
    if (it != storage.Fields.end())
        return it->second;
    const ScriptMetadata& metadata = ScriptEngine::GetInstance().GetScriptMetadata(storage.ScriptID);
    TV_CORE_VERIFY(metadata.Fields.contains(fieldID));
    FieldStorage& field = storage.Fields[fieldID];
    FillDefaultField(field, metadata.Fields.at(fieldID));
    return field;
}

// The script is checked by its metadata: the source entity lives in a prefab's scene, which is never the
// script engine's scene context, so its domain cannot be looked up there.
void ScriptStorage::CopyEntityStorage(UUID source, UUID target, ScriptStorage& targetStorage) const
{
    auto targetEntry = targetStorage.EntityStorage.find(target);
    if (targetEntry == targetStorage.EntityStorage.end()) {
        TV_CORE_ERROR_TAG("ScriptStorage", "Cannot copy script storage to entity {} because "
                          "InitializeScriptStorage hasn't been called for it.", uint64_t(target));
        return;
    }
    auto sourceEntry = EntityStorage.find(source);
    if (sourceEntry == EntityStorage.end()) {
        TV_CORE_ERROR_TAG("ScriptStorage", "Cannot copy script storage from entity {} because it has no script storage.",
                          uint64_t(source));
        return;
    }
    const EntityScriptStorage& from = sourceEntry->second;
    const ScriptMetadata* metadata = ScriptEngine::GetInstance().FindScriptMetadata(from.ScriptID);
    if (!metadata) {
        TV_CORE_ERROR_TAG("ScriptStorage", "Cannot copy script data for script ID {}. The script is no longer valid",
                          from.ScriptID);
        return;
    }
    EntityScriptStorage& to = targetEntry->second;
    if (to.ScriptID != from.ScriptID) {
        TV_CORE_ERROR_TAG("ScriptStorage", "Cannot copy script storage from entity {} to entity {} because they "
                          "have different scritps!", uint64_t(source), uint64_t(target));
        return;
    }
    to.Instance = nullptr;
    for (const auto& [fieldID, field] : from.Fields) {
        if (!metadata->Fields.contains(fieldID)) {
            TV_CORE_ERROR_TAG("ScriptStorage", "Cannot copy script data for field {}. The field is no longer "
                              "contained in the script.", field.Name);
            continue;
        }
        FieldStorage& copy = to.Fields[fieldID];
        copy.Name = field.Name;
        copy.Type = field.Type;
        copy.Array = field.Array;
        copy.Value.Assign(field.Value.Data, field.Value.Size);
        copy.Stored = field.Stored;
        copy.Instance = nullptr;
    }
}

// The script ID is checked against both assembly slots, since an entity's storage does not record
// which slot its class came from.
//
// An unknown script ID keeps its entry: the class may come back when the assembly is reloaded, and
// the stored field values must survive that. A known ID without an entry means the scene and its
// storage disagree about which entities have scripts, which is a broken invariant.
//
// The caller's ScriptComponent stays untouched; only the stored values go.
void ScriptStorage::ShutdownEntityStorage(uint64_t scriptID, UUID entityID)
{
    if (!ScriptEngine::GetInstance().IsValidScript(EntityDomain::Both, scriptID)) {
        TV_CORE_WARN_TAG("Scripting", "ScriptStorage::ShutdownEntityStorage - script ID {} is invalid", scriptID);
        return;
    }

    // Fatal rather than ignored: a missing entry here would hide storage leaked or dropped
    // elsewhere.
    TV_CORE_VERIFY(EntityStorage.contains(entityID));
    EntityStorage.erase(entityID);
}

} // namespace Tovin
